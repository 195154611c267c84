import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Result
import Tamsor.Service
import Tamsor.Shell

// The photo-ideas screen: the photos, what Tamsor sees in them, the ideas as they stream in,
// and, when words were typed, "Make a picture" and "Just answer". It reports the user's
// choices; the home screen decides what follows.
Item {
    id: root
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: [screenCaption, screenTitle]
    // The photo ideas shown (a PhotoIdeas).
    property var ideas
    signal back()
    signal pick(string title, string text, string kind)
    signal answer(string question)
    signal retry()

    readonly property var list: ideas && ideas.ideas ? ideas.ideas : null
    readonly property int ideaCount: list ? list.count : 0
    readonly property string words: ideas && ideas.text ? ideas.text : ""
    readonly property bool loading: !!ideas && !!ideas.loading
    readonly property bool failed: !!ideas && ideas.error !== undefined && ideas.error !== null
    readonly property string sees: ideas && ideas.sees ? ideas.sees : ""

    // An idea, "Make a picture" and "Just answer" each start a paid run, and "Try again" asks
    // for the ideas again: once per press, the controls waiting for the service (see Spend).
    Spend { id: choosing; objectName: "pickSpend" }
    Spend { id: retrying; objectName: "retrySpend" }
    function pickNow(title, text, kind) { choosing.run(() => root.pick(title, text, kind)) }
    function answerNow(question) { choosing.run(() => root.answer(question)) }
    function retryNow() { retrying.run(() => root.retry()) }

    function symbolFor(kind) {
        switch (kind) {
        case "video": return "film.fill"
        case "social": return "bubble.left.fill"
        case "writing": return "doc.text.fill"
        default: return "photo.fill"
        }
    }

    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Flickable {
        id: flick
        objectName: "ideasScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        Column {
            id: column
            width: Math.min(flick.width - 36, 640)
            x: (flick.width - width) / 2
            spacing: 14
            topPadding: 8

            // Header.
            Row {
                width: column.width
                spacing: 10
                BackButton {
                    objectName: "back"
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    onClicked: root.back()
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        id: screenCaption
                        textFormat: Text.PlainText
                        text: Lang.t("Your photos", "صورك")
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: Ink.ink3
                    }
                    Text {
                        id: screenTitle
                        textFormat: Text.PlainText
                        text: Lang.t("What shall we make from these?", "ماذا نصنع منها؟")
                        font.pixelSize: 17
                        font.weight: Font.Black
                        color: Ink.ink
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
            }

            // The photos.
            ListView {
                objectName: "photoStrip"
                width: column.width
                height: 84
                orientation: ListView.Horizontal
                spacing: 8
                interactive: contentWidth > width
                model: root.ideas && root.ideas.photos ? root.ideas.photos : []
                delegate: RoundedPicture {
                    required property var modelData
                    width: 84
                    height: 84
                    radius: 16
                    image: modelData && modelData.preview !== undefined ? modelData.preview : null
                }
            }

            // The status line.
            Row {
                objectName: "errorLine"
                visible: root.failed && root.ideaCount === 0
                width: column.width
                spacing: 12
                Text {
                    objectName: "errorText"
                    width: Math.min(implicitWidth, column.width - retryButton.width - 12)
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.failed ? String(root.ideas.error) : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ink.red
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                PressButton {
                    id: retryButton
                    objectName: "retry"
                    enabled: !retrying.busy
                    anchors.verticalCenter: parent.verticalCenter
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: Lang.t("Try again", "حاول مجددًا")
                    contentItem: Row {
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "arrow.clockwise"
                            size: 14
                            bold: true
                            color: Ink.indigo
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.t("Try again", "حاول مجددًا")
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: Ink.indigo
                        }
                    }
                    onClicked: root.retryNow()
                }
            }
            Row {
                objectName: "seesLine"
                visible: !(root.failed && root.ideaCount === 0) && root.sees !== ""
                width: column.width
                spacing: 8
                Symbol {
                    name: "eye"
                    size: 14
                    color: Ink.ink2
                }
                Text {
                    width: column.width - 30
                    text: Lang.t("Tamsor sees: ", "يرى تامسور: ") + root.sees
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: Ink.ink2
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }

            // The ideas.
            Repeater {
                objectName: "ideaCards"
                model: root.list
                delegate: PressButton {
                    id: ideaCard
                    required property string title
                    required property string prompt
                    required property string kind
                    objectName: "idea"
                    enabled: !choosing.busy
                    width: column.width
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: title
                    opacity: 0
                    transform: Translate { id: shift; y: 12 }
                    Component.onCompleted: appear.start()
                    ParallelAnimation {
                        id: appear
                        NumberAnimation { target: ideaCard; property: "opacity"; to: 1; duration: 300; easing.type: Easing.OutCubic }
                        NumberAnimation { target: shift; property: "y"; to: 0; duration: 300; easing.type: Easing.OutCubic }
                    }
                    // A card face, not a Card: a pane would take the button's clicks.
                    background: CardFace {
                        radius: 20
                        focused: ideaCard.visualFocus
                    }
                    padding: 14
                    contentItem: Item {
                        implicitWidth: ideaBody.implicitWidth
                        implicitHeight: ideaBody.implicitHeight
                        Item {
                            id: ideaBody
                            anchors.fill: parent
                            implicitWidth: column.width - 28
                            implicitHeight: Math.max(36, ideaTexts.implicitHeight)
                            Rectangle {
                                id: ideaIcon
                                anchors.left: parent.left
                                width: 36
                                height: 36
                                radius: 11
                                color: Ink.indigo
                                Symbol {
                                    anchors.centerIn: parent
                                    name: root.symbolFor(ideaCard.kind)
                                    size: 15
                                    bold: true
                                    color: "white"
                                }
                            }
                            Column {
                                id: ideaTexts
                                anchors.left: ideaIcon.right
                                anchors.leftMargin: 12
                                anchors.right: chevron.left
                                anchors.rightMargin: 12
                                spacing: 3
                                Text {
                                    width: parent.width
                                    text: ideaCard.title
                                    textFormat: Text.PlainText
                                    font.pixelSize: 15
                                    font.weight: Font.Bold
                                    color: Ink.ink
                                    wrapMode: Text.Wrap
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Text {
                                    width: parent.width
                                    text: ideaCard.prompt
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13
                                    color: Ink.ink2
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 3
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                }
                            }
                            Symbol {
                                id: chevron
                                anchors.right: parent.right
                                y: 10
                                name: "chevron.forward"
                                size: 12
                                bold: true
                                color: Ink.ink3
                            }
                        }
                    }
                    onClicked: {
                        Haptics.light()
                        root.pickNow(title, prompt, kind)
                    }
                }
            }

            Item {
                width: column.width
                height: thinking.implicitHeight
                visible: root.loading
                Thinking {
                    id: thinking
                    objectName: "thinking"
                    anchors.left: parent.left
                    text: root.ideaCount === 0 ? Lang.t("Looking at your photos…", "ينظر إلى صورك…")
                                               : Lang.t("More ideas…", "أفكار أخرى…")
                }
            }
            // The service can't be reached for now: the ideas are still being asked for.
            StillTrying {
                objectName: "stillTrying"
                width: column.width
                shown: root.loading && !!root.ideas && root.ideas.stillTrying
            }

            // The typed words and their two shortcuts.
            Text {
                objectName: "words"
                visible: root.words !== ""
                width: column.width
                text: root.words
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Medium
                color: Ink.ink2
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Row {
                visible: root.words !== ""
                width: column.width
                spacing: 18
                PressButton {
                    objectName: "makePicture"
                    enabled: !choosing.busy
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: Lang.t("Make a picture", "اصنع صورة")
                    contentItem: Row {
                        spacing: 6
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "photo"; size: 14; bold: true; color: Ink.ink2 }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.t("Make a picture", "اصنع صورة")
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: Ink.ink2
                        }
                    }
                    onClicked: root.pickNow(root.ideas.pictureTitle ? root.ideas.pictureTitle() : root.words, root.words, "image")
                }
                PressButton {
                    objectName: "justAnswer"
                    enabled: !choosing.busy
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: Lang.t("Just answer", "أجب فقط")
                    contentItem: Row {
                        spacing: 6
                        Symbol { anchors.verticalCenter: parent.verticalCenter; name: "text.bubble"; size: 14; bold: true; color: Ink.ink2 }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.t("Just answer", "أجب فقط")
                            font.pixelSize: 14
                            font.weight: Font.Bold
                            color: Ink.ink2
                        }
                    }
                    onClicked: root.answerNow(root.words)
                }
            }
        }
    }
}
