import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// A small menu of actions that pops up over the item it belongs to: one row per entry of
// `entries` ({key, symbol, text, destructive}); choosing one closes the menu and reports its
// key. An entry marked destructive is drawn in red.
Item {
    id: root
    // The rows, top to bottom.
    property var entries: []
    // The item the menu opens at, when not this one (a menu made far from its button).
    property Item at: null
    // The menu is up.
    readonly property bool shown: menu.opened
    // The popup itself, where it stands in the window.
    readonly property alias popup: menu
    signal chosen(string key)

    // Opens at the item where it is now (it may have moved since it was made); given a point in
    // this item's coordinates (a right click), it opens there instead, as a context menu does.
    function open(px, py) {
        const item = root.at ? root.at : root
        if (px !== undefined && py !== undefined) {
            const p = root.mapToItem(T.Overlay.overlay, px, py)
            menu.anchor = p
            menu.anchorSize = Qt.size(0, 0)
            menu.atPoint = true
        } else {
            menu.anchor = item.mapToItem(T.Overlay.overlay, 0, 0)
            menu.anchorSize = Qt.size(item.width, item.height)
            menu.atPoint = false
        }
        menu.open()
    }
    function close() { menu.close() }
    // Chooses an entry as a click would (tests and keyboard). The choice is reported while
    // the menu is still up: an owner that lets go of what it shares once the menu closes has
    // not done so yet.
    function choose(key) {
        root.chosen(key)
        menu.close()
    }

    T.Popup {
        id: menu
        // Where the item it belongs to is in the window and its size, taken when the menu opens.
        property point anchor
        property size anchorSize
        // Opened at a point: the menu hangs from it, its leading corner there.
        property bool atPoint: false
        readonly property real room: parent ? parent.width : 0
        // Above that item (below it when there is no room above), its leading edge lined up
        // with the item's, kept inside the window.
        parent: T.Overlay.overlay
        x: Math.max(8, Math.min(anchor.x + (Lang.arabic ? anchorSize.width - width : 0), room - width - 8))
        y: atPoint ? Math.max(8, Math.min(anchor.y, (parent ? parent.height : 0) - height - 8))
                   : anchor.y - height - 8 >= 8 ? anchor.y - height - 8
                   : Math.max(8, Math.min(anchor.y + anchorSize.height + 8, (parent ? parent.height : 0) - height - 8))
        width: Math.max(240, column.implicitWidth + 16)
        // Templates popups have no size of their own: as tall as the rows (without this the
        // card and its shadow had no height and only the rows were drawn).
        implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                 implicitContentHeight + topPadding + bottomPadding)
        padding: 8
        modal: false
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

        background: Item {
            Lift {
                anchors.fill: parent
                radius: 16
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: Ink.card
                border.color: Ink.rule
            }
        }
        contentItem: Column {
            id: column
            LayoutMirroring.enabled: Lang.arabic
            LayoutMirroring.childrenInherit: true
            Repeater {
                model: root.entries
                T.AbstractButton {
                    id: row
                    required property var modelData
                    objectName: "menu:" + modelData.key
                    width: Math.max(column.width, implicitWidth)
                    implicitWidth: label.implicitWidth + 24
                    height: 40
                    Accessible.name: modelData.text
                    background: Rectangle {
                        radius: 10
                        color: row.hovered || row.pressed ? Ink.indigoSoft : "transparent"
                    }
                    contentItem: Item {
                        TintedIcon {
                            id: label
                            objectName: "label"
                            // From the leading edge: the right one in Arabic.
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: row.modelData.symbol
                            color: row.modelData.destructive ? Ink.red : Ink.indigo
                            text: row.modelData.text
                            font.pixelSize: 15
                            textColor: row.modelData.destructive ? Ink.red : Ink.ink
                        }
                    }
                    onClicked: root.choose(modelData.key)
                }
            }
        }
    }
}
