import QtQuick
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Platform
import Tamsor.Result

// Under a made file: "Save" (into the Pictures folder) and "Copy" for a picture held in a
// local file, and always "Share". Each says how it went through `say`: a save or copy that
// failed is reported as one.
Row {
    id: root
    // The media kind and the made file or web address.
    property string kind
    property url url
    signal say(string text)

    readonly property bool picture: ResultActions.picture(kind, url)
    readonly property alias share: shareView

    function save() {
        if (Share.saveToPictures(root.url)) {
            Haptics.success()
            root.say(Lang.t("Saved to Photos", "حُفظت في الصور"))
        } else {
            Haptics.failure()
            root.say(Lang.t("Couldn't save to Photos.", "تعذّر الحفظ في الصور."))
        }
    }
    function copy() {
        if (Share.copyPictureOf(root.url)) {
            Haptics.success()
            root.say(Lang.t("Copied", "نُسخت"))
        } else {
            Haptics.failure()
            root.say(Lang.t("Couldn't copy the picture.", "تعذّر نسخ الصورة."))
        }
    }

    spacing: 10
    readonly property int count: picture ? 3 : 1
    readonly property real each: (width - spacing * (count - 1)) / count

    Repeater {
        model: root.picture ? [
            { key: "save", symbol: "arrow.down.to.line", en: "Save", ar: "احفظ", primary: true },
            { key: "copy", symbol: "doc.on.doc", en: "Copy", ar: "انسخ", primary: false },
            { key: "share", symbol: "square.and.arrow.up", en: "Share", ar: "شارك", primary: false }
        ] : [
            { key: "share", symbol: "square.and.arrow.up", en: "Share", ar: "شارك", primary: false }
        ]
        PressButton {
            required property var modelData
            objectName: "save:" + modelData.key
            width: root.each
            height: 46
            Accessible.name: label.text
            background: Rectangle {
                radius: height / 2
                color: modelData.primary ? Ink.indigo : Ink.card
            }
            contentItem: Item {
                TintedIcon {
                    id: label
                    anchors.centerIn: parent
                    symbol: modelData.symbol
                    color: modelData.primary ? Ink.paper : Ink.ink
                    text: Lang.t(modelData.en, modelData.ar)
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    textColor: modelData.primary ? Ink.paper : Ink.ink
                }
            }
            onClicked: {
                if (modelData.key === "save")
                    root.save()
                else if (modelData.key === "copy")
                    root.copy()
                else
                    shareView.open()
            }
        }
    }

    ActivityView {
        id: shareView
        width: 1
        height: 1
        url: root.url
        onSay: text => root.say(text)
    }
}
