import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Studio

// The card of one open question: its text, the option chips (tapped on and off), "More
// options", an own-answer field with a paste button, and "Use this" once there is an answer.
// It holds no state of its own: the screen keeps the chips, the typed text and the extra
// options per question and decides what every action does.
Item {
    id: card
    // The question (key, text, options).
    property var question
    // Every option the card offers: the question's own, then those "More options" added.
    property var options: []
    // The options switched on, in the order they were tapped.
    property var chosen: []
    // The own-answer field's text.
    property string ownText
    // This question's "more" request is under way.
    property bool thinking: false
    // No "more" request may start (one is under way for some question).
    property bool moreLocked: false

    signal toggle(string option)
    signal typed(string text)
    signal pasted(string text)
    signal askMore()
    signal use()

    readonly property bool answerable: chosen.length > 0 || ownText.trim() !== ""

    // The keyboard goes to the own-answer field.
    function takeKeys() { field.forceActiveFocus() }

    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: question ? question.text : ""

    RowLayout {
        id: row
        width: parent.width
        spacing: 10

        Orb {
            Layout.alignment: Qt.AlignTop
            size: 34
            busy: true
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            implicitHeight: column.implicitHeight + 28
            radius: 22
            color: Ink.mintSoft

            ColumnLayout {
                id: column
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 10

                Text {
                    objectName: "questionText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.question ? card.question.text : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 16
                    font.bold: true
                    color: Ink.ink
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Lang.t("Tap one or more, or type your own", "اختر واحدًا أو أكثر، أو اكتب بنفسك")
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Ink.ink3
                }
                FlowChips {
                    objectName: "chips"
                    Layout.fillWidth: true
                    visible: card.options.length > 0
                    options: card.options
                    selected: card.chosen
                    onPick: option => card.toggle(option)
                }

                // "More options"
                T.AbstractButton {
                    id: moreButton
                    objectName: "moreButton"
                    Layout.alignment: Qt.AlignLeft
                    enabled: !card.moreLocked
                    implicitHeight: 34
                    implicitWidth: moreRow.implicitWidth + 24
                    text: card.thinking ? Lang.t("Thinking of more…", "أفكر في المزيد…")
                                        : Lang.t("More options", "خيارات أكثر")
                    Accessible.name: text
                    opacity: enabled || card.thinking ? 1 : 0.5
                    background: Rectangle {
                        radius: height / 2
                        color: Ink.card
                    }
                    contentItem: Item {
                        Row {
                            id: moreRow
                            anchors.centerIn: parent
                            spacing: 6
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "sparkles"
                                size: 13
                                bold: true
                                color: Ink.indigo
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: moreButton.text
                                font.pixelSize: 13
                                font.bold: true
                                color: Ink.indigo
                            }
                        }
                    }
                    onClicked: card.askMore()
                    Press {}
                }

                // The own answer, with a paste button.
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: ownRow.implicitHeight + 12
                    radius: 12
                    color: Ink.card

                    RowLayout {
                        id: ownRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 12
                        anchors.rightMargin: 6
                        y: 6
                        spacing: 6

                        EditBox {
                            id: field
                            objectName: "ownField"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignBottom
                            // One to four lines; longer text scrolls inside.
                            maximumLines: 4
                            Layout.preferredHeight: Math.min(Math.max(contentHeight, lineHeight), maximumLinesHeight)
                            text: card.ownText
                            placeholderText: Lang.t("Type your own", "اكتب إجابتك")
                            font.pixelSize: 15
                            topPadding: 4
                            bottomPadding: 4
                            EnterKey.type: Qt.EnterKeyDone
                            Accessible.name: placeholderText
                            onTextChanged: if (text !== card.ownText) card.typed(text)
                            // Return uses the answer ("Use this"), or lets go while there is
                            // none; Shift+Return starts a new line.
                            Keyboard.sends: true
                            Keyboard.onSend: {
                                if (card.answerable)
                                    card.use()
                                else
                                    field.focus = false
                            }
                        }
                        PasteSlot {
                            Layout.alignment: Qt.AlignBottom
                            onPut: text => card.pasted(text)
                        }
                    }
                }

                // "Use this"
                T.AbstractButton {
                    id: useButton
                    objectName: "useButton"
                    Layout.alignment: Qt.AlignLeft
                    visible: card.answerable
                    implicitHeight: 40
                    implicitWidth: useRow.implicitWidth + 32
                    text: Lang.t("Use this", "استخدم هذا")
                    Accessible.name: text
                    background: Rectangle {
                        radius: height / 2
                        color: Ink.indigo
                    }
                    contentItem: Item {
                        Row {
                            id: useRow
                            anchors.centerIn: parent
                            spacing: 6
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "checkmark"
                                size: 14
                                bold: true
                                color: Ink.paper
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: useButton.text
                                font.pixelSize: 14
                                font.weight: Font.Black
                                color: Ink.paper
                            }
                        }
                    }
                    onClicked: card.use()
                    Press {}
                }
            }
        }
    }
}
