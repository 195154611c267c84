import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Pages

// The request form, shown while a page has no version and is not being made: the studio's input
// tiles, the request card (field, attachments, +, paste, dictation, go), "Make one for me" and the
// service's ideas for the studio. It never starts a page: `go` hands the request to the screen.
Column {
    id: root
    property var page
    property MakeForm form
    property color hue
    // The screen's request text.
    property string asking
    // Dictation: whether it can be used, and whether it listens.
    property bool canDictate: false
    // Why dictation is off, in the interface language.
    property string dictationWhy
    property bool listening: false

    signal askingEdited(string text)
    signal go(string text)
    signal attach()
    signal tile(string id)
    signal paste()
    signal dictate()

    // A request sent from here waits for the service: go and "Make one for me" are off meanwhile.
    property bool busy: false
    readonly property bool canGo: root.form.canGo(asking, form.photos.length > 0 || form.files.length > 0, form.readingFiles)
    readonly property var studio: page && page.studio ? page.studio : ({})
    readonly property var inputs: studio.inputs || []
    readonly property alias field: field

    component RoundButton: T.AbstractButton {
        id: round
        property string symbol
        property string label
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 34
        implicitHeight: 34
        Accessible.name: label
        background: Rectangle { radius: 17; color: Ink.paper }
        contentItem: Item {
            Symbol { anchors.centerIn: parent; name: round.symbol; size: 15; bold: true; color: Ink.ink2 }
        }
    }

    spacing: 14

    function focusField() { field.forceActiveFocus() }
    // The form's heading.
    readonly property Item heading: headingText

    Text {
        id: headingText
        textFormat: Text.PlainText
        topPadding: 10
        width: parent.width
        text: Lang.t("What should it be about?", "عن ماذا يكون؟")
        wrapMode: Text.Wrap
        font.pixelSize: 28
        font.weight: Font.Black
        color: Ink.ink
    }

    Flickable {
        objectName: "tiles"
        visible: root.inputs.length > 0
        width: parent.width
        height: 104
        contentWidth: Math.max(width, tileRow.implicitWidth)
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        clip: true
        Row {
            id: tileRow
            anchors.left: parent.left
            spacing: 10
            Repeater {
                model: root.form.tiles(root.studio.key || "", root.inputs)
                delegate: T.AbstractButton {
                    id: tileButton
                    required property var modelData
                    objectName: "tile-" + modelData.id
                    width: 140
                    height: 104
                    text: modelData.title
                    Accessible.name: text
                    onClicked: root.tile(modelData.id)
                    Press {}
                    background: Rectangle { radius: 18; color: Ink.card }
                    Column {
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Rectangle {
                            width: 40
                            height: 40
                            radius: 12
                            color: root.hue
                            Symbol { anchors.centerIn: parent; name: tileButton.modelData.icon; size: 20; bold: true; color: "white" }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            text: tileButton.text
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            font.weight: Font.Black
                            color: Ink.ink
                        }
                    }
                }
            }
        }
    }

    Card {
        width: parent.width
        radius: 24
        padding: 16
        Column {
            width: parent.width
            spacing: 12
            EditBox {
                id: field
                objectName: "askingField"
                width: parent.width
                height: Math.min(Math.max(contentHeight, 3 * 24), 12 * 24)
                text: root.asking
                placeholderText: Lang.t("A few words, or paste anything…", "بضع كلمات، أو الصق أي شيء…")
                font.pixelSize: 18
                font.weight: Font.Medium
                Accessible.name: placeholderText
                onTextChanged: if (text !== root.asking) root.askingEdited(text)
            }
            Thinking {
                visible: root.form.readingFiles
                text: Lang.t("Reading your files…", "يقرأ ملفاتك…")
            }
            AttachedRow {
                objectName: "attached"
                visible: root.form.photos.length > 0 || root.form.files.length > 0
                width: parent.width
                photos: root.form.photos
                files: root.form.files
                hue: root.hue
                onRemovePhoto: i => root.form.removePhoto(i)
                onRemoveFile: i => root.form.removeFile(i)
            }
            Item {
                width: parent.width
                height: 46
                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    HoverHandler { id: toolsHover }
                    ReasonTip { control: mic; hover: toolsHover; reason: root.dictationWhy }
                    RoundButton {
                        objectName: "plus"
                        symbol: "plus"
                        label: Lang.t("Add photos or files", "أضف صورًا أو ملفات")
                        onClicked: root.attach()
                    }
                    RoundButton {
                        objectName: "paste"
                        symbol: "doc.on.clipboard"
                        label: Lang.t("Paste", "لصق")
                        onClicked: root.paste()
                    }
                    T.AbstractButton {
                        id: mic
                        objectName: "mic"
                        // Shown disabled where speech input can't work.
                        enabled: root.canDictate
                        Accessible.description: enabled ? "" : root.dictationWhy
                        opacity: enabled ? 1 : 0.45
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: micRow.implicitWidth + 24
                        implicitHeight: 34
                        text: root.listening ? Lang.t("Listening", "أستمع") : Lang.t("Say it", "قلها")
                        Accessible.name: text
                        onClicked: root.dictate()
                        background: Rectangle { radius: 17; color: Ink.paper }
                        Row {
                            id: micRow
                            anchors.centerIn: parent
                            spacing: 5
                            Symbol { name: root.listening ? "stop.fill" : "mic.fill"; size: 13; color: root.listening ? Ink.red : Ink.ink2; anchors.verticalCenter: parent.verticalCenter }
                            Text { textFormat: Text.PlainText; text: mic.text; font.pixelSize: 13; font.weight: Font.DemiBold; color: root.listening ? Ink.red : Ink.ink2 }
                        }
                    }
                }
                T.AbstractButton {
                    id: goButton
                    objectName: "go"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 46
                    height: 46
                    enabled: root.canGo && !root.busy
                    Accessible.name: Lang.t("Make it", "اصنعه")
                    onClicked: root.go(root.asking)
                    background: Rectangle { radius: 23; color: goButton.enabled ? root.hue : Ink.ink3 }
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: Lang.arabic ? "arrow.left" : "arrow.right"; size: 18; bold: true; color: Ink.paper }
                    }
                }
            }
        }
    }

    T.AbstractButton {
        id: forMe
        objectName: "forMe"
        anchors.left: parent.left
        implicitWidth: forMeRow.implicitWidth + 32
        implicitHeight: 44
        enabled: !root.busy
        text: Lang.t("Make one for me", "اصنع واحدًا لي")
        Accessible.name: text
        onClicked: root.go(Lang.t("Make a useful one for me, from what you know about me", "اصنع واحدًا مفيدًا لي مما تعرفه عني"))
        Press {}
        background: Rectangle { radius: 22; color: Qt.rgba(root.hue.r, root.hue.g, root.hue.b, 0.12) }
        Row {
            id: forMeRow
            anchors.centerIn: parent
            spacing: 6
            Symbol { name: "sparkles"; size: 15; bold: true; color: root.hue; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: forMe.text; font.pixelSize: 15; font.bold: true; color: root.hue }
        }
    }

    Column {
        objectName: "ideas"
        visible: root.form.ideas.length > 0
        width: parent.width
        spacing: 8
        Text {
            textFormat: Text.PlainText
            objectName: "ideasTitle"
            // As wide as the rows, so it stands at their reading edge.
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: Lang.t("Ideas for you", "أفكار لك")
            font.pixelSize: 12
            font.bold: true
            color: Ink.ink3
        }
        Repeater {
            model: root.form.ideas
            delegate: T.AbstractButton {
                id: idea
                required property string modelData
                required property int index
                objectName: "idea" + index
                width: parent.width
                implicitHeight: ideaText.implicitHeight + 24
                Accessible.name: modelData
                onClicked: {
                    root.askingEdited(modelData)
                    root.focusField()
                }
                background: Rectangle { radius: 16; color: Ink.card }
                Symbol { id: bulb; x: idea.mirrored ? idea.width - 12 - width : 12; y: 12; name: "lightbulb.fill"; size: 15; color: root.hue }
                Text {
                    id: ideaText
                    x: idea.mirrored ? 12 : 12 + bulb.width + 10
                    y: 12
                    width: idea.width - 24 - bulb.width - 10
                    text: idea.modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    font.weight: Font.Medium
                    color: Ink.ink
                }
            }
        }
    }
}
