import QtQuick
import Tamsor.Shell

// A presentation over the whole window (onboarding, the voice conversation): it rises a
// little and fades in, and nothing under it takes the pointer. Its view is built only while
// it is shown or fading away, and has the keyboard while shown (its own Escape closes it);
// when it goes, `leaving` tells the home screen to give the keyboard to what is under it.
FocusScope {
    id: cover
    // The cover is presented.
    property bool shown: false
    // What it shows.
    property alias sourceComponent: view.sourceComponent
    // The view, once built.
    readonly property alias item: view.item
    // The cover went: the keyboard is no longer its.
    signal leaving()

    // Shown from its first frame on (at opacity 0), so what takes the keyboard is never hidden.
    visible: shown || opacity > 0
    opacity: shown ? 1 : 0
    transform: Translate {
        y: cover.shown ? 0 : cover.height * 0.06
        Behavior on y {
            Spring {
                response: 0.4
            }
        }
    }
    Behavior on opacity {
        Spring {
            response: 0.4
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }
    Loader {
        id: view
        anchors.fill: parent
        active: cover.shown || cover.opacity > 0
        onLoaded: cover.takeKeys()
    }

    // The keyboard goes to the view itself, through the loaders that build it.
    function takeKeys() {
        if (!shown)
            return
        let target = view.item
        while (target instanceof Loader && target.item)
            target = target.item
        if (target)
            target.forceActiveFocus()
    }
    onShownChanged: shown ? takeKeys() : leaving()
}
