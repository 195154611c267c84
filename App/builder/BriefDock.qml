import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// The foot of the brief screen: the reading line while files are read, the button that goes
// on ("Make it", or "Build it" for a build) and, when there are questions, "Skip the
// questions". Both buttons wait while files are read.
Item {
    id: dock
    // The brief is for a build.
    property bool build: false
    // Files are being read.
    property bool reading: false
    // There are questions to skip.
    property bool skippable: false
    // A press here waits for the service: both buttons are off meanwhile.
    property bool busy: false
    // Go on (false) or skip the questions (true).
    signal go(bool skip)

    readonly property alias goButton: goButton
    readonly property alias skipButton: skipButton

    implicitHeight: column.implicitHeight + 24

    // Clear at the top, paper from the middle down.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0) }
            GradientStop { position: 0.5; color: Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0.95) }
            GradientStop { position: 1; color: Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0.95) }
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.bottomMargin: 14
        spacing: 10

        Thinking {
            objectName: "reading"
            visible: dock.reading
            Layout.alignment: Qt.AlignHCenter
            text: Lang.t("Reading your files…", "يقرأ ملفاتك…")
        }
        T.AbstractButton {
            id: goButton
            objectName: "go"
            Layout.fillWidth: true
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 56
            enabled: !dock.reading && !dock.busy
            opacity: enabled ? 1 : 0.5
            focusPolicy: Qt.StrongFocus
            text: dock.build ? Lang.t("Build it", "ابنه") : Lang.t("Make it", "اصنعه")
            Accessible.role: Accessible.Button
            Accessible.name: text
            background: Rectangle {
                radius: height / 2
                color: Ink.indigo
                border.width: goButton.visualFocus ? 2 : 0
                border.color: Ink.ink
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: dock.build ? "hammer.fill" : "sparkles"
                        size: 17
                        bold: true
                        color: Ink.paper
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: goButton.text
                        font.pixelSize: 17
                        font.weight: Font.Black
                        color: Ink.paper
                    }
                }
            }
            onClicked: dock.go(false)
            Press {}
        }
        T.AbstractButton {
            id: skipButton
            objectName: "skip"
            visible: dock.skippable
            enabled: !dock.reading && !dock.busy
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 28
            implicitWidth: skipText.implicitWidth + 16
            focusPolicy: Qt.StrongFocus
            text: Lang.t("Skip the questions", "تخطَّ الأسئلة")
            Accessible.role: Accessible.Button
            Accessible.name: text
            contentItem: Text {
                id: skipText
                textFormat: Text.PlainText
                text: skipButton.text
                font.pixelSize: 13
                font.bold: true
                font.underline: skipButton.visualFocus
                color: Ink.ink3
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: dock.go(true)
        }
    }
}
