import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// "The prompt that was sent", closed at first: opened, it shows the prompt (selectable) and
// buttons to copy it or take it to another assistant.
Card {
    id: card
    // The prompt text.
    property string prompt
    // Whether the disclosure is open (the screen keeps it).
    property bool open: false

    // The header was clicked: the screen opens or closes the disclosure.
    signal toggled()
    // "Copy" was clicked.
    signal copy()
    // "Claude" or "ChatGPT" was clicked: target is "claude" or "chatgpt".
    signal handOff(string target)

    radius: 18
    padding: 14

    component BorderedButton: T.AbstractButton {
        id: button
        property string symbol
        implicitWidth: row.implicitWidth + 20
        implicitHeight: 30
        Accessible.name: text
        background: Rectangle {
            radius: 8
            color: Ink.indigoSoft
            opacity: button.pressed ? 0.6 : 1
        }
        contentItem: Item {
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: button.symbol
                    size: 12
                    bold: true
                    color: Ink.indigo
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: button.text
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: Ink.indigo
                }
            }
        }
    }

    Column {
        width: card.availableWidth

        T.AbstractButton {
            id: toggle
            objectName: "toggle"
            width: parent.width
            implicitHeight: label.implicitHeight
            Accessible.name: Lang.t("The prompt that was sent", "الطلب الذي أُرسل")
            onClicked: card.toggled()
            contentItem: RowLayout {
                id: label
                spacing: 6
                Symbol {
                    name: "text.quote"
                    size: 13
                    bold: true
                    color: Ink.ink2
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Lang.t("The prompt that was sent", "الطلب الذي أُرسل")
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: Ink.ink2
                }
                Symbol {
                    objectName: "chevron"
                    // Named by the language, as every chevron of the app is: closed it points
                    // along the reading direction, open it turns down.
                    name: Lang.arabic ? "chevron.left" : "chevron.right"
                    size: 13
                    bold: true
                    color: Ink.indigo
                    rotation: card.open ? (Lang.arabic ? -90 : 90) : 0
                    Behavior on rotation {
                        Spring {
                            response: 0.3
                        }
                    }
                }
            }
        }

        Column {
            objectName: "content"
            width: parent.width
            visible: card.open
            topPadding: 8
            spacing: 10

            TextEdit {
                objectName: "promptText"
                width: parent.width
                readOnly: true
                selectByMouse: true
                // Laid out only while it shows: a prompt can hold a whole long request.
                text: card.open ? card.prompt : ""
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                horizontalAlignment: TextEdit.AlignLeft
                font.family: "monospace"
                font.pixelSize: 12
                color: Ink.ink2
                selectionColor: Ink.indigo
                selectedTextColor: Ink.paper
            }
            Row {
                spacing: 8
                BorderedButton {
                    objectName: "copyButton"
                    text: Lang.t("Copy", "انسخ")
                    symbol: "doc.on.doc"
                    onClicked: card.copy()
                }
                BorderedButton {
                    objectName: "claudeButton"
                    text: "Claude"
                    symbol: "arrow.up.forward.app"
                    onClicked: card.handOff("claude")
                }
                BorderedButton {
                    objectName: "chatgptButton"
                    text: "ChatGPT"
                    symbol: "arrow.up.forward.app"
                    onClicked: card.handOff("chatgpt")
                }
            }
        }
    }
}
