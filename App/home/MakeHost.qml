import QtQuick
import Tamsor.Home
import Tamsor.Pages

// The make screen of the home stack (built by ScreenHost, one per page object).
MakeScreen {
    required property Home home
    objectName: "MakeScreen"
    onBack: home.makeBack()
    onOpen: (key, words) => home.makeOpen(key, words)
    onMakeMedia: (kind, words) => home.makeMakeMedia(kind, words)
    onSay: message => home.makeSay(message)
    onAttachTo: (text, photos, files) => home.makeAttachTo(text, photos, files)
}
