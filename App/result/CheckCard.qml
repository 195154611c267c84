import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// How the answer scored against the request: the score out of ten, each check passed or
// missed, and the fix the check proposes with "Fix it".
Rectangle {
    id: card
    // The job checked.
    property Job job
    // The screen's derived state.
    property ResultState result
    // A run started from this screen waits for the service: "Fix it" is off meanwhile.
    property bool busy: false

    // "Fix it" was pressed: the proposed fix, to run the job again with.
    signal fixIt(string text)

    readonly property bool hasFix: job !== null && job.fix !== undefined

    implicitHeight: content.implicitHeight + 32
    radius: 22
    color: Ink.mintSoft

    ColumnLayout {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Symbol {
                Layout.alignment: Qt.AlignVCenter
                name: "checkmark.seal.fill"
                size: 14
                color: Ink.mint
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: Lang.t("Checked against your brief", "روجع مقابل طلبك")
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Ink.ink
                wrapMode: Text.Wrap
            }
            Text {
                textFormat: Text.PlainText
                objectName: "score"
                Layout.alignment: Qt.AlignVCenter
                text: card.result ? card.result.scoreText : ""
                font.pixelSize: 20
                font.weight: Font.ExtraBold
                color: card.result && card.result.scoreLow ? Ink.amber : Ink.mint
            }
        }

        Repeater {
            objectName: "checks"
            model: card.job ? card.job.checks : []
            delegate: RowLayout {
                objectName: "check" + index
                readonly property bool ok: modelData.ok
                Layout.fillWidth: true
                spacing: 6
                Symbol {
                    objectName: "mark"
                    Layout.alignment: Qt.AlignTop
                    name: modelData.ok ? "checkmark" : "xmark"
                    size: 13
                    color: modelData.ok ? Ink.mint : Ink.red
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: modelData.text
                    font.pixelSize: 13
                    color: Ink.ink2
                    wrapMode: Text.Wrap
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "fix"
            Layout.fillWidth: true
            visible: card.hasFix
            horizontalAlignment: Text.AlignLeft
            text: card.hasFix ? card.job.fix : ""
            font.pixelSize: 13
            color: Ink.ink2
            wrapMode: Text.Wrap
        }
        T.AbstractButton {
            id: fixButton
            objectName: "fixButton"
            visible: card.hasFix
            enabled: !card.busy
            implicitWidth: fixRow.implicitWidth + 28
            implicitHeight: 40
            text: Lang.t("Fix it", "أصلحه")
            Accessible.name: text
            onClicked: card.fixIt(card.job.fix)
            background: Rectangle {
                radius: height / 2
                color: Ink.indigo
                opacity: fixButton.pressed ? 0.8 : 1
            }
            contentItem: Item {
                Row {
                    id: fixRow
                    anchors.centerIn: parent
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "wand.and.stars"
                        size: 14
                        bold: true
                        color: Ink.paper
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: fixButton.text
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        color: Ink.paper
                    }
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "fixed"
            Layout.fillWidth: true
            visible: text !== ""
            horizontalAlignment: Text.AlignLeft
            text: card.result ? card.result.fixedLine : ""
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Ink.amber
            wrapMode: Text.Wrap
        }
    }
}
