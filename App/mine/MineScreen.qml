import QtQuick
import QtQuick.Controls as Controls
import Tamsor.Catalogue
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Mine

// The Mine tab: the user's builds (asked of the service each time the screen shows), the kept
// studio pages, an invitation when nothing is kept yet, and the kept creations grouped by
// conversation. Taps report to the home screen; "Delete" removes at once, without a question.
Item {
    id: screen
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: list.headerItem ? list.headerItem.titles : []
    // A creation tile was tapped (its record).
    signal open(var creation)
    // A page row was tapped (the kept page).
    signal openPage(var saved)
    // A build row was tapped ({id, title, slug}).
    signal openProject(var project)
    // "Make something".
    signal start()

    // The kept-pages store (items newest first, remove(saved, quietly)).
    property var pageStore: null
    readonly property var pages: pageStore ? pageStore.items : []
    readonly property int pageRows: Math.min(30, pages.length)
    // The builds, loaded while the screen exists.
    property MineBuilds builds: MineBuilds {}
    readonly property var creations: Creations

    readonly property real columnWidth: Math.min(640, width) - 36

    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Component.onCompleted: builds.load()
    Component.onDestruction: builds.stop()

    ListView {
        id: list
        objectName: "mineList"
        anchors.fill: parent
        bottomMargin: 130
        spacing: 14
        cacheBuffer: 600
        // While a screen reader reads, every row is made, so it can read every creation.
        Binding on cacheBuffer {
            when: ScreenReader.active
            value: 1000000
        }
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }
        model: Creations.threads
        // The builds arrive after the first frame and grow the header: until the user scrolls,
        // the column keeps showing its top.
        property bool scrolled: false
        onMovementStarted: scrolled = true
        function keepTop() {
            if (!scrolled)
                positionViewAtBeginning()
        }

        header: Column {
            id: head
            readonly property var titles: [screenTitle]
            x: (list.width - screen.columnWidth) / 2
            width: screen.columnWidth
            spacing: 14
            bottomPadding: Creations.threads.count > 0 ? 14 : 0
            onHeightChanged: Qt.callLater(list.keepTop)

            Text {
                id: screenTitle
                // The full width, so it sits on the leading side in either direction.
                objectName: "mineTitle"
                width: head.width
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                topPadding: 14
                text: Lang.t("Mine", "أعمالي")
                font.pixelSize: 30
                font.weight: Font.Black
                color: Ink.ink
                Accessible.role: Accessible.Heading
            }

            // Builds.
            Text {
                // The full width, so it sits on the leading side in either direction.
                width: head.width
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                objectName: "buildsHeader"
                visible: screen.builds.projects.length > 0
                topPadding: 4
                text: Lang.t("Builds", "المشاريع")
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Ink.ink
            }
            Repeater {
                model: screen.builds.projects
                MineRow {
                    required property var modelData
                    objectName: "build:" + modelData.id
                    width: head.width
                    symbol: "hammer.fill"
                    hue: "#2563EB"
                    title: modelData.title
                    mono: true
                    subtitle: modelData.slug !== undefined ? MineText.site(modelData.slug)
                                                           : Lang.t("Not published yet", "لم يُنشر بعد")
                    onClicked: screen.openProject(modelData)
                }
            }

            // Studio pages, the newest 30.
            Text {
                // The full width, so it sits on the leading side in either direction.
                width: head.width
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                objectName: "pagesHeader"
                visible: screen.pageRows > 0
                topPadding: 4
                text: Lang.t("Studio pages", "صفحات الاستوديو")
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Ink.ink
            }
            Repeater {
                model: screen.pageRows
                MineRow {
                    id: pageRow
                    required property int index
                    readonly property var saved: screen.pages[index]
                    readonly property var studio: saved ? Catalogue.studio(saved.studio) : undefined
                    objectName: "page:" + index
                    width: head.width
                    symbol: studio ? studio.icon : "sparkles"
                    hue: studio ? Catalogue.hue(studio.group) : Ink.indigo
                    title: saved ? saved.title : ""
                    subtitle: (studio ? studio.name : "") + " · " + (saved ? MineText.relativeTime(saved.date) : "")
                    deletable: true
                    onClicked: screen.openPage(saved)
                    onDeleteAsked: screen.pageStore.remove(saved, false)
                }
            }

            // Nothing kept yet.
            Card {
                objectName: "emptyCard"
                visible: Creations.count === 0 && screen.pages.length === 0
                width: head.width
                radius: 24
                padding: 18
                Column {
                    spacing: 12
                    width: parent.width
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: Lang.t("Everything you make stays here: pictures, videos, songs and words, kept together by project.",
                                     "كل ما تصنعه يبقى هنا: صور وفيديو وأغانٍ ونصوص، مجمّعة حسب المشروع.")
                        font.pixelSize: 15
                        color: Ink.ink2
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    PressButton {
                        objectName: "makeSomething"
                        height: 48
                        leftPadding: 18
                        rightPadding: 18
                        Accessible.name: Lang.t("Make something", "اصنع شيئًا")
                        background: Rectangle {
                            radius: height / 2
                            color: Ink.indigo
                        }
                        contentItem: TintedIcon {
                            symbol: "sparkles"
                            text: Lang.t("Make something", "اصنع شيئًا")
                            color: Ink.paper
                            textColor: Ink.paper
                            font.pixelSize: 15
                            font.weight: Font.Bold
                        }
                        onClicked: screen.start()
                    }
                }
            }
        }

        delegate: ThreadGroup {
            required property string thread
            required title
            required date
            required creations
            objectName: "thread:" + thread
            x: (list.width - screen.columnWidth) / 2
            width: screen.columnWidth
            onOpen: creation => screen.open(creation)
            onRemove: creation => Creations.removeRecord(creation)
        }
    }
}
