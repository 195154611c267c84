import QtQuick
import QtQuick.Window
import Tamsor.Shell

// A presentation over the whole window (onboarding, the voice conversation): it rises a
// little and fades in, and nothing under it takes the pointer. Its view is built only while
// it is shown or fading away, and has the keyboard while shown (its own Escape closes it).
FocusScope {
    id: cover
    // The cover is presented.
    property bool shown: false
    // What it shows.
    property alias sourceComponent: view.sourceComponent
    // The view, once built.
    readonly property alias item: view.item

    visible: opacity > 0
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

    // The keyboard goes to the view itself, through the loaders that build it, and back to
    // where it was when the cover goes.
    property Item keysBefore: null
    function takeKeys() {
        if (!shown) {
            if (keysBefore && keysBefore.visible)
                keysBefore.forceActiveFocus()
            keysBefore = null
            return
        }
        if (!keysBefore && Window.activeFocusItem && !contains(Window.activeFocusItem))
            keysBefore = Window.activeFocusItem
        let target = view.item
        while (target instanceof Loader && target.item)
            target = target.item
        if (target)
            target.forceActiveFocus()
    }
    onShownChanged: takeKeys()
    function contains(item) {
        for (let at = item; at; at = at.parent)
            if (at === cover)
                return true
        return false
    }
}
