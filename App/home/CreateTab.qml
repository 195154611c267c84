import QtQuick
import QtQuick.Controls as Controls
import Tamsor.Catalogue
import Tamsor.Home
import Tamsor.Mine
import Tamsor.Service
import Tamsor.Shell

// The Create tab: the home feed in a vertical scroll area. One column, at most 640 points wide
// and centred: the top bar, the greeting, the title, the composer, then "Ready for you", the
// studios, "Keep going", "Trending for you" and the library card, each present while it has
// something to show.
Controls.ScrollView {
    id: tab
    // The titles of the tab, which the home screen's toast never covers.
    readonly property var titles: [greetingText, titleText]
    // The home screen's state.
    property Home home
    // Regular (wide) or compact width.
    property bool regular: true
    // Room kept free at the bottom for the tab bar.
    property real barRoom: 0

    // The greeting is worked out again whenever the tab is drawn anew.
    property string greeting: feed.hello()
    onVisibleChanged: if (visible) greeting = feed.hello()
    Connections {
        target: Store
        function onNameChanged() { tab.greeting = feed.hello() }
    }

    contentWidth: availableWidth
    Controls.ScrollBar.vertical.policy: Controls.ScrollBar.AsNeeded

    HomeFeed {
        id: feed
        home: tab.home
    }
    // A "Ready for you" card may run its suggestion or ask for its brief at once: that costs
    // points, so a card goes out once per press (see Spend).
    Spend {
        id: opening
        objectName: "todaySpend"
    }

    readonly property var creations: home && home.creations && home.creations.items ? home.creations.items : []

    // A row that scrolls sideways without indicators and reaches 18 points past the column's
    // margins, keeping 18 points at both ends, so its first item lines up with the column.
    // Laid out left to right and mirrored with the layout in Arabic (naming right to left here
    // as well would mirror it back).
    component Strip: ListView {
        orientation: ListView.Horizontal
        x: -18
        width: column.width + 36
        leftMargin: 18
        rightMargin: 18
        clip: false
        boundsBehavior: Flickable.StopAtBounds
        layoutDirection: Qt.LeftToRight
    }

    Column {
        id: column
        width: Math.min(tab.availableWidth - 36, 640)
        x: (tab.availableWidth - width) / 2
        bottomPadding: Math.max(120, tab.barRoom + 24)

        Item { width: 1; height: 8 }
        TopBar {
            width: column.width
            home: tab.home
        }

        Item { width: 1; height: 22 }
        Text {
            id: greetingText
            textFormat: Text.PlainText
            objectName: "greeting"
            width: column.width
            text: tab.greeting
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Ink.ink3
            horizontalAlignment: Text.AlignLeft
        }

        Item { width: 1; height: 6 }
        Text {
            id: titleText
            objectName: "title"
            width: column.width
            textFormat: Text.StyledText
            text: Lang.t("What shall we make", "ماذا نصنع") + "<br><font color=\"" + Ink.indigo + "\">"
                  + Lang.t("today?", "اليوم؟") + "</font>"
            wrapMode: Text.Wrap
            font.pixelSize: 34
            font.weight: Font.Black
            color: Ink.ink
            horizontalAlignment: Text.AlignLeft
        }

        Item { width: 1; height: 18 }
        ComposerCard {
            objectName: "composer"
            width: column.width
            home: tab.home
        }

        // "Ready for you"
        Column {
            objectName: "todaySection"
            width: column.width
            visible: Catalogue.today.length > 0
            topPadding: 26
            SectionHeader {
                width: parent.width
                title: Lang.t("Ready for you", "جاهز لك")
            }
            Item { width: 1; height: 12 }
            Strip {
                id: todayStrip
                objectName: "todayStrip"
                height: 184
                interactive: !tab.regular
                spacing: 12
                model: Catalogue.today
                topMargin: 4
                delegate: TodayCardView {
                    required property var modelData
                    today: modelData
                    // The studio's look is read again when the catalogue's studios or the
                    // language change: a card may come before its studio's new name.
                    look: { Catalogue.studios; Store.lang; return feed.todayLook(modelData.studio) }
                    y: 4
                    width: tab.regular ? (column.width - 12 * (Catalogue.today.length - 1)) / Math.max(1, Catalogue.today.length) : 196
                    height: 176
                    enabled: !opening.busy
                    onClicked: opening.run(() => feed.openToday(modelData.studio, modelData.text))
                }
            }
        }

        // "Studios"
        Column {
            objectName: "studiosSection"
            width: column.width
            visible: Catalogue.studios.length > 0
            topPadding: 26
            SectionHeader {
                width: parent.width
                title: Lang.t("Studios", "الاستوديوهات")
                count: Number(Catalogue.studios.length).toLocaleString(Qt.locale(Store.lang), "f", 0)
                action: tab.home && tab.home.allStudios ? Lang.t("Fewer", "أقل") : Lang.t("All studios", "كل الاستوديوهات")
                onTriggered: feed.toggleAllStudios()
            }
            Item { width: 1; height: 10 }
            Strip {
                objectName: "groupChips"
                visible: tab.home && tab.home.allStudios
                height: visible ? 32 : 0
                spacing: 6
                model: [{ key: "", name: Lang.t("All", "الكل") }].concat(Catalogue.groups.map(g => ({ key: g.key, name: g.name })))
                delegate: GroupChip {
                    required property var modelData
                    key: modelData.key
                    label: modelData.name
                    hue: modelData.key === "" ? Ink.indigo : Catalogue.hue(modelData.key)
                    chosen: tab.home.group === modelData.key
                    onClicked: feed.chooseGroup(modelData.key)
                }
            }
            Item { width: 1; height: tab.home && tab.home.allStudios ? 10 : 0 }
            Grid {
                objectName: "studiosGrid"
                width: parent.width
                columns: 4
                columnSpacing: 6
                rowSpacing: 14
                Repeater {
                    model: feed.studios
                    delegate: PressButton {
                        required property var modelData
                        width: (column.width - 18) / 4
                        Accessible.name: modelData.name
                        onClicked: feed.openStudio(modelData.key)
                        contentItem: StudioTile {
                            studio: modelData
                        }
                    }
                }
            }
        }

        // "Keep going": the newest creations.
        Column {
            objectName: "keepGoingSection"
            width: column.width
            visible: tab.creations.length > 0
            topPadding: 26
            SectionHeader {
                width: parent.width
                title: Lang.t("Keep going", "تابع")
                action: Lang.t("All mine", "كل أعمالي")
                onTriggered: feed.showMine()
            }
            Item { width: 1; height: 12 }
            Strip {
                objectName: "keepGoingStrip"
                // The tiles have no shadow to spare: what scrolls past the strip is not drawn.
                clip: true
                height: 140
                spacing: 10
                model: tab.creations.slice(0, 8)
                delegate: PressButton {
                    required property var modelData
                    width: 112
                    height: 140
                    Accessible.name: keptTile.Accessible.name
                    onClicked: feed.openCreation(modelData)
                    contentItem: CreationTile {
                        id: keptTile
                        creation: modelData
                        size: 112
                    }
                }
            }
        }

        // "Trending for you": a grid of six on a wide window, else a strip of every card.
        Column {
            objectName: "trendingSection"
            width: column.width
            visible: Catalogue.trending.length > 0
            topPadding: 26
            SectionHeader {
                width: parent.width
                title: Lang.t("Trending for you", "رائج لك")
                symbol: "flame.fill"
                tint: Ink.amber
                action: Lang.t("See all", "عرض الكل")
                onTriggered: feed.showLibrary()
            }
            Item { width: 1; height: 12 }
            Grid {
                objectName: "trendingGrid"
                visible: tab.regular
                width: parent.width
                columns: 3
                columnSpacing: 12
                rowSpacing: 12
                Repeater {
                    model: tab.regular ? Catalogue.trending.slice(0, 6) : []
                    delegate: Trend46Card {
                        required property var modelData
                        card46: modelData
                        width: (column.width - 24) / 3
                        onClicked: feed.openTrending(modelData)
                    }
                }
            }
            Strip {
                objectName: "trendingStrip"
                visible: !tab.regular
                height: visible ? 250 : 0
                spacing: 12
                model: tab.regular ? [] : Catalogue.trending
                delegate: Trend46Card {
                    required property var modelData
                    card46: modelData
                    fixedWidth: 210
                    width: 210
                    onClicked: feed.openTrending(modelData)
                }
            }
        }

        Item { width: 1; height: 24 }
        LibraryCard {
            objectName: "libraryCard"
            width: column.width
            line: feed.libraryLine
            onClicked: feed.showLibrary()
        }
    }
}
