import QtQuick
import Tamsor.Home
import Tamsor.Studio

// The studio screen of the home stack (built by ScreenHost).
StudioScreen {
    required property Home home
    objectName: "StudioScreen"
    studio: home.studio
    onBack: home.studioBack()
    onRun: (brief, prompt, model) => home.studioRun(brief, prompt, model)
    onSay: message => home.studioSay(message)
}
