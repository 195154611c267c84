import QtQuick

// A sentence for a screen reader, heard once wherever the user is: each say() shows it as a
// notification, which a reader speaks as it appears. Draws nothing.
Item {
    id: notice
    // The sentence said last.
    property string text

    function say(sentence) {
        // Shown anew, so the reader hears it even when it is the sentence said before.
        notice.visible = false
        notice.text = sentence
        notice.visible = true
    }

    width: 1
    height: 1
    visible: false
    Accessible.role: Accessible.Notification
    Accessible.name: text
}
