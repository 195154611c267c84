import QtQuick
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Result
import Tamsor.Shell

// Sharing a made file, a web address or a text. Linux desktops have no system share sheet,
// so this is a menu of what the desktop can do: copy, save as a file, open with the default
// application, and e-mail through the user's mail app.
Item {
    id: root
    // What to share: a file or web address, or else a text.
    property url url
    property string text
    // The subject when it is mailed.
    property string subject
    // Saving a text: the title its file is named after (the subject unless given), and the
    // file's extension.
    property string fileTitle: subject
    property string textSuffix: ".txt"
    // The button the menu opens at, when this view is not laid over it.
    property Item at: null
    // A short notice for the screen's toast.
    signal say(string text)

    readonly property bool isFile: url.toString().startsWith("file:")
    readonly property bool isPicture: isFile && Share.isPicture(url)
    readonly property bool hasUrl: url.toString() !== ""
    readonly property alias menu: actions
    // The save dialog (the desktop's or the app's).
    readonly property alias saveChooser: saveChooser

    function open() { actions.open() }

    readonly property var entries: {
        const list = []
        if (hasUrl && isFile) {
            list.push({ key: "copy", symbol: "doc.on.doc", text: Lang.t("Copy", "انسخ") })
            list.push({ key: "save", symbol: "folder", text: Lang.t("Save as a file…", "احفظه في ملف…") })
            list.push({ key: "open", symbol: "arrow.up.forward.app", text: Lang.t("Open with its app", "افتحه بتطبيقه") })
        } else if (hasUrl) {
            list.push({ key: "copy", symbol: "link", text: Lang.t("Copy the link", "انسخ الرابط") })
            list.push({ key: "open", symbol: "globe", text: Lang.t("Open in your browser", "افتح في متصفحك") })
        } else {
            list.push({ key: "copy", symbol: "doc.on.doc", text: Lang.t("Copy", "انسخ") })
            list.push({ key: "save", symbol: "folder", text: Lang.t("Save as a file…", "احفظه في ملف…") })
        }
        if (Mail.available)
            list.push({ key: "mail", symbol: "envelope", text: Lang.t("Email it", "أرسله بالبريد") })
        return list
    }

    // Carries out one entry; "save" asks where first (see saveTo).
    function act(key) {
        if (key === "copy") {
            let ok
            if (!hasUrl) {
                Pasteboard.setText(text)
                ok = true
            } else {
                ok = isPicture ? Share.copyPictureOf(url) : Share.copyAddress(url)
            }
            root.say(ok ? Lang.t("Copied", "نُسخ") : Lang.t("Couldn't copy it.", "تعذّر النسخ."))
        } else if (key === "save") {
            if (saveChooser.shown)
                return
            // What is saved is taken now: the owner may let go of its file or text while the
            // dialog is up.
            d.file = hasUrl ? url : ""
            d.text = text
            saveChooser.currentFolder = Share.saveFolderFor(d.file)
            saveChooser.name = hasUrl ? Share.nameFor(url)
                                      : Share.nameForText(fileTitle, textSuffix, Lang.t("Answer", "إجابة"))
            saveChooser.open()
        } else if (key === "open") {
            d.opening = url
            d.ticket = Share.openExternally(url)
        } else if (key === "mail") {
            mail.active = false
            mail.active = true
        }
    }
    // Writes what was taken at "save" to the place chosen (the user already agreed to replace
    // a file there) and says how it went. Where another folder or name would do, the dialog
    // comes back at once, saying why.
    function saveTo(destination) {
        const outcome = d.file.toString() !== "" ? Share.saveCopy(d.file, destination) : Share.saveText(d.text, destination)
        const sentence = ResultActions.saved(outcome)
        if (outcome === Share.NotAllowed || outcome === Share.NoFolder || outcome === Share.NameTooLong)
            saveChooser.askAgain(destination, sentence)
        root.say(sentence)
    }

    QtObject {
        id: d
        property url file
        property string text
        property url opening
        property int ticket: 0
    }
    Connections {
        target: Share
        function onOpened(ticket, outcome) {
            if (ticket !== d.ticket)
                return
            d.ticket = 0
            if (outcome !== Share.Handed)
                root.say(outcome === Share.NoApp ? ResultActions.notOpened(d.opening)
                                                 : Lang.t("Couldn't open it.", "تعذّر فتحه."))
        }
    }

    ActionMenu {
        id: actions
        objectName: "actions"
        anchors.fill: parent
        at: root.at
        entries: root.entries
        onChosen: key => root.act(key)
    }

    FileChoice {
        id: saveChooser
        objectName: "saveChooser"
        save: true
        title: Lang.t("Save as a file", "احفظه في ملف")
        acceptLabel: Lang.t("Save", "احفظ")
        onChosen: files => root.saveTo(files[0])
    }

    MailView {
        id: mail
        subject: root.subject
        body: root.hasUrl && !root.isFile ? root.url.toString() : root.text
        attachment: root.isFile ? root.url : ""
        onClosed: active = false
        onSay: text => root.say(text)
    }
}
