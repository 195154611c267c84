import QtQuick
import Tamsor.Builder
import Tamsor.Home

// The build screen of the home stack (built by ScreenHost, one per build session).
BuildScreen {
    required property Home home
    objectName: "BuildScreen"
    first: home.buildFirst
    firstFiles: home.buildFiles
    onBack: home.buildBack()
    onSay: message => home.buildSay(message)
}
