import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell
import Tamsor.Pages

// One item of a mock-up screen, drawn by its kind (an unknown kind draws as text), in the
// phone's fixed light colours.
Item {
    id: root
    property var item: ({})
    property color hue
    // Asks for the screen with this id.
    signal go(string id)

    readonly property string kind: Blocks.text(item, "kind")
    readonly property string text: Blocks.text(item, "text")
    readonly property string to: Blocks.text(item, "to")
    readonly property var rows: Blocks.texts(item, "items")
    implicitHeight: shown.item ? shown.item.implicitHeight : 0

    Loader {
        id: shown
        width: root.width
        sourceComponent: {
            switch (root.kind) {
            case "title": return titleItem
            case "button": return buttonItem
            case "input": return inputItem
            case "list": return listItem
            case "card": return cardItem
            case "image": return imageItem
            case "tabbar": return tabItem
            }
            return textItem
        }
    }

    Component {
        id: titleItem
        Text {
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 20
            font.weight: Font.Black
            color: "black"
        }
    }
    Component {
        id: textItem
        Text {
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Qt.rgba(0.25, 0.25, 0.25, 1)
        }
    }
    Component {
        id: buttonItem
        T.AbstractButton {
            objectName: "button"
            implicitHeight: 40
            opacity: root.to !== "" ? 1 : 0.7
            Accessible.name: root.text
            onClicked: root.go(root.to)
            background: Rectangle { radius: 12; color: root.hue }
            Text {
                anchors.centerIn: parent
                text: root.text
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: "white"
            }
        }
    }
    Component {
        id: inputItem
        Rectangle {
            implicitHeight: 38
            radius: 10
            color: Qt.rgba(0.95, 0.95, 0.95, 1)
            Text {
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: "grey"
            }
        }
    }
    Component {
        id: listItem
        T.AbstractButton {
            objectName: "list"
            implicitHeight: list.implicitHeight
            Accessible.name: root.text
            onClicked: if (root.to !== "") root.go(root.to)
            Column {
                id: list
                width: parent.width
                Text {
                    visible: root.text !== ""
                    bottomPadding: 4
                    text: root.text
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.bold: true
                    color: "grey"
                }
                Repeater {
                    model: root.rows
                    delegate: Column {
                        required property string modelData
                        width: list.width
                        Item {
                            width: parent.width
                            height: rowText.implicitHeight + 16
                            Text {
                                id: rowText
                                y: 8
                                text: modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                color: "black"
                            }
                            Symbol {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron.right"
                                size: 10
                                color: "grey"
                            }
                        }
                        Rectangle { width: parent.width; height: 1; color: Qt.rgba(0.9, 0.9, 0.9, 1) }
                    }
                }
            }
        }
    }
    Component {
        id: cardItem
        T.AbstractButton {
            objectName: "card"
            implicitHeight: cardText.implicitHeight + 24
            Accessible.name: root.text
            onClicked: if (root.to !== "") root.go(root.to)
            background: Rectangle { radius: 14; color: Qt.rgba(0.96, 0.96, 0.96, 1) }
            Text {
                id: cardText
                x: 12
                y: 12
                width: parent.width - 24
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "black"
            }
        }
    }
    Component {
        id: imageItem
        Rectangle {
            implicitHeight: 110
            radius: 14
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(root.hue.r, root.hue.g, root.hue.b, 0.5) }
                GradientStop { position: 1; color: Qt.rgba(root.hue.r, root.hue.g, root.hue.b, 0.2) }
            }
            Symbol { anchors.centerIn: parent; name: "photo"; color: "white" }
        }
    }
    Component {
        id: tabItem
        Rectangle {
            implicitHeight: tabs.implicitHeight
            radius: 12
            color: Qt.rgba(0.96, 0.96, 0.96, 1)
            Row {
                id: tabs
                width: parent.width
                Repeater {
                    model: root.rows
                    delegate: T.AbstractButton {
                        id: tab
                        required property string modelData
                        readonly property var entry: Blocks.tabEntry(modelData)
                        objectName: "tab"
                        width: tabs.width / Math.max(1, root.rows.length)
                        implicitHeight: tabText.implicitHeight + 20
                        Accessible.name: entry.label
                        onClicked: if (entry.target !== undefined) root.go(entry.target)
                        Text {
                            id: tabText
                            anchors.centerIn: parent
                            text: tab.entry.label
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.bold: true
                            color: root.hue
                        }
                    }
                }
            }
        }
    }
}
