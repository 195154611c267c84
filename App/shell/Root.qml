import QtQuick
import Tamsor.Service
import Tamsor.Shell

// The root of the window: the sign-in screen while signed out, the home screen while signed
// in, cross-fading over 0.35 s when that changes. The whole tree under it is built anew when
// the language changes, so every text is chosen again and every screen starts afresh; the
// start-up and foreground work (RootTasks) stays, and so does the sheet the home screen had
// open (its `keepAcrossRebuild()` / `takeAcrossRebuild(kept)`).
Item {
    id: root

    // The screen shown while signed in; empty for the home screen, whose module (not linked
    // into the shell) is loaded when it is first shown.
    property url home
    // The work done besides showing a screen.
    readonly property RootTasks tasks: RootTasks {}
    // The current build of the tree (a new object after each language change).
    readonly property Item tree: stack.item

    LayoutMirroring.enabled: Store.lang === "ar"
    LayoutMirroring.childrenInherit: true

    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }

    Loader {
        id: stack
        anchors.fill: parent
        sourceComponent: screens
    }

    // The home screen of the current build, once it is loaded.
    function homeScreen() {
        return stack.item && stack.item.home ? stack.item.home.item : null
    }
    Connections {
        target: Store
        function onLangChanged() {
            // What the home screen keeps open across the rebuild (the menu where the language
            // was switched) is handed to the new one.
            const before = root.homeScreen()
            const kept = before && typeof before.keepAcrossRebuild === "function" ? before.keepAcrossRebuild() : null
            root.tasks.applyLanguage()
            stack.active = false
            stack.active = true
            const after = root.homeScreen()
            if (kept && after && typeof after.takeAcrossRebuild === "function")
                after.takeAcrossRebuild(kept)
        }
    }

    // Each of the two screens fades in and out; only what is visible or fading stays built.
    // A screen called back while it is still fading out is built afresh, as it would be once
    // gone: a refusal just after signing in shows an empty sign-in screen, not the used one.
    component Layer: Loader {
        id: layer
        property bool shown
        readonly property bool wanted: shown || opacity > 0
        anchors.fill: parent
        opacity: shown ? 1 : 0
        active: wanted
        visible: opacity > 0
        onShownChanged: {
            if (shown && item) {
                active = false
                active = Qt.binding(() => layer.wanted)
            }
        }
        Behavior on opacity {
            NumberAnimation {
                duration: 350
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Motion.easeInOut
            }
        }
    }

    Component {
        id: screens
        Item {
            property alias signIn: signInLayer
            property alias home: homeLayer
            Layer {
                id: signInLayer
                objectName: "signInLayer"
                shown: !Store.signedIn
                source: Qt.resolvedUrl("SignIn.qml")
            }
            Layer {
                id: homeLayer
                objectName: "homeLayer"
                shown: Store.signedIn
                source: !active ? "" : root.home.toString() !== "" ? root.home
                                                                    : Modules.file("Tamsor.Home", "HomeScreen.qml")
            }
        }
    }
}
