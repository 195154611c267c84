import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell

// Which files the app's file dialog lists: the filter's name in words on a capsule; a click
// opens the list of filters. Up and Down change it when it has the focus.
T.AbstractButton {
    id: root
    // [{name, patterns}]
    property var filters: []
    property int chosen: 0
    signal picked(int index)

    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    text: filters.length > chosen ? filters[chosen].name : ""
    Accessible.name: text
    Keys.onUpPressed: if (chosen > 0) picked(chosen - 1)
    Keys.onDownPressed: if (chosen < filters.length - 1) picked(chosen + 1)
    onClicked: menu.open()

    background: Rectangle {
        radius: 12
        color: Ink.card
        border.color: root.visualFocus ? Ink.indigo : Ink.rule
        border.width: root.visualFocus ? 2 : 1
    }
    contentItem: Item {
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.right: chevron.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.text
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Ink.ink
        }
        Symbol {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.up.chevron.down"
            size: 12
            color: Ink.ink3
        }
    }

    T.Popup {
        id: menu
        objectName: "filterMenu"
        y: -height - 6
        width: root.width
        implicitHeight: Math.min(320, options.contentHeight + topPadding + bottomPadding)
        padding: 6
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        background: Rectangle {
            radius: 14
            color: Ink.card
            border.color: Ink.rule
        }
        contentItem: ListView {
            id: options
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.filters
            delegate: T.AbstractButton {
                id: option
                required property var modelData
                required property int index
                objectName: "filter:" + index
                width: options.width
                height: 36
                text: modelData.name
                Accessible.name: text
                background: Rectangle {
                    radius: 10
                    color: option.index === root.chosen ? Ink.indigoSoft : option.hovered ? (Ink.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.04)) : "transparent"
                }
                contentItem: Text {
                    leftPadding: 10
                    rightPadding: 10
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    text: option.text
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: Ink.ink
                }
                onClicked: {
                    menu.close()
                    root.picked(index)
                }
            }
        }
    }
}
