import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tamsor.Catalogue
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// The prompt library: the header with the library's size, the counts, the search field, the
// source, audience, output-type and category filters, the found line and one row per card,
// built lazily and paged 40 at a time. A tapped row opens its prompt sheet; "Use it" closes the
// sheet and hands the card on through `use`.
Item {
    id: root
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: list.headerItem ? list.headerItem.titles : []
    // The card whose "Use it" was chosen (a lib46Card).
    signal use(var card)

    // The screen's state; a new screen starts from a new one.
    property Library46 model: Library46 {}
    // The card of the open sheet, or null.
    property var opened: null
    readonly property alias list: list
    readonly property alias sheet: sheet

    readonly property var sources: [
        { value: "all", en: "All", ar: "الكل" },
        { value: "trends", en: "Trends", ar: "الاتجاهات" },
        { value: "sit", en: "Situations", ar: "المواقف" }
    ]
    readonly property var types: [
        { value: "", en: "Everything", ar: "الكل", icon: "square.grid.2x2.fill" },
        { value: "image", en: "Pictures", ar: "صور", icon: "photo.fill" },
        { value: "video", en: "Video", ar: "فيديو", icon: "film.fill" },
        { value: "sound", en: "Sound", ar: "صوت", icon: "waveform" },
        { value: "writing", en: "Writing", ar: "كتابة", icon: "text.alignleft" },
        { value: "social", en: "Social", ar: "تواصل", icon: "bubble.left.and.bubble.right.fill" },
        { value: "business", en: "Business", ar: "أعمال", icon: "briefcase.fill" },
        { value: "web", en: "Web & code", ar: "ويب وكود", icon: "chevron.left.forwardslash.chevron.right" }
    ]
    readonly property var audiences: [
        { value: "", en: "Everyone", ar: "الجميع" },
        { value: "m", en: "For men", ar: "للرجال" },
        { value: "f", en: "For women", ar: "للنساء" }
    ]

    function audienceLabel(value) {
        for (const a of audiences)
            if (a.value === value)
                return Lang.t(a.en, a.ar)
        return Lang.t("Everyone", "الجميع")
    }
    function openCard(card) {
        opened = card
        sheet.open = true
    }

    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: model.start()

    // The header number counts up to the library's size.
    property real shownTotal: 0
    Binding on shownTotal { value: root.model.total }
    Behavior on shownTotal {
        NumberAnimation { duration: 600; easing.type: Easing.OutCubic }
    }
    property real shownMatches: 0
    Binding on shownMatches { value: root.model.matches }
    Behavior on shownMatches {
        NumberAnimation { duration: 300; easing.type: Easing.OutCubic }
    }

    ListView {
        id: list
        objectName: "libraryList"
        anchors.fill: parent
        model: root.model.items
        spacing: 12
        reuseItems: true
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        readonly property real column: Math.min(width - 36, 680)
        readonly property real inset: (width - column) / 2
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }
        onMovementStarted: search.focus = false

        header: Item {
            readonly property var titles: [title, total]
            width: list.width
            height: head.implicitHeight + 12
            Column {
                id: head
                x: list.inset
                width: list.column
                spacing: 12
                topPadding: 14

                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, total.implicitHeight)
                    Text {
                        id: title
                        textFormat: Text.PlainText
                        anchors.left: parent.left
                        anchors.baseline: total.baseline
                        text: Lang.t("Library", "المكتبة")
                        font.pixelSize: 30
                        font.weight: Font.Black
                        color: Ink.ink
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        id: total
                        textFormat: Text.PlainText
                        objectName: "total"
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        text: root.model.grouped(Math.round(root.shownTotal))
                        font.pixelSize: 22
                        font.weight: Font.Black
                        color: Ink.indigo
                        Accessible.name: root.model.grouped(root.model.total)
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "countsLine"
                    width: parent.width
                    text: root.model.grouped(root.model.trends)
                          + Lang.t(" trends, new every week · ", " اتجاهًا جديدًا كل أسبوع · ")
                          + root.model.grouped(root.model.situations)
                          + Lang.t(" situation prompts", " طلب مواقف")
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Ink.ink3
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }

                // The search field.
                Rectangle {
                    width: parent.width
                    height: 52
                    radius: height / 2
                    color: Ink.card
                    border.width: search.activeFocus ? 2 : 0
                    border.color: Ink.indigo
                    Symbol {
                        id: glass
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        name: "magnifyingglass"
                        size: 15
                        color: Ink.ink3
                    }
                    TextInput {
                        id: search
                        objectName: "search"
                        anchors.left: glass.right
                        anchors.leftMargin: 10
                        anchors.right: clear.visible ? clear.left : parent.right
                        anchors.rightMargin: clear.visible ? 10 : 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model.q
                        font.pixelSize: 15
                        color: Ink.ink
                        selectionColor: Ink.indigo
                        selectedTextColor: Ink.paper
                        clip: true
                        selectByMouse: true
                        EnterKey.type: Qt.EnterKeySearch
                        activeFocusOnTab: true
                        horizontalAlignment: TextInput.AlignLeft
                        Accessible.role: Accessible.EditableText
                        Accessible.name: Lang.t("Search every prompt", "ابحث في كل الطلبات")
                        onTextEdited: root.model.q = text
                        Text {
                            textFormat: Text.PlainText
                            anchors.fill: parent
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: Text.AlignLeft
                            visible: search.text === ""
                            text: Lang.t("Search every prompt", "ابحث في كل الطلبات")
                            font: search.font
                            color: Ink.ink3
                        }
                    }
                    T.AbstractButton {
                        id: clear
                        objectName: "clearSearch"
                        visible: root.model.q !== ""
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        Accessible.name: Lang.t("Clear", "مسح")
                        contentItem: Symbol {
                            name: "xmark.circle.fill"
                            size: 15
                            color: Ink.ink3
                        }
                        onClicked: root.model.q = ""
                    }
                }

                // Sources and the audience menu.
                Item {
                    width: parent.width
                    height: 36
                    Row {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Repeater {
                            model: root.sources
                            LibChip {
                                required property var modelData
                                objectName: "src-" + modelData.value
                                title: Lang.t(modelData.en, modelData.ar)
                                on: root.model.src === modelData.value
                                onClicked: {
                                    root.model.src = modelData.value
                                    Haptics.selection()
                                }
                            }
                        }
                    }
                    LibChip {
                        id: audience
                        objectName: "audience"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        chipHeight: 36
                        symbol: "person.2.fill"
                        title: root.audienceLabel(root.model.forWhom)
                        on: root.model.forWhom !== ""
                        onClicked: audienceMenu.open()
                        T.Popup {
                            id: audienceMenu
                            objectName: "audienceMenu"
                            y: audience.height + 6
                            x: Lang.arabic ? 0 : audience.width - width
                            width: 180
                            padding: 6
                            modal: false
                            focus: true
                            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
                            background: Item {
                                Lift {
                                    anchors.fill: parent
                                    radius: 16
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 16
                                    color: Ink.card
                                }
                            }
                            contentItem: Column {
                                LayoutMirroring.enabled: Lang.arabic
                                LayoutMirroring.childrenInherit: true
                                Repeater {
                                    model: root.audiences
                                    T.ItemDelegate {
                                        id: entry
                                        required property var modelData
                                        objectName: "audience-" + (modelData.value || "all")
                                        width: 168
                                        height: 40
                                        focusPolicy: Qt.StrongFocus
                                        Accessible.name: Lang.t(modelData.en, modelData.ar)
                                        background: Rectangle {
                                            radius: 10
                                            color: entry.hovered || entry.visualFocus ? Ink.indigoSoft : "transparent"
                                        }
                                        contentItem: Item {
                                            Symbol {
                                                id: tick
                                                anchors.left: parent.left
                                                anchors.leftMargin: 8
                                                anchors.verticalCenter: parent.verticalCenter
                                                name: "checkmark"
                                                size: 13
                                                bold: true
                                                color: Ink.indigo
                                                visible: root.model.forWhom === entry.modelData.value
                                            }
                                            Text {
                                                textFormat: Text.PlainText
                                                anchors.left: parent.left
                                                anchors.leftMargin: 32
                                                anchors.verticalCenter: parent.verticalCenter
                                                text: Lang.t(entry.modelData.en, entry.modelData.ar)
                                                font.pixelSize: 14
                                                color: Ink.ink
                                            }
                                        }
                                        onClicked: {
                                            audienceMenu.close()
                                            root.model.forWhom = modelData.value
                                            Haptics.selection()
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // Output types, edge to edge.
                ListView {
                    objectName: "typeChips"
                    x: -list.inset
                    width: list.width
                    height: 36
                    orientation: ListView.Horizontal
                    spacing: 8
                    leftMargin: list.inset
                    rightMargin: list.inset
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.types
                    delegate: LibChip {
                        required property var modelData
                        objectName: "type-" + (modelData.value || "all")
                        chipHeight: 36
                        symbol: modelData.icon
                        onColor: Ink.mint
                        title: Lang.t(modelData.en, modelData.ar)
                        on: root.model.type === modelData.value
                        onClicked: {
                            root.model.type = modelData.value
                            Haptics.selection()
                        }
                    }
                }

                // Categories, edge to edge.
                ListView {
                    objectName: "catChips"
                    x: -list.inset
                    width: list.width
                    height: 34
                    orientation: ListView.Horizontal
                    spacing: 6
                    leftMargin: list.inset
                    rightMargin: list.inset
                    boundsBehavior: Flickable.StopAtBounds
                    model: [{ name: "", shown: Lang.t("Every category", "كل الفئات"), count: -1 }].concat(root.model.cats)
                    delegate: LibChip {
                        required property var modelData
                        objectName: "cat-" + modelData.name
                        title: modelData.count < 0 ? modelData.shown
                                                   : modelData.shown + " · " + root.model.grouped(modelData.count)
                        on: root.model.cat === modelData.name
                        onClicked: {
                            root.model.cat = modelData.name
                            Haptics.selection()
                        }
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "found"
                    text: root.model.grouped(Math.round(root.shownMatches)) + Lang.t(" found", " نتيجة")
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: Ink.ink3
                    Accessible.name: root.model.grouped(root.model.matches) + Lang.t(" found", " نتيجة")
                }
            }
        }

        delegate: Item {
            id: rowItem
            required property int index
            required property var card
            required property string title
            required property string summary
            required property string catName
            required property string badge
            required property url picture
            width: list.width
            height: button.implicitHeight
            Component.onCompleted: root.model.rowShown(index)
            ListView.onReused: root.model.rowShown(index)

            PressButton {
                id: button
                objectName: "row"
                x: list.inset
                width: list.column
                focusPolicy: Qt.StrongFocus
                Accessible.name: rowItem.title
                contentItem: LibRow {
                    focused: button.visualFocus
                    title: rowItem.title
                    summary: rowItem.summary
                    catName: rowItem.catName
                    badge: rowItem.badge
                    picture: rowItem.picture
                }
                onClicked: root.openCard(rowItem.card)
            }
        }

        footer: Item {
            width: list.width
            height: 130 + (root.model.loading ? searching.implicitHeight + 12 : 0)
            Thinking {
                id: searching
                objectName: "searching"
                x: list.inset
                y: 12
                visible: root.model.loading
                text: Lang.t("Searching the library…", "يبحث في المكتبة…")
            }
        }
    }

    PromptSheet {
        id: sheet
        card: root.opened
        onUse: {
            const card = root.opened
            root.opened = null
            root.use(card)
        }
        onDismissed: root.opened = null
    }
}
