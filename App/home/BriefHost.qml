import QtQuick
import Tamsor.Builder
import Tamsor.Home

// The brief screen of the home stack (built by ScreenHost).
BriefScreen {
    required property Home home
    objectName: "BriefScreen"
    brief: home.brief
    onBack: home.briefBack()
    onDone: skip => home.briefDone(skip)
    onSay: message => home.briefSay(message)
}
