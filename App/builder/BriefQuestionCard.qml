import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Builder
import Tamsor.Inputs
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// One of the service's questions: its number and words, the tools its kind offers (option
// chips, or the photos and documents given with their buttons) and the answer field, which
// holds the chosen options and typed words as one text. Answers are written into the brief.
Item {
    id: card
    property Brief brief
    // The question: {key, text, kind, options}.
    property var question
    // Its place, from 1.
    property int number: 1
    // Opens the attach sheet or the document picker for this question.
    signal attach(string key)
    signal pickFiles(string key)
    // Return in the answer field: on to the next question's field.
    signal next()

    readonly property string key: question ? question.key : ""
    readonly property string kind: question ? question.kind : ""
    readonly property var options: question ? question.options : []
    readonly property string answer: brief && brief.answers[key] !== undefined ? brief.answers[key] : ""
    // How many uploads answer this question (counted again on every change of the list).
    readonly property int uploadCount: brief ? (brief.uploads.count, brief.uploads.countFor(key)) : 0
    readonly property alias field: field
    readonly property alias chips: chips
    readonly property alias paste: paste

    // The chosen options: the answer cut at every "; ", without empty pieces.
    function chosen(text) {
        return text.split("; ").filter(piece => piece.length > 0)
    }
    function toggle(option) {
        Haptics.selection()
        const list = chosen(card.answer)
        const at = list.indexOf(option)
        if (at >= 0)
            list.splice(at, 1)
        else
            list.push(option)
        brief.setAnswer(card.key, list.join("; "))
    }
    // Pasted words go after the answer and a blank; scanned ones after a line break.
    function put(text, separator) {
        brief.setAnswer(card.key, card.answer.length > 0 ? card.answer + separator + text : text)
    }

    implicitHeight: box.implicitHeight
    implicitWidth: box.implicitWidth

    Lift { anchors.fill: box; radius: 22 }
    Rectangle {
        id: box
        width: card.width
        implicitHeight: column.implicitHeight + 32
        radius: 22
        color: Ink.card

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 24
                    implicitHeight: 24
                    radius: 12
                    color: Qt.rgba(Ink.indigo.r, Ink.indigo.g, Ink.indigo.b, 0.14)
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: Number(card.number).toLocaleString(Qt.locale(Lang.current), "f", 0)
                        font.pixelSize: 12
                        font.weight: Font.Black
                        color: Ink.indigo
                    }
                }
                Text {
                    objectName: "questionText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: card.question ? card.question.text : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    font.bold: true
                    color: Ink.ink
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }

            // --- Photos and documents ---
            Flickable {
                objectName: "uploadStrip"
                Layout.fillWidth: true
                visible: card.kind === "upload" && card.uploadCount > 0
                implicitHeight: 38
                contentWidth: uploadRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: uploadRow
                    spacing: 8
                    Repeater {
                        model: card.kind === "upload" && card.brief ? card.brief.uploads : null
                        UploadChip {
                            objectName: "upload"
                            visible: model.key === card.key
                            width: visible ? implicitWidth : 0
                            name: model.name
                            isPhoto: model.isPhoto
                            preview: model.preview
                            onRemove: card.brief.uploads.remove(model.uploadId)
                        }
                    }
                }
            }
            RowLayout {
                objectName: "uploadButtons"
                visible: card.kind === "upload"
                spacing: 8
                Repeater {
                    model: [
                        { name: "photos", title: Lang.t("Photos", "صور"), symbol: "photo.on.rectangle" },
                        { name: "file", title: Lang.t("File", "ملف"), symbol: "doc" }
                    ]
                    T.AbstractButton {
                        id: tool
                        required property var modelData
                        objectName: modelData.name
                        implicitHeight: 36
                        implicitWidth: toolRow.implicitWidth + 24
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.title
                        background: Rectangle {
                            radius: height / 2
                            color: Ink.paper
                            border.width: tool.visualFocus ? 2 : 0
                            border.color: Ink.indigo
                        }
                        contentItem: Item {
                            Row {
                                id: toolRow
                                anchors.centerIn: parent
                                spacing: 6
                                Symbol { anchors.verticalCenter: parent.verticalCenter; name: tool.modelData.symbol; size: 13; bold: true; color: Ink.ink }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: tool.modelData.title
                                    font.pixelSize: 13
                                    font.bold: true
                                    color: Ink.ink
                                }
                            }
                        }
                        onClicked: tool.modelData.name === "photos" ? card.attach(card.key) : card.pickFiles(card.key)
                        Press {}
                    }
                }
            }

            // --- Option chips ---
            FlowChips {
                id: chips
                objectName: "chips"
                Layout.fillWidth: true
                visible: card.kind !== "upload" && card.options.length > 0
                options: visible ? card.options : []
                selected: card.chosen(card.answer)
                press: true
                onPick: option => card.toggle(option)
            }

            // --- The answer field ---
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: fieldRow.implicitHeight + 12
                radius: 12
                color: Ink.paper
                RowLayout {
                    id: fieldRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 6
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                    spacing: 6
                    EditBox {
                        id: field
                        objectName: "answerField"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBottom
                        // From one line to four.
                        Layout.preferredHeight: Math.min(contentHeight, 4 * 20 + topPadding + bottomPadding)
                        text: card.answer
                        placeholderText: card.kind === "upload" ? Lang.t("Or describe it here", "أو صفه هنا")
                                       : card.kind === "text" ? Lang.t("Type your answer", "اكتب إجابتك")
                                       : Lang.t("Or type your own", "أو اكتب إجابتك")
                        font.pixelSize: 15
                        topPadding: 4
                        bottomPadding: 4
                        Accessible.name: (card.question ? card.question.text + " " : "") + placeholderText
                        onTextChanged: if (text !== card.answer) card.brief.setAnswer(card.key, text)
                        // An answer of a line or so, as in a form: Return goes on to the next
                        // question; Shift+Return starts a new line.
                        Keyboard.sends: true
                        Keyboard.onSend: card.next()
                    }
                    PasteInto {
                        id: paste
                        objectName: "paste"
                        Layout.alignment: Qt.AlignBottom
                        onPut: text => card.put(text, " ")
                    }
                }
            }
        }
    }
}
