import QtQuick
import Tamsor.Home
import Tamsor.Inputs

// The voice conversation over the home screen (built by its cover when first shown).
Talk {
    required property Home home
    objectName: "Talk"
    onRun: text => home.talkRun(text)
    onDismiss: home.talking = false
}
