import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Window
import Tamsor.Catalogue
import Tamsor.Home
import Tamsor.Service
import Tamsor.Shell

// The window's content while the user is signed in: the background, the tabs or one pushed
// screen, the tab bar, the toast, the edge strip, the sheet and the two covers. Everything it
// shows comes from `home`; every other screen reports back through its callbacks (signals),
// each connected to the handler of the same name on `home`. Every screen but the Create tab
// is declared in a file of its own (…Host.qml) that a ScreenHost builds when the screen is first
// shown, so the home screen's first frame loads none of their modules.
Item {
    id: root

    // The state of this home screen; a new screen starts from a new one.
    property Home home: Home {}

    // Compact or regular width, for the layouts that differ by width.
    readonly property bool regular: width >= 700
    readonly property bool mirrored: Store.lang === "ar"

    Component.onCompleted: home.start()

    // The held studio stays made under a result, which Back returns to, so what was typed or
    // picked on it is still there.
    readonly property bool studioWaits: home.screen === Home.Result && home.studio !== null

    // The colour behind the screen.
    function backdrop() {
        switch (home.screen) {
        case Home.Make:
            return home.page && home.page.studio ? Catalogue.hue(home.page.studio.group) : Ink.indigo
        case Home.Tabs:
            return Ink.aura(undefined)
        default:
            if (home.studio)
                return Ink.aura(home.studio.kind)
            if (home.job && home.job.route)
                return Ink.aura(home.job.route.kind)
            return Ink.aura(undefined)
        }
    }

    // What an edge swipe uncovers.
    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }

    // The whole stack, background included, moved sideways by the edge swipe.
    Item {
        id: stack
        width: root.width
        height: root.height
        x: home.swipe
        Behavior on x {
            enabled: home.swipeSpringsBack && !home.swiping
            Spring {
                response: 0.3
            }
        }

        Aura {
            anchors.fill: parent
            color: root.backdrop()
        }

        ScreenLayer {
            id: tabsLayer
            objectName: "tabsLayer"
            anchors.fill: parent
            pushed: false
            mirrored: root.mirrored
            shown: home.screen === Home.Tabs

            TabLayer {
                id: createTab
                anchors.fill: parent
                shown: home.tab === Home.Create
                parentLive: tabsLayer.live
                Loader {
                    anchors.fill: parent
                    active: createTab.live
                    sourceComponent: CreateTab {
                        home: root.home
                        regular: root.regular
                        barRoom: tabBar.height + 12
                    }
                }
            }
            TabLayer {
                id: libraryTab
                anchors.fill: parent
                shown: home.tab === Home.Library
                parentLive: tabsLayer.live
                ScreenHost {
                    anchors.fill: parent
                    wanted: libraryTab.live || libraryTab.shown
                    file: "LibraryHost.qml"
                    initial: ({home: root.home})
                }
            }
            TabLayer {
                id: rewriteTab
                anchors.fill: parent
                shown: home.tab === Home.Rewrite
                parentLive: tabsLayer.live
                ScreenHost {
                    anchors.fill: parent
                    wanted: rewriteTab.live || rewriteTab.shown
                    file: "RewriteHost.qml"
                    initial: ({home: root.home})
                }
            }
            TabLayer {
                id: mineTab
                anchors.fill: parent
                shown: home.tab === Home.Mine
                parentLive: tabsLayer.live
                ScreenHost {
                    anchors.fill: parent
                    wanted: mineTab.live || mineTab.shown
                    file: "MineHost.qml"
                    initial: ({home: root.home})
                }
            }
        }

        ScreenLayer {
            id: studioLayer
            objectName: "studioLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Studio
            ScreenHost {
                anchors.fill: parent
                wanted: (studioLayer.live || root.studioWaits) && home.studio !== null
                file: "StudioHost.qml"
                initial: ({home: root.home})
            }
        }

        ScreenLayer {
            id: resultLayer
            objectName: "resultLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Result
            ScreenHost {
                anchors.fill: parent
                wanted: resultLayer.live && home.job !== null
                file: "ResultHost.qml"
                initial: ({home: root.home})
            }
        }

        ScreenLayer {
            id: makeLayer
            objectName: "makeLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Make
            // Another page object gets a new screen with fresh state.
            Repeater {
                model: makeLayer.live && home.page ? [home.page] : []
                delegate: ScreenHost {
                    required property var modelData
                    width: makeLayer.width
                    height: makeLayer.height
                    file: "MakeHost.qml"
                    initial: ({home: root.home, page: modelData})
                    wanted: true
                }
            }
        }

        ScreenLayer {
            id: buildLayer
            objectName: "buildLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Build
            // Another build session gets a new screen with fresh state.
            Repeater {
                model: buildLayer.live && home.building ? [home.building] : []
                delegate: ScreenHost {
                    required property var modelData
                    width: buildLayer.width
                    height: buildLayer.height
                    file: "BuildHost.qml"
                    initial: ({home: root.home, session: modelData})
                    wanted: true
                }
            }
        }

        ScreenLayer {
            id: briefLayer
            objectName: "briefLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Brief
            ScreenHost {
                anchors.fill: parent
                wanted: briefLayer.live && home.brief !== null
                file: "BriefHost.qml"
                initial: ({home: root.home})
            }
        }

        ScreenLayer {
            id: ideasLayer
            objectName: "ideasLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Ideas
            ScreenHost {
                anchors.fill: parent
                wanted: ideasLayer.live && home.ideas !== null
                file: "IdeasHost.qml"
                initial: ({home: root.home})
            }
        }

        TabBar {
            id: tabBar
            objectName: "tabBar"
            home: root.home
            visible: home.screen === Home.Tabs && !home.keyboardUp
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.bottomMargin: 6
        }

        Toast {
            id: toast
            objectName: "toast"
            message: home.toast
            anchors.horizontalCenter: parent.horizontalCenter
            titleSource: root
        }
    }

    // Along the leading edge, above every pushed screen: a drag from here steps back.
    EdgeStrip {
        objectName: "edgeStrip"
        home: root.home
        area: root
        visible: home.screen !== Home.Tabs
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }

    // The keyboard belongs to the top layer only: a cover, else the sheet, else a popup of the
    // screen shown (each takes it when it opens), else the screen shown, on its selected tab
    // for the tabs. A screen left behind, or a tab no longer selected, takes no key: when one
    // of them comes or goes the keyboard moves to the top, on the control that had it there.
    function layerOf(screen) {
        switch (screen) {
        case Home.Studio: return studioLayer
        case Home.Result: return resultLayer
        case Home.Make: return makeLayer
        case Home.Build: return buildLayer
        case Home.Brief: return briefLayer
        case Home.Ideas: return ideasLayer
        default: return tabsLayer
        }
    }
    function tabLayerOf(tab) {
        switch (tab) {
        case Home.Library: return libraryTab
        case Home.Rewrite: return rewriteTab
        case Home.Mine: return mineTab
        default: return createTab
        }
    }
    function keysToTop() {
        if (home.settingUp || home.talking)
            return
        if (home.sheet !== "") {
            if (!sheet.activeFocus)
                sheet.forceActiveFocus()
            return
        }
        const at = Window.activeFocusItem
        if (inOpenPopup(at))
            return
        const layer = layerOf(home.screen)
        const top = layer === tabsLayer ? tabLayerOf(home.tab) : layer
        // On the tabs, the tab bar keeps it (a tab chosen from the keyboard).
        if (contains(top, at) || (layer === tabsLayer && contains(tabBar, at)))
            return
        top.forceActiveFocus()
    }
    Connections {
        target: root.home
        function onScreenChanged() {
            root.keysToTop()
            if (toast.shown)
                Qt.callLater(toast.place)
        }
        function onTabChanged() {
            root.keysToTop()
            if (toast.shown)
                Qt.callLater(toast.place)
        }
    }

    // The titles of the screen shown (its `titles`), which the toast keeps clear of.
    function shownTitles() {
        const layer = layerOf(home.screen)
        const top = layer === tabsLayer ? tabLayerOf(home.tab) : layer
        // The screen is a few levels down: the layer, its holder, the host, the screen.
        const titled = (item, depth) => {
            if (item.titles !== undefined)
                return item
            for (let i = 0; depth < 5 && i < item.children.length; ++i) {
                const found = item.children[i].visible ? titled(item.children[i], depth + 1) : null
                if (found)
                    return found
            }
            return null
        }
        const screen = titled(top, 0)
        return screen ? screen.titles : []
    }

    // The desktop's ways back: Escape, the Back key (Alt+Left) and a mouse's back button.
    readonly property bool nothingOver: home.sheet === "" && !home.settingUp && !home.talking
    // A popup with the keyboard (a menu, a dialog) takes Escape for itself. Only an open one:
    // the focus can stay on a popup that has closed, or on the overlay itself.
    readonly property bool popupHasKeys: inOpenPopup(Window.activeFocusItem)
    function inOpenPopup(focused) {
        let below = null
        for (let item = focused; item; item = item.parent) {
            if (item === Controls.Overlay.overlay)
                return below !== null && below.visible
            below = item
        }
        return false
    }
    Shortcut {
        // Ctrl+W too: on a pushed screen it closes the screen, as it closes a sheet.
        sequences: [StandardKey.Back, "Back", "Escape", "Ctrl+W"]
        enabled: root.nothingOver && home.screen !== Home.Tabs && !root.popupHasKeys
        onActivated: home.back()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        enabled: root.nothingOver
        onTapped: home.back()
    }

    // A language change builds everything again: the open sheet (the menu, where the language
    // is switched) stays open in the new language, with the keyboard on the same control.
    function keepAcrossRebuild() {
        if (home.sheet === "")
            return null
        const focused = Window.activeFocusItem
        const inside = focused && sheetView.item && root.contains(sheetView.item, focused)
        return { sheet: home.sheet, focus: inside ? focused.objectName : "",
                 reason: inside && focused.focusReason !== undefined ? focused.focusReason : Qt.OtherFocusReason }
    }
    function takeAcrossRebuild(kept) {
        home.sheet = kept.sheet
        const target = kept.focus !== "" && sheetView.item ? root.findNamed(sheetView.item, kept.focus) : null
        if (target)
            target.forceActiveFocus(kept.reason)
    }
    function contains(outer, item) {
        for (let at = item; at; at = at.parent)
            if (at === outer)
                return true
        return false
    }
    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // The sheet: the menu, the wallet or the personal context, one at a time; Escape and
    // Ctrl+W close it (the kit's keyboard rules).
    Controls.Popup {
        id: sheet
        objectName: "sheet"
        parent: Controls.Overlay.overlay
        modal: true
        focus: true
        anchors.centerIn: parent
        width: Math.min(560, root.width - 48)
        height: Math.min(640, root.height - 48)
        padding: 0
        background: Rectangle {
            radius: 22
            color: Ink.paper
        }
        contentItem: Loader {
            id: sheetView
            LayoutMirroring.enabled: root.mirrored
            LayoutMirroring.childrenInherit: true
            focus: true
            // The sheets come from the account module, loaded when one is first shown.
            readonly property string view: home.sheet === "menu" ? "MenuSheet"
                                         : home.sheet === "wallet" ? "WalletSheet"
                                         : home.sheet === "context" ? "ContextSheet" : ""
            source: view !== "" ? Modules.file("Tamsor.Account", view + ".qml") : ""
            onLoaded: item.objectName = view
        }
        onClosed: {
            home.sheetDismissed()
            root.keysToTop()
        }

        Connections {
            target: root.home
            function onSheetChanged() {
                if (root.home.sheet === "")
                    sheet.close()
                else
                    sheet.open()
            }
        }
        Connections {
            target: sheetView.item
            ignoreUnknownSignals: true
            function onOpen(which) {
                root.home.menuOpen(which)
            }
            function onDismiss() {
                sheet.close()
            }
        }
    }

    // Onboarding, over the whole window; it closes through its done (Escape too when it was
    // opened again from the menu).
    Cover {
        id: setupCover
        objectName: "setupCover"
        parent: Controls.Overlay.overlay
        anchors.fill: parent
        z: 10
        LayoutMirroring.enabled: root.mirrored
        LayoutMirroring.childrenInherit: true
        shown: home.settingUp
        onLeaving: root.keysToTop()
        sourceComponent: ScreenHost {
            file: "SetupHost.qml"
            initial: ({home: root.home})
            wanted: true
        }
    }

    // The voice conversation, over the whole window.
    Cover {
        objectName: "talkCover"
        parent: Controls.Overlay.overlay
        anchors.fill: parent
        z: 10
        LayoutMirroring.enabled: root.mirrored
        LayoutMirroring.childrenInherit: true
        shown: home.talking
        onLeaving: root.keysToTop()
        sourceComponent: ScreenHost {
            file: "TalkHost.qml"
            initial: ({home: root.home})
            wanted: true
        }
    }
}
