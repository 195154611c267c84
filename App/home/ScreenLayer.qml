import QtQuick
import Tamsor.Shell

// One layer of the home screen's screen stack. A pushed screen moves in from the trailing
// edge (the left one in a right-to-left layout) and fades; the tabs only fade. Both follow
// the spring of every screen change. Its content is built while it is shown or fading away;
// a layer being left takes no clicks or keys from the moment it is left.
Item {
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
    visible: opacity > 0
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
