import QtQuick
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// The small "Paste" button beside a text field: hands the clipboard's text, trimmed of blanks
// and line breaks, to `put`. An empty clipboard, blanks only or a picture without text do nothing.
T.AbstractButton {
    id: root
    // Puts the pasted text into the owner's field.
    signal put(string text)

    function paste() {
        const text = Pasteboard.text().trim()
        if (text.length === 0)
            return
        root.put(text)
        Haptics.selection()
    }

    implicitWidth: 34
    implicitHeight: 32
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: Lang.t("Paste", "لصق")
    onClicked: paste()

    background: Rectangle {
        radius: height / 2
        color: Ink.indigoSoft
        border.width: root.visualFocus ? 2 : 0
        border.color: Ink.indigo
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "doc.on.clipboard"
            size: 14
            bold: true
            color: Ink.indigo
        }
    }
    Press {}
}
