import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tamsor.Inputs
import Tamsor.Service
import Tamsor.Shell

// The voice conversation, over the whole window: the transcript, the orb swelling with the
// voice, the status line, the microphone and Send. Everything it shows is its TalkState's.
Item {
    id: talk
    // The request the conversation settled on.
    signal run(string text)
    // The conversation closes itself.
    signal dismiss()

    // The conversation (tests hand in one over fakes).
    property TalkState state: TalkState {}

    Accessible.role: Accessible.Dialog
    Accessible.name: title.text

    Connections {
        target: talk.state
        function onRun(text) { talk.run(text) }
        function onDismiss() { talk.dismiss() }
    }
    // Escape and Ctrl+W close the conversation, as its close button does.
    Keyboard.closes: true
    Keyboard.onClose: talk.state.close()
    Component.onCompleted: {
        state.shown()
        forceActiveFocus() // the keyboard is the conversation's while it is up
    }
    Component.onDestruction: state.gone()

    // A round button of the screen: a symbol in a lifted circle.
    component Round: T.AbstractButton {
        id: round
        property string symbol
        property real symbolSize: 22
        property bool heavy: false
        property color fill: Ink.card
        property color tint: Ink.ink
        property real diameter: 66
        implicitWidth: diameter
        implicitHeight: diameter
        Accessible.name: text
        background: Item {
            Lift {
                anchors.fill: parent
                radius: width / 2
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: round.fill
            }
            // The focus ring, while Tab has brought the keyboard here.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Ink.indigo
                visible: round.visualFocus
            }
        }
        contentItem: Item {
            Symbol {
                anchors.centerIn: parent
                name: round.symbol
                size: round.symbolSize
                bold: true
                color: round.tint
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }
    // A mint glow from the top centre into the paper, 700 points out.
    Canvas {
        id: glow
        anchors.fill: parent
        property color mint: Ink.mint
        property color paper: Ink.paper
        onMintChanged: requestPaint()
        onPaperChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const g = ctx.createRadialGradient(width / 2, 0, 0, width / 2, 0, 700)
            g.addColorStop(0, Qt.rgba(mint.r, mint.g, mint.b, 0.28))
            g.addColorStop(1, Qt.rgba(paper.r, paper.g, paper.b, 0))
            ctx.fillStyle = g
            ctx.fillRect(0, 0, width, height)
        }
    }
    // Nothing under the screen takes the pointer.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Item {
        id: body
        anchors.fill: parent

        // Top bar.
        Item {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 10
            height: 40
            Text {
                id: title
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: Lang.t("Talk to Tamsor", "تحدث مع تامسور")
                font.pixelSize: 18
                font.weight: Font.Black
                color: Ink.ink
            }
            Round {
                objectName: "closeButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                diameter: 40
                symbol: "xmark"
                symbolSize: 15
                text: Lang.t("Close", "إغلاق")
                onClicked: talk.state.close()
            }
        }

        // The transcript: at most 260 points high, the newest turn kept in view.
        Flickable {
            id: transcript
            objectName: "transcript"
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: Math.min(contentHeight, 260)
            contentHeight: turns.height + 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Controls.ScrollBar.vertical: Controls.ScrollBar {}
            Behavior on contentY { enabled: transcript.height >= 260; NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }

            Column {
                id: turns
                y: 12
                x: 20
                width: transcript.width - 40
                spacing: 10
                Repeater {
                    model: talk.state.history
                    delegate: Rectangle {
                        id: bubble
                        required property var modelData
                        readonly property bool mine: modelData.role === "person"
                        width: turns.width
                        height: said.implicitHeight + 20
                        radius: 18
                        color: mine ? Ink.indigo : Ink.card
                        Accessible.role: Accessible.StaticText
                        Accessible.name: said.text
                        Text {
                            id: said
                            textFormat: Text.PlainText
                            x: 14
                            y: 10
                            width: parent.width - 28
                            text: bubble.modelData.text
                            wrapMode: Text.Wrap
                            font.pixelSize: 16
                            font.weight: bubble.mine ? Font.Normal : Font.DemiBold
                            color: bubble.mine ? Ink.paper : Ink.ink
                            // The assistant at the leading side, the user at the trailing side.
                            horizontalAlignment: bubble.mine ? Text.AlignRight : Text.AlignLeft
                        }
                    }
                }
            }
            onContentHeightChanged: contentY = Math.max(0, contentHeight - height)
        }

        // The orb, the status line and the red line, between the transcript and the controls.
        Item {
            anchors.top: transcript.bottom
            anchors.bottom: controls.top
            anchors.left: parent.left
            anchors.right: parent.right

            Column {
                anchors.centerIn: parent
                width: parent.width
                Orb {
                    id: orb
                    objectName: "orb"
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 170
                    busy: talk.state.busy
                    scale: 1 + 0.18 * talk.state.ear.level
                    Behavior on scale { Spring { response: 0.18 } }
                }
                Item {
                    width: parent.width
                    height: 24
                }
                Text {
                    id: status
                    textFormat: Text.PlainText
                    objectName: "status"
                    readonly property bool heard: talk.state.ear.words !== ""
                    x: 28
                    width: parent.width - 56
                    text: talk.state.status
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: heard ? 26 : 20
                    font.weight: Font.Bold
                    color: heard ? Ink.ink : Ink.ink3
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    onTextChanged: if (heard) fade.restart()
                    NumberAnimation on opacity {
                        id: fade
                        running: false
                        from: 0.4
                        to: 1
                        duration: 200
                        easing.type: Easing.OutQuad
                    }
                }
                Item {
                    width: parent.width
                    height: 12
                    visible: denied.visible
                }
                Text {
                    id: denied
                    textFormat: Text.PlainText
                    objectName: "deniedLine"
                    visible: talk.state.ear.denied
                    x: 28
                    width: parent.width - 56
                    text: talk.state.ear.why
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ink.red
                }
            }
        }

        Row {
            id: controls
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 30
            spacing: 18
            Round {
                objectName: "micButton"
                symbol: talk.state.ear.on ? "pause.fill" : "mic.fill"
                text: talk.state.ear.on ? Lang.t("Pause", "إيقاف مؤقت") : Lang.t("Listen", "استمع")
                onClicked: talk.state.mic()
            }
            Round {
                objectName: "sendButton"
                fill: Ink.mint
                tint: "white"
                heavy: true
                symbol: Lang.current === "ar" ? "arrow.left" : "arrow.right"
                enabled: talk.state.canSend
                opacity: talk.state.ear.words === "" ? 0.4 : 1
                text: Lang.t("Send", "أرسل")
                onClicked: talk.state.send()
            }
        }
    }
}
