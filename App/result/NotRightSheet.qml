import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// The "Not right?" sheet: the user says what is wrong, by typing or with one of four ready
// reasons for the kind of output, and "Fix and run again" reports it. `reason` is the screen's
// state: it survives closing the sheet by swiping it away; only "Fix and run again" clears it.
Item {
    id: root
    // The kind of output ("image", "video", "music", "audio", anything else for words).
    property string made
    // The sheet's text.
    property string reason
    // The sheet is up; closing it by Escape or a click outside sets it false.
    property bool asking: false
    // A run started from the screen waits for the service: "Fix and run again" is off meanwhile
    // and the reason stays.
    property bool busy: false
    // The reason to fix ("Make it better" when nothing was typed).
    signal notRight(string reason)

    readonly property var reasons: ResultActions.reasons(made)
    readonly property string hint: ResultActions.hint(made)
    readonly property bool shown: sheet.opened
    readonly property Item field: reasonField
    readonly property alias chips: chipRepeater
    readonly property Item fixButton: fix

    function fixAndRun() {
        if (root.busy)
            return
        const sent = ResultActions.reasonText(root.reason)
        root.asking = false
        root.notRight(sent)
        root.reason = ""
    }

    onAskingChanged: asking ? sheet.open() : sheet.close()
    Component.onCompleted: if (asking) sheet.open()

    T.Popup {
        id: sheet
        parent: T.Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        // A medium sheet: half the window high at least, centred near the bottom.
        width: parent ? Math.min(parent.width - 32, 560) : 0
        height: parent ? Math.max(Math.min(parent.height - 48, content.implicitHeight + 72), parent.height / 2) : 0
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 16 : 0
        padding: 0
        onClosed: root.asking = false
        // The keyboard starts in the reason, where Return starts a new line.
        onOpened: reasonField.forceActiveFocus()

        T.Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, Ink.dark ? 0.55 : 0.3)
        }
        background: Item {
            Lift {
                anchors.fill: parent
                radius: 22
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: Ink.paper
            }
        }

        contentItem: Item {
            LayoutMirroring.enabled: Lang.arabic
            LayoutMirroring.childrenInherit: true

            // The navigation bar's inline title.
            Text {
                id: title
                textFormat: Text.PlainText
                anchors.top: parent.top
                anchors.topMargin: 16
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.t("Not right?", "ليس كما أردت؟")
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Ink.ink
            }

            Column {
                id: content
                anchors.top: title.bottom
                anchors.topMargin: 12
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 20
                spacing: 14

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: Lang.t("Tell Tamsor what's wrong. He finds what the prompt missed and runs it again.",
                                 "قل لتامسور ما الخطأ. سيجد ما نقص في الطلب ويعيد التشغيل.")
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    color: Ink.ink2
                }

                Rectangle {
                    width: parent.width
                    height: Math.max(2, Math.min(5, reasonField.lineCount)) * reasonField.lineHeight + 28
                    radius: 18
                    color: Ink.paper
                    border.color: Ink.rule
                    EditBox {
                        id: reasonField
                        objectName: "reasonField"
                        anchors.fill: parent
                        padding: 14
                        text: root.reason
                        onTextChanged: if (root.reason !== text) root.reason = text
                        placeholderText: root.hint
                        font.pixelSize: 15
                        Accessible.name: root.hint
                    }
                }

                Flow {
                    width: parent.width
                    spacing: 8
                    line: 8
                    Repeater {
                        id: chipRepeater
                        model: root.reasons
                        PressButton {
                            required property string modelData
                            objectName: "reason:" + modelData
                            implicitHeight: 34
                            leftPadding: 12
                            rightPadding: 12
                            Accessible.name: modelData
                            background: Rectangle {
                                radius: height / 2
                                color: Ink.indigoSoft
                            }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: modelData
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: Ink.ink
                                verticalAlignment: Text.AlignVCenter
                            }
                            onClicked: root.reason = modelData
                        }
                    }
                }

                PressButton {
                    id: fix
                    objectName: "fixAndRun"
                    // It costs points: only a press of its own runs it, never Return.
                    enabled: !root.busy
                    width: parent.width
                    height: 54
                    Accessible.name: fixLabel.text
                    background: Rectangle {
                        radius: height / 2
                        color: Ink.ink
                    }
                    contentItem: Text {
                        id: fixLabel
                        textFormat: Text.PlainText
                        text: Lang.t("Fix and run again", "أصلح وأعد التشغيل")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 16
                        font.weight: Font.Bold
                        color: Ink.paper
                    }
                    onClicked: root.fixAndRun()
                }
            }
        }
    }
}
