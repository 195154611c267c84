import QtQuick
import Tamsor.Shell

// One layer of the home screen's screen stack. A pushed screen moves in from the trailing
// edge (the left one in a right-to-left layout) and fades; the tabs only fade. Both follow
// the spring of every screen change. Its content is built while it is shown or fading away.
// A focus scope: the home screen gives the keyboard to the layer shown, which hands it on to
// the control that had it when the layer was last shown.
FocusScope {
    id: layer
    // The screen of this layer is the one shown.
    property bool shown: false
    // Moves in from the trailing edge (false: only fades).
    property bool pushed: true
    // Right-to-left layout: the trailing edge is the left one.
    property bool mirrored: LayoutMirroring.enabled
    // True while the layer is shown or still fading out: its content should exist.
    readonly property bool live: shown || opacity > 0
    default property alias content: holder.data

    opacity: shown ? 1 : 0
    // Shown from its first frame on (at opacity 0), so what takes the keyboard is never hidden.
    visible: shown || opacity > 0
    // Left, it takes no input while it fades: no click, no key, no place in the Tab order.
    enabled: shown
    transform: Translate {
        x: layer.shown || !layer.pushed ? 0 : (layer.mirrored ? -layer.width : layer.width)
        Behavior on x {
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

    Item {
        id: holder
        anchors.fill: parent
    }
}
