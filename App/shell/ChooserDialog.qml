import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// The app's own file dialog, for desktops without a file-chooser portal: a card over the
// dimmed window with the folder's path, the usual places, the folder's content and, to save,
// a name field. Saving writes what was typed (Return included) and asks before replacing a
// file; opening takes one file or, when `multiple`, several (Ctrl+click, Shift+click, Ctrl+A).
// Drawn with the kit's colours in light and dark, mirrored in Arabic.
T.Popup {
    id: root
    // Saving (a name field) or opening.
    property bool save: false
    property string title
    property string acceptLabel: save ? Lang.t("Save", "احفظ") : Lang.t("Open", "افتح")
    // Where it opens.
    property url folder
    // Saving: the name proposed.
    property string name
    // Opening: several files may be taken.
    property bool multiple: false
    // Opening: [{name, patterns}], the first in force; empty lists every file.
    property var filters: []
    property int filterIndex: 0

    // The rows chosen (opening), and where a Shift+click range starts.
    property var selection: []
    property int anchorRow: -1
    // A file the typed name would replace, while the question is up.
    property url replacing: ""
    // Why the typed name can't be saved, shown under the field.
    property string problem: ""

    readonly property alias list: files
    readonly property alias model: folderList
    readonly property alias nameField: nameField
    readonly property bool asking: replacing.toString() !== ""

    // The files chosen (addresses), once.
    signal accepted(var files)
    // Closed without a choice.
    signal rejected()

    property bool _answered: false

    function show() {
        _answered = false
        // Shown again in the same folder: read anew, files may have come or gone since.
        if (folderList.folder.toString() === root.folder.toString())
            folderList.reload()
        else
            folderList.folder = root.folder
        problem = ""
        replacing = ""
        selection = []
        anchorRow = -1
        filterIndex = 0
        nameField.text = root.name
        open()
    }
    function finish(urls) {
        if (_answered)
            return
        _answered = true
        close()
        accepted(urls)
    }
    function goTo(url) {
        if (url.toString() === "")
            return
        folderList.folder = url
        selection = []
        anchorRow = -1
        files.currentIndex = -1
    }
    // Saving: the typed name, never the entry that happens to be selected.
    function saveTyped() {
        const typed = nameField.text.trim()
        if (typed === "") {
            problem = Lang.t("Type a name for the file.", "اكتب اسمًا للملف.")
            return
        }
        if (typed.indexOf("/") >= 0) {
            problem = Lang.t("A name can't contain “/”.", "لا يمكن أن يحوي الاسم «/».")
            return
        }
        const url = folderList.fileNamed(typed)
        if (url.toString() === "") {
            problem = Lang.t("That name can't be used. Try another.", "لا يمكن استخدام هذا الاسم. جرّب غيره.")
            return
        }
        const kind = folderList.kindOf(url)
        if (kind === 2) {
            // A folder's name: go into it, as the path bar would.
            nameField.text = root.name
            goTo(url)
            return
        }
        problem = ""
        if (kind === 1)
            replacing = url
        else
            finish([url])
    }
    function replace() {
        const url = replacing
        replacing = ""
        finish([url])
    }
    function keep() {
        replacing = ""
        nameField.forceActiveFocus()
    }
    // Opening: the chosen files; a single chosen folder is entered instead.
    function openChosen() {
        const rows = selection.slice().sort((a, b) => a - b)
        if (rows.length === 1 && folderList.isFolderAt(rows[0])) {
            goTo(folderList.urlAt(rows[0]))
            return
        }
        const urls = rows.filter(r => !folderList.isFolderAt(r)).map(r => folderList.urlAt(r))
        if (urls.length > 0)
            finish(root.multiple ? urls : urls.slice(0, 1))
    }
    function accept() {
        if (root.save)
            saveTyped()
        else
            openChosen()
    }
    // A click on a row, with the keys held.
    function pick(row, modifiers) {
        files.currentIndex = row
        const isFolder = folderList.isFolderAt(row)
        if (root.multiple && !isFolder && (modifiers & Qt.ShiftModifier) && anchorRow >= 0) {
            const from = Math.min(anchorRow, row), to = Math.max(anchorRow, row)
            const rows = []
            for (let r = from; r <= to; ++r)
                if (!folderList.isFolderAt(r))
                    rows.push(r)
            selection = rows
            return
        }
        if (root.multiple && !isFolder && (modifiers & Qt.ControlModifier)) {
            const at = selection.indexOf(row)
            const rows = selection.filter(r => !folderList.isFolderAt(r))
            if (at >= 0)
                rows.splice(rows.indexOf(row), 1)
            else
                rows.push(row)
            selection = rows
            anchorRow = row
            return
        }
        selection = [row]
        anchorRow = row
        // Saving: a file clicked lends its name to the field (it is still only typed text).
        if (root.save && !isFolder)
            nameField.text = folderList.nameAt(row)
    }
    function activate(row) {
        if (folderList.isFolderAt(row)) {
            goTo(folderList.urlAt(row))
        } else if (root.save) {
            nameField.text = folderList.nameAt(row)
            saveTyped()
        } else {
            selection = [row]
            openChosen()
        }
    }
    function selectAll() {
        if (!root.multiple)
            return
        const rows = []
        for (let r = 0; r < folderList.rowCount(); ++r)
            if (!folderList.isFolderAt(r))
                rows.push(r)
        selection = rows
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(760, (parent ? parent.width : 760) - 32)
    height: Math.min(560, (parent ? parent.height : 560) - 32)
    padding: 18
    modal: true
    focus: true
    closePolicy: root.asking ? T.Popup.NoAutoClose : T.Popup.CloseOnEscape
    onOpened: {
        if (root.save) {
            nameField.forceActiveFocus()
            // The name without its extension is selected, ready to be typed over.
            const dot = nameField.text.lastIndexOf(".")
            nameField.select(0, dot > 0 ? dot : nameField.text.length)
        } else {
            files.forceActiveFocus()
        }
    }
    onClosed: {
        if (!_answered) {
            _answered = true
            rejected()
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, Ink.dark ? 0.45 : 0.25)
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
            border.color: Ink.rule
        }
    }

    FolderList {
        id: folderList
        patterns: {
            const f = root.filters[root.filterIndex]
            return f && f.patterns.indexOf("*") < 0 ? f.patterns : []
        }
        onFolderChanged: { root.selection = []; root.anchorRow = -1 }
    }

    contentItem: Item {
        LayoutMirroring.enabled: Lang.arabic
        LayoutMirroring.childrenInherit: true

        Shortcut {
            sequences: [StandardKey.Close]
            enabled: root.opened
            onActivated: root.close()
        }

        Column {
            id: column
            anchors.fill: parent
            spacing: 12
            // Behind "Replace it?" nothing takes a click or a key (nor a place in the Tab order).
            enabled: !root.asking

            Text {
                objectName: "chooserTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: root.title
                elide: Text.ElideRight
                font.pixelSize: 17
                font.weight: Font.Black
                color: Ink.ink
            }

            // The path: up one folder, then each folder from the top, the last one in force.
            Row {
                id: pathBar
                objectName: "pathBar"
                width: parent.width
                height: 34
                spacing: 6
                ChooserButton {
                    id: upButton
                    objectName: "upFolder"
                    symbol: Lang.arabic ? "arrow.right" : "arrow.left"
                    enabled: folderList.parentFolder.toString() !== ""
                    Accessible.name: Lang.t("Up one folder", "مجلد للأعلى")
                    onClicked: root.goTo(folderList.parentFolder)
                }
                ListView {
                    id: crumbs
                    width: pathBar.width - upButton.width - pathBar.spacing
                    height: parent.height
                    orientation: ListView.Horizontal
                    clip: true
                    spacing: 2
                    boundsBehavior: Flickable.StopAtBounds
                    model: folderList.crumbs
                    onCountChanged: positionViewAtEnd()
                    delegate: Row {
                        required property var modelData
                        required property int index
                        height: crumbs.height
                        spacing: 2
                        Symbol {
                            visible: index > 0
                            anchors.verticalCenter: parent.verticalCenter
                            name: Lang.arabic ? "chevron.left" : "chevron.right"
                            size: 11
                            color: Ink.ink3
                        }
                        ChooserButton {
                            objectName: "crumb:" + modelData.name
                            text: modelData.name
                            current: index === crumbs.count - 1
                            onClicked: root.goTo(modelData.url)
                        }
                    }
                }
            }

            Row {
                id: body
                width: parent.width
                height: column.height - y - footer.height - column.spacing
                spacing: 12

                // The usual places.
                Column {
                    id: places
                    width: Math.min(170, body.width * 0.28)
                    spacing: 2
                    Repeater {
                        model: folderList.places()
                        ChooserButton {
                            required property var modelData
                            objectName: "place:" + modelData.symbol
                            width: places.width
                            symbol: modelData.symbol
                            text: modelData.name
                            current: folderList.folder.toString() === modelData.url.toString()
                            alignStart: true
                            onClicked: root.goTo(modelData.url)
                        }
                    }
                }

                Rectangle {
                    width: body.width - places.width - body.spacing
                    height: body.height
                    radius: 14
                    color: Ink.card
                    border.color: Ink.rule
                    clip: true

                    ListView {
                        id: files
                        objectName: "chooserList"
                        anchors.fill: parent
                        anchors.margins: 4
                        model: folderList
                        currentIndex: -1
                        boundsBehavior: Flickable.StopAtBounds
                        keyNavigationEnabled: false
                        activeFocusOnTab: true
                        highlightMoveDuration: 0
                        Keys.onPressed: event => {
                            const shift = event.modifiers & Qt.ShiftModifier
                            if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                                const next = Math.max(0, Math.min(count - 1, currentIndex + (event.key === Qt.Key_Down ? 1 : -1)))
                                root.pick(next, shift ? Qt.ShiftModifier : Qt.NoModifier)
                                event.accepted = true
                            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                if (root.save && currentIndex >= 0 && folderList.isFolderAt(currentIndex))
                                    root.goTo(folderList.urlAt(currentIndex))
                                else
                                    root.accept()
                                event.accepted = true
                            } else if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                                root.selectAll()
                                event.accepted = true
                            } else if (event.key === Qt.Key_Backspace
                                       || (event.key === Qt.Key_Up && (event.modifiers & Qt.AltModifier))) {
                                root.goTo(folderList.parentFolder)
                                event.accepted = true
                            }
                        }
                        delegate: Rectangle {
                            id: row
                            required property int index
                            required property string name
                            required property bool isFolder
                            required property string size
                            required property string modified
                            readonly property bool chosen: root.selection.indexOf(index) >= 0
                            objectName: "entry:" + name
                            width: files.width
                            height: 38
                            radius: 10
                            color: chosen ? Ink.indigoSoft : hover.hovered ? (Ink.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(0, 0, 0, 0.03)) : "transparent"
                            HoverHandler { id: hover }
                            Symbol {
                                id: icon
                                anchors.left: parent.left
                                anchors.leftMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                name: row.isFolder ? "folder" : "doc"
                                size: 16
                                color: row.isFolder ? Ink.indigo : Ink.ink2
                            }
                            Text {
                                anchors.left: icon.right
                                anchors.leftMargin: 10
                                anchors.right: sizeText.left
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: row.name
                                // Set, so that it mirrors: next to the icon in either direction.
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideMiddle
                                font.pixelSize: 14
                                font.weight: row.chosen ? Font.DemiBold : Font.Normal
                                color: Ink.ink
                            }
                            Text {
                                id: sizeText
                                objectName: "size"
                                anchors.right: dateText.left
                                anchors.rightMargin: 14
                                anchors.verticalCenter: parent.verticalCenter
                                width: 74
                                horizontalAlignment: Text.AlignRight
                                textFormat: Text.PlainText
                                text: row.size
                                font.pixelSize: 12
                                color: Ink.ink3
                            }
                            Text {
                                id: dateText
                                anchors.right: parent.right
                                anchors.rightMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(130, files.width * 0.22)
                                horizontalAlignment: Text.AlignRight
                                textFormat: Text.PlainText
                                text: row.modified
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: Ink.ink3
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: mouse => {
                                    files.forceActiveFocus()
                                    root.pick(row.index, mouse.modifiers)
                                }
                                onDoubleClicked: root.activate(row.index)
                            }
                        }
                    }
                    Text {
                        objectName: "emptyFolder"
                        visible: !folderList.loading && files.count === 0
                        anchors.centerIn: parent
                        width: parent.width - 40
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: folderList.unreadable ? Lang.t("This folder can't be read.", "تعذّرت قراءة هذا المجلد.")
                                                    : Lang.t("Nothing here", "لا شيء هنا")
                        font.pixelSize: 14
                        color: Ink.ink3
                    }
                }
            }

            // Saving: the name and why it can't be used; opening: the filter. Then the buttons.
            Column {
                id: footer
                width: parent.width
                spacing: 6
                Row {
                    width: parent.width
                    height: 40
                    spacing: 8
                    T.TextField {
                        id: nameField
                        objectName: "nameField"
                        visible: root.save
                        width: parent.width - cancel.width - acceptButton.width - parent.spacing * 2
                        height: 40
                        leftPadding: 14
                        rightPadding: 14
                        verticalAlignment: TextInput.AlignVCenter
                        selectByMouse: true
                        font.pixelSize: 15
                        color: Ink.ink
                        selectionColor: Ink.indigo
                        selectedTextColor: Ink.paper
                        placeholderText: Lang.t("Name", "الاسم")
                        placeholderTextColor: Ink.ink3
                        horizontalAlignment: Text.AlignLeft
                        Accessible.name: Lang.t("Name", "الاسم")
                        background: Rectangle {
                            radius: 12
                            color: Ink.card
                            border.color: nameField.activeFocus ? Ink.indigo : Ink.rule
                            border.width: nameField.activeFocus ? 2 : 1
                        }
                        onTextEdited: root.problem = ""
                        Keys.onReturnPressed: event => { root.saveTyped(); event.accepted = true }
                        Keys.onEnterPressed: event => { root.saveTyped(); event.accepted = true }
                    }
                    ChooserFilter {
                        id: filterBox
                        objectName: "filterBox"
                        visible: !root.save && root.filters.length > 0
                        width: visible ? parent.width - cancel.width - acceptButton.width - parent.spacing * 2 : 0
                        filters: root.filters
                        chosen: root.filterIndex
                        onPicked: index => root.filterIndex = index
                    }
                    Item {
                        visible: !root.save && root.filters.length === 0
                        width: visible ? parent.width - cancel.width - acceptButton.width - parent.spacing * 2 : 0
                        height: 1
                    }
                    ChooserButton {
                        id: cancel
                        objectName: "chooserCancel"
                        height: 40
                        text: Lang.t("Cancel", "إلغاء")
                        onClicked: root.close()
                    }
                    ChooserButton {
                        id: acceptButton
                        objectName: "chooserAccept"
                        height: 40
                        primary: true
                        text: root.acceptLabel
                        enabled: root.save ? nameField.text.trim() !== "" : root.selection.length > 0
                        onClicked: root.accept()
                    }
                }
                Text {
                    objectName: "problem"
                    visible: text !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: root.problem
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Ink.red
                }
            }
        }

        // "Replace it?": over the whole dialog while it is asked, hiding it, and a layer of its
        // own: Escape and Ctrl+W cancel, Tab goes round its two buttons. Cancel has the focus,
        // with its ring, so Return replaces nothing.
        Rectangle {
            objectName: "replaceQuestion"
            // The whole card but its hairline edge, corners included.
            anchors.fill: parent
            anchors.margins: 1 - root.padding
            visible: root.asking
            color: Ink.paper
            radius: 21
            Keyboard.closes: true
            Keyboard.onClose: root.keep()
            onVisibleChanged: if (visible) keepButton.forceActiveFocus(Qt.TabFocusReason)
            MouseArea { anchors.fill: parent }
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 40, 420)
                spacing: 14
                Text {
                    objectName: "replaceText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: {
                        const file = decodeURIComponent(root.replacing.toString().split("/").pop())
                        return Lang.t("“" + file + "” is already there. Replace it?",
                                      "«" + file + "» موجود من قبل. أتريد استبداله؟")
                    }
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: Ink.ink
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: Lang.t("What it holds now will be lost.", "سيضيع ما فيه الآن.")
                    font.pixelSize: 14
                    color: Ink.ink2
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 10
                    ChooserButton {
                        id: keepButton
                        objectName: "keepFile"
                        height: 40
                        text: Lang.t("Cancel", "إلغاء")
                        onClicked: root.keep()
                    }
                    ChooserButton {
                        objectName: "replaceFile"
                        height: 40
                        primary: true
                        destructive: true
                        text: Lang.t("Replace", "استبدل")
                        onClicked: root.replace()
                    }
                }
            }
        }
    }
}
