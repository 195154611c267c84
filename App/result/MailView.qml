import QtQuick
import Tamsor.Service
import Tamsor.Platform

// The mail composer: the message goes to the user's own mail app (through the desktop's
// e-mail portal, xdg-email, or a mailto: address), where it is finished and sent. Nothing
// stays on screen here: the view closes as soon as the message is handed over, and says so
// when no mail app could be reached.
QtObject {
    id: root
    property string subject
    // Plain text.
    property string body
    // A file to attach (empty for none).
    property url attachment
    // The composer is wanted; it is handed over once each time this turns true.
    property bool active: false
    // The view has done its part (the screen clears its flag).
    signal closed()
    // A short notice for the screen's toast.
    signal say(string text)

    property bool _waiting: false
    onActiveChanged: {
        if (!active)
            return
        _waiting = true
        Mail.compose(subject, body, attachment)
        // Closed after this change has settled, so the screen may clear its flag in turn.
        Qt.callLater(root.closed)
    }
    property Connections _mail: Connections {
        target: Mail
        function onHanded() { root._waiting = false }
        function onFailed() {
            if (!root._waiting)
                return
            root._waiting = false
            root.say(Lang.t("No mail app is set up on this computer.", "لا يوجد تطبيق بريد مُعدّ على هذا الحاسوب."))
        }
    }
}
