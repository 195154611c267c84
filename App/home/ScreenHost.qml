import QtQuick

// A screen of the home stack built from its own file while it is wanted. The file, the module
// it imports and every type it uses are loaded when the screen is first shown, not with the
// home screen. `initial` gives the screen its first property values, set before its own
// bindings run; while not wanted the screen does not exist.
Loader {
    id: host
    // The file beside this one that declares the screen.
    property string file
    // The properties the screen starts with (the home state at least).
    property var initial: ({})
    // The screen should exist.
    property bool wanted: false

    function load() {
        if (wanted)
            setSource(Qt.resolvedUrl(file), initial)
        else
            source = ""
    }
    onWantedChanged: load()
    Component.onCompleted: load()
}
