import QtQuick
import QtQuick.Controls
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Platform
import Tamsor.Inputs
import Tamsor.Result

// The live view of one job: a scrolling column of sections that fill in as the job's events
// arrive, with the action dock floating over its bottom once there is something to act on.
// The screen never writes the job; every decision goes back to the home screen through the
// signals below. Its own state (open prompt, typed texts, open sheets) belongs to the screen,
// not to the job: putting another job on a screen that stays up keeps it.
Item {
    id: root
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: [screenHeader.titleItem]

    // The job shown; owned by the home root.
    property Job job

    // Local state (the same for whatever job is shown).
    // The "Not right?" sheet is open.
    property bool asking: false
    // Text of the follow-up field.
    property string follow: ""
    // The source page open in the in-app browser ("" when none).
    property url reading
    // The mail composer is open.
    property bool mailing: false
    // Free text of the "Not right?" sheet.
    property string reason: ""
    // Speech output for "Read it": say(text), stop() and speaking.
    property var voice: Voice
    // The prompt disclosure is open.
    property bool showPrompt: false

    // What the sections show, worked out from the job.
    readonly property ResultState result: derived

    // A screen reader hears that the answer (or the picture, video or song) is there, or why the
    // job failed, without looking for it; never while the answer streams.
    readonly property string finishedWords: {
        if (!root.job)
            return ""
        if (root.job.error !== undefined)
            return root.job.error
        if (root.job.hasText && !derived.streaming)
            return Lang.t("The answer is ready.", "الإجابة جاهزة.")
        if (!root.job.done || root.job.mediaURL.toString() === "")
            return ""
        switch (derived.made) {
        case "video": return Lang.t("The video is ready.", "الفيديو جاهز.")
        case "music":
        case "audio": return Lang.t("The song is ready.", "الأغنية جاهزة.")
        default: return Lang.t("The picture is ready.", "الصورة جاهزة.")
        }
    }
    onFinishedWordsChanged: if (finishedWords !== "") heard.say(finishedWords)
    ReaderNotice {
        id: heard
        objectName: "heard"
    }

    // Run the job again with an added instruction (the check card's "Fix it").
    signal fixIt(Job job, string text)
    // Leave the result root.
    signal back()
    // The user says what is wrong.
    signal notRight(string reason)
    // Run the same request again; true lets the service choose the model.
    signal retry(bool bestAI)
    // Start a follow-on action (a NextStep) from this result.
    signal next(Job job, int step)
    // Run the request again for another kind of output.
    signal instead(Job job, string kind)
    // Go back to change the words of the request.
    signal edit()
    // Ask a follow-up question in the same conversation.
    signal followUp(Job job, string text)
    // Show a short toast.
    signal say(string text)

    // Hands a text to another assistant's web app ("claude" or "chatgpt"): all of it to the
    // clipboard, as much as fits into the address that opens a new conversation there.
    function handOff(target, text) {
        handoff.send(target, text)
    }
    AssistantHandoff {
        id: handoff
        onSay: text => root.say(text)
    }

    ResultState {
        id: derived
        job: root.job
    }

    // Every run started from this screen (a fix, a retry, a repair, a follow-up) costs points:
    // it goes out once per press, and the dock, the follow-up field and the sheet wait for the
    // service's answer before they take another.
    Spend {
        id: again
        objectName: "againSpend"
    }
    readonly property bool starting: again.busy
    function fixItNow(text) { again.run(() => root.fixIt(root.job, text)) }
    function retryNow(bestAI) { again.run(() => root.retry(bestAI)) }
    function notRightNow(text) { again.run(() => root.notRight(text)) }
    function followUpNow(question) { again.run(() => root.followUp(root.job, question)) }

    // Job events change the column with a short ease-out; streamed text does not, and neither
    // do the moves it causes, so the column stays still while an answer grows.
    property bool quiet: false
    Timer {
        id: quietTimer
        interval: 150
        onTriggered: root.quiet = false
    }
    Connections {
        target: root.job
        function onTextChanged() {
            root.quiet = true
            quietTimer.restart()
        }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: frame
            x: (scroller.width - width) / 2
            width: Math.min(640, scroller.width)
            height: column.height + (derived.wordsReply ? 200 : 130)

            Column {
                id: column
                objectName: "column"
                x: 18
                width: frame.width - 36
                spacing: 14

                add: Transition {
                    NumberAnimation {
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: root.quiet ? 0 : 200
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: Motion.easeOut
                    }
                }
                // A section that is moved while it still fades in must end fully shown.
                move: Transition {
                    NumberAnimation {
                        property: "y"
                        duration: root.quiet ? 0 : 200
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: Motion.easeOut
                    }
                    NumberAnimation {
                        property: "opacity"
                        to: 1
                        duration: root.quiet ? 0 : 200
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: Motion.easeOut
                    }
                }

                ResultHeader {
                    id: screenHeader
                    objectName: "header"
                    width: column.width
                    title: root.job ? root.job.shownTitle : ""
                    onBack: root.back()
                }
                RouteCard {
                    objectName: "route"
                    width: column.width
                    result: derived
                }
                ProgressSteps {
                    objectName: "progress"
                    width: column.width
                    result: derived
                }
                PromptDisclosure {
                    objectName: "prompt"
                    width: column.width
                    visible: derived.sections.indexOf("prompt") >= 0
                    prompt: root.job && root.job.prompt !== undefined ? root.job.prompt : ""
                    open: root.showPrompt
                    onToggled: root.showPrompt = !root.showPrompt
                    onCopy: {
                        Pasteboard.setText(prompt)
                        root.say(Lang.t("Prompt copied", "نُسخ الطلب"))
                    }
                    onHandOff: target => root.handOff(target, prompt)
                }
                PhotoChip {
                    objectName: "photo"
                    width: column.width
                    visible: derived.sections.indexOf("photo") >= 0
                    photos: root.job ? root.job.photos : []
                    line: derived.photoLine
                }
                WorkingIndicator {
                    objectName: "working"
                    width: column.width
                    visible: derived.sections.indexOf("working") >= 0
                    result: derived
                    previewStep: root.job ? root.job.previewStep : 0
                }
                StillTrying {
                    objectName: "stillTrying"
                    width: column.width
                    shown: !!root.job && root.job.stillTrying && !root.job.done && root.job.error === undefined
                }
                MediaSection {
                    objectName: "media"
                    width: column.width
                    job: root.job
                    onSay: text => root.say(text)
                }
                AnswerCard {
                    id: answerCard
                    objectName: "answer"
                    width: column.width
                    // The scroller's view in the card's coordinates.
                    shownFrom: scroller.contentY - frame.y - column.y - y
                    shownTo: shownFrom + scroller.height
                    visible: derived.sections.indexOf("answer") >= 0
                    job: root.job
                    streaming: derived.streaming
                }
                CheckCard {
                    objectName: "check"
                    width: column.width
                    visible: derived.sections.indexOf("check") >= 0
                    job: root.job
                    result: derived
                    busy: root.starting
                    onFixIt: text => root.fixItNow(text)
                }
                SearchingCard {
                    objectName: "searching"
                    width: column.width
                    visible: derived.sections.indexOf("searching") >= 0
                    searches: derived.recentSearches
                    sources: derived.uniqueSources
                    found: derived.foundSources
                }
                SourcesList {
                    objectName: "sources"
                    width: column.width
                    visible: derived.sections.indexOf("sources") >= 0
                    sources: derived.uniqueSources
                    reading: root.reading
                    onRead: url => root.reading = url
                    onClosed: root.reading = ""
                }
                MoreSteps {
                    objectName: "more"
                    width: column.width
                    visible: derived.sections.indexOf("more") >= 0
                    steps: derived.nextSteps
                    onNext: step => root.next(root.job, step)
                }
                FollowUpIdeas {
                    objectName: "ideas"
                    width: column.width
                    visible: derived.sections.indexOf("ideas") >= 0
                    ideas: root.job ? root.job.next : []
                    onPicked: idea => root.followUpNow(idea)
                }
                ProblemCard {
                    objectName: "problem"
                    width: column.width
                    visible: derived.sections.indexOf("problem") >= 0
                    result: derived
                    error: root.job && root.job.error !== undefined ? root.job.error : ""
                }
            }
        }
    }

    ResultDock {
        id: dock
        objectName: "dock"
        // Over the column's own band, so its buttons line up with the sections above them.
        width: frame.width
        backdropWidth: root.width
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        height: implicitHeight
        visible: derived.docked
        job: root.job
        made: derived.made
        wordsReply: derived.wordsReply
        steps: derived.nextSteps
        voice: root.voice
        busy: root.starting
        onFollowChanged: root.follow = follow
        onMailingChanged: root.mailing = mailing
        onRetry: bestAI => root.retryNow(bestAI)
        onInstead: kind => root.instead(root.job, kind)
        onEdit: root.edit()
        onNext: step => root.next(root.job, step)
        onSay: text => root.say(text)
        onAsk: root.asking = true
        onFollowUp: question => root.followUpNow(question)
    }
    // The screen's own state flows down to the parts that edit it and comes back through
    // their change handlers above and below.
    Binding { target: dock; property: "follow"; value: root.follow }
    Binding { target: dock; property: "mailing"; value: root.mailing }

    NotRightSheet {
        id: sheet
        objectName: "notRightSheet"
        made: derived.made
        busy: root.starting
        onReasonChanged: root.reason = reason
        onAskingChanged: root.asking = asking
        onNotRight: text => root.notRightNow(text)
    }
    Binding { target: sheet; property: "reason"; value: root.reason }
    Binding { target: sheet; property: "asking"; value: root.asking }
}
