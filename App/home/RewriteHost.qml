import QtQuick
import Tamsor.Home
import Tamsor.Studio

// The rewrite tab of the home screen (built by ScreenHost).
RewriteScreen {
    required property Home home
    objectName: "RewriteScreen"
    onRunHere: (prompt, kind, model) => home.rewriteRunHere(prompt, kind, model)
    onSay: message => home.rewriteSay(message)
}
