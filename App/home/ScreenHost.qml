import QtQuick
import Tamsor.Shell

// A screen of the home stack built from its own file while it is wanted. The file, the module
// it imports and every type it uses are loaded when the screen is first shown, not with the
// home screen. `initial` gives the screen its first property values, set before its own
// bindings run; while not wanted the screen does not exist, and what it held is given back.
Loader {
    id: host
    // The file beside this one that declares the screen.
    property string file
    // The properties the screen starts with (the home state at least).
    property var initial: ({})
    // The screen should exist.
    property bool wanted: false

    function load() {
        if (wanted) {
            setSource(Qt.resolvedUrl(file), initial)
            return
        }
        const held = item !== null
        source = ""
        // What the screen held goes back to the system (a long answer leaves much).
        if (held)
            GiveBack.afterScreen(host.Window.window)
    }
    onWantedChanged: load()
    Component.onCompleted: load()
}
