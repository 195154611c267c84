import QtQuick
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Platform
import Tamsor.Inputs
import Tamsor.Result

// The strip of actions under a done, answered or failed result. After a failure: run it
// again (three forms); otherwise "Send to" (copy, mail, save, another assistant) and "Read
// it" for an answer with words, "Not right?", and the first next step of a media result; an
// answer in words also gets the follow-up field above the buttons. Every action goes back
// through the signals; the dock keeps no state of its own (follow and mailing are the
// screen's, passed in and written back).
Item {
    id: root
    property Job job
    // The kind of output made, and whether the answer is words (the screen's derived values).
    property string made
    property bool wordsReply: false
    // A run started from the screen waits for the service: the retries and the follow-up
    // field take nothing meanwhile.
    property bool busy: false
    // The next steps ({step, name, icon}).
    property var steps: []
    // The follow-up field's text (the screen's state).
    property string follow
    // The mail composer is up (the screen's state).
    property bool mailing: false
    // Speech output for "Read it" (the screen's; the shared voice unless told otherwise).
    property var voice: Voice

    signal retry(bool bestAI)
    signal instead(string kind)
    signal edit()
    signal next(int step)
    signal say(string text)
    signal ask()
    signal followUp(string question)

    readonly property bool failed: job !== null && job.error !== undefined
    // There is an answer to send or read. The text itself is read when an action takes it: a
    // binding to it would be worked out again, and hold a copy the job's next flush must copy
    // whole, at every flush of a streamed answer.
    readonly property bool hasText: job !== null && job.hasText
    function answer() { return job ? job.text : "" }
    // The rules read the job's code and request in C++, out of the bindings' sight: naming them
    // here re-decides the buttons when a failure arrives after the job is on screen.
    readonly property var failure: job ? [job.error, job.errorCode, job.request] : []
    readonly property int first: failure, ResultActions.first(job, made)
    readonly property int second: failure, ResultActions.second(job, made)
    readonly property alias sendMenu: sendTo
    readonly property alias shareView: share
    readonly property alias field: followField

    function sendTo(key) {
        if (key === "copy") {
            Pasteboard.setText(root.answer())
            root.say(Lang.t("Copied", "نُسخ"))
        } else if (key === "mail") {
            root.mailing = true
        } else if (key === "save") {
            share.text = root.answer()
            share.act("save")
            share.text = ""
        } else if (key === "claude" || key === "chatgpt") {
            handoff.send(key, ResultActions.handoff(root.job))
        }
    }
    AssistantHandoff {
        id: handoff
        onSay: text => root.say(text)
    }
    function readIt() {
        if (!root.voice)
            return
        if (root.voice.speaking) {
            root.voice.stop()
            return
        }
        if (root.voice.silentOnce && root.voice.silentOnce())
            root.say(Lang.t("There's no sound output on this computer to read it aloud.",
                            "لا يوجد مخرج صوت على هذا الحاسوب لقراءته بصوت عالٍ."))
        root.voice.say(root.answer())
    }

    implicitHeight: column.implicitHeight + 20
    implicitWidth: 600

    // How wide the paper behind the dock runs, centred on it: the whole screen, so the buttons
    // can keep to the content column while nothing beside them shows through.
    property real backdropWidth: width

    // The screen's content fades into the dock's paper over 28 points.
    Column {
        width: root.backdropWidth
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: -28
        anchors.bottom: parent.bottom
        Rectangle {
            width: parent.width
            height: 28
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(Ink.paper.r, Ink.paper.g, Ink.paper.b, 0) }
                GradientStop { position: 1; color: Ink.paper }
            }
        }
        Rectangle {
            width: parent.width
            height: parent.height - 28
            color: Ink.paper
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 12
        spacing: 10

        FollowUpField {
            id: followField
            visible: root.wordsReply
            width: parent.width
            busy: root.busy
            onTextChanged: if (root.follow !== text) root.follow = text
            onFollowUp: question => root.followUp(question)
        }
        // The field writes its text back above; a plain binding would be cut by that write and
        // stop passing on what the screen sets later.
        Binding {
            target: followField
            property: "text"
            value: root.follow
        }

        Item {
            width: parent.width
            height: 52

            // After a failure.
            Row {
                id: failedRow
                visible: root.failed
                anchors.fill: parent
                spacing: 8

                DockButton {
                    id: changeWords
                    objectName: "changeWords"
                    visible: root.first === ResultActions.ChangeWords
                    look: "secondary"
                    text: Lang.t("Change the words", "غيّر الكلمات")
                    onClicked: root.edit()
                }
                DockButton {
                    id: bestAI
                    objectName: "bestAI"
                    visible: root.first === ResultActions.BestAI
                    look: "secondary"
                    text: Lang.t("Best AI", "الأفضل")
                    enabled: !root.busy
                    onClicked: root.retry(true)
                }
                DockButton {
                    id: retryIcon
                    objectName: "retryIcon"
                    visible: root.first === ResultActions.RetryIcon
                    look: "icon"
                    symbol: "arrow.clockwise"
                    Accessible.name: Lang.t("Try again", "أعد المحاولة")
                    enabled: !root.busy
                    onClicked: root.retry(false)
                }
                DockButton {
                    objectName: "failedPrimary"
                    look: "primary"
                    width: failedRow.width - failedRow.spacing - (changeWords.visible ? changeWords.width : 0)
                           - (bestAI.visible ? bestAI.width : 0) - (retryIcon.visible ? retryIcon.width : 0)
                    symbol: root.second === ResultActions.PictureNow ? "photo.fill" : "arrow.clockwise"
                    text: root.second === ResultActions.PictureNow ? Lang.t("Make the picture now", "اصنع الصورة الآن")
                                                                   : Lang.t("Try again", "أعد المحاولة")
                    enabled: !root.busy
                    onClicked: root.second === ResultActions.PictureNow ? root.instead("image") : root.retry(false)
                }
            }

            // Otherwise.
            Row {
                id: doneRow
                visible: !root.failed
                anchors.fill: parent
                spacing: 8
                readonly property bool hasText: root.hasText
                readonly property bool offersStep: !root.wordsReply && root.steps.length > 0

                DockButton {
                    id: sendButton
                    objectName: "sendTo"
                    visible: doneRow.hasText
                    look: "icon"
                    symbol: "square.and.arrow.up"
                    Accessible.name: Lang.t("Send to", "أرسل إلى")
                    onClicked: sendTo.open()
                    ActionMenu {
                        id: sendTo
                        anchors.fill: parent
                        entries: {
                            const list = [{ key: "copy", symbol: "doc.on.doc", text: Lang.t("Copy", "انسخ") }]
                            if (Mail.available)
                                list.push({ key: "mail", symbol: "envelope", text: Lang.t("Email it", "أرسله بالبريد") })
                            list.push({ key: "save", symbol: "folder", text: Lang.t("Save as a file…", "احفظه في ملف…") })
                            list.push({ key: "claude", symbol: "arrow.up.forward.app", text: Lang.t("Ask Claude", "اسأل Claude") })
                            list.push({ key: "chatgpt", symbol: "arrow.up.forward.app", text: Lang.t("Ask ChatGPT", "اسأل ChatGPT") })
                            return list
                        }
                        onChosen: key => root.sendTo(key)
                    }
                    // Saves the answer (its Markdown) under the job's title; the menu is the dock's own,
                    // and the text is handed over when "save" is chosen.
                    ActivityView {
                        id: share
                        anchors.fill: parent
                        subject: root.job ? root.job.title : ""
                        textSuffix: ".md"
                        onSay: text => root.say(text)
                    }
                }
                DockButton {
                    id: readButton
                    objectName: "readIt"
                    visible: doneRow.hasText
                    look: "icon"
                    symbol: root.voice && root.voice.speaking ? "stop.fill" : "speaker.wave.2.fill"
                    Accessible.name: Lang.t("Read it", "اقرأه")
                    onClicked: root.readIt()
                }
                DockButton {
                    id: notRightButton
                    objectName: "notRight"
                    look: "secondary"
                    leftPadding: 16
                    rightPadding: 16
                    text: Lang.t("Not right?", "ليس كما أردت؟")
                    onClicked: root.ask()
                }
                DockButton {
                    objectName: "nextStep"
                    visible: doneRow.offersStep
                    look: "primary"
                    width: Math.max(120, doneRow.width - notRightButton.width - doneRow.spacing
                                         - (sendButton.visible ? sendButton.width + doneRow.spacing : 0)
                                         - (readButton.visible ? readButton.width + doneRow.spacing : 0))
                    text: doneRow.offersStep ? root.steps[0].name : ""
                    onClicked: root.next(root.steps[0].step)
                }
            }
        }
    }

    // The answer goes to the mail app as it is when the composer is wanted.
    onMailingChanged: {
        if (mailing)
            mail.body = answer()
        mail.active = mailing
        if (!mailing)
            mail.body = ""
    }
    MailView {
        id: mail
        subject: root.job ? root.job.title : ""
        onClosed: root.mailing = false
        onSay: text => root.say(text)
    }
}
