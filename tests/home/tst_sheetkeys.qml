import QtQuick
import QtQuick.Window
import QtTest
import Tamsor.Home
import Tamsor.HomeTest
import Tamsor.Service
import Tamsor.Shell

// Every sheet and cover of the home screen against the desktop's keys, in English and Arabic:
// Escape and Ctrl+W close it (the Connect screen inside the menu steps back to the menu; the
// onboarding of a first launch stays, with what was typed), Return presses the focused button,
// or the default one where no button has the keyboard, and Tab goes round every button inside
// it without leaving it. A screenshot of each, with the keyboard on its first control, for
// looking at. And the keyboard follows the screen on top: a screen shown takes it from the one
// left, which takes no key while it fades, and gets it back when the user returns.
Item {
    id: window
    width: 1000
    height: 760

    Component {
        id: screenMaker
        Item {
            property alias home: recorder
            anchors.fill: parent
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            HomeScreen {
                anchors.fill: parent
                home: RecordingHome {
                    id: recorder
                }
            }
        }
    }

    TestCase {
        id: test
        name: "SheetKeys"
        when: windowShown

        property var frame: null

        function find(item, check) {
            if (!item)
                return null
            if (check(item))
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], check)
                if (found)
                    return found
            }
            return null
        }
        function all(item, check, out) {
            if (!item)
                return out
            if (check(item))
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], check, out)
            return out
        }
        function inside(item, outer) {
            for (let at = item; at; at = at.parent)
                if (at === outer)
                    return true
            return false
        }
        function shown(name) {
            let found = null
            tryVerify(() => (found = find(frame.Window.contentItem, i => i.objectName === name && i.visible)) !== null,
                      3000, name + " on screen")
            return found
        }
        function settle(view) {
            // At rest: every layer around it faded in, no stack moving, and the same place on
            // three looks in a row.
            waitForRendering(view)
            let was = null
            let still = 0
            tryVerify(() => {
                for (let at = view; at; at = at.parent)
                    if (at.opacity !== 1 || at.busy === true)
                        return false
                const here = view.mapToItem(null, 0, 0)
                still = was !== null && was.x === here.x && was.y === here.y ? still + 1 : 0
                was = here
                return still >= 2
            }, 5000, "at rest")
        }

        // How each sheet or cover opens, what shows it and what "closed" means.
        readonly property var sheets: ({
            menu: { open: h => h.openMenu(), view: "MenuSheet", closed: h => h.sheet === "",
                    button: "walletRow", pressed: h => h.sheet === "wallet", byDefault: h => h.sheet === "" },
            wallet: { open: h => h.openWallet(), view: "WalletSheet", closed: h => h.sheet === "",
                      byDefault: h => h.sheet === "wallet" },
            context: { open: h => h.sheet = "context", view: "ContextSheet", closed: h => h.sheet === "",
                       button: "done", pressed: h => h.sheet === "", byDefault: h => h.sheet === "" },
            connect: { open: h => { h.openMenu(); test.mouseClick(test.menuItem("connectRow")) },
                       view: "connectPage", closed: h => h.sheet === "menu" && test.menuDepth() === 1,
                       button: "back", pressed: h => h.sheet === "menu" && test.menuDepth() === 1,
                       byDefault: h => h.sheet === "menu" && test.menuDepth() === 2 },
            setup: { first: true, view: "SetupView", closed: h => !h.settingUp, stays: true,
                     button: "skip", pressed: h => !h.settingUp, byDefault: h => h.settingUp },
            setupAgain: { open: h => { h.openMenu(); test.mouseClick(test.menuItem("setUpAgain")) },
                          view: "SetupView", closed: h => !h.settingUp,
                          button: "skip", pressed: h => !h.settingUp, byDefault: h => h.settingUp },
            talk: { open: h => h.talking = true, view: "Talk", closed: h => !h.talking,
                    button: "closeButton", pressed: h => !h.talking, byDefault: h => h.talking }
        })
        function menuItem(name) {
            const menu = shown("MenuSheet")
            settle(menu)
            return find(menu, i => i.objectName === name && i.visible)
        }
        function menuDepth() {
            return shown("MenuSheet").stack.depth
        }

        function open(lang, which) {
            Store.lang = lang
            HomeTestKit.setting("setupDone", !which.first)
            frame = createTemporaryObject(screenMaker, window)
            verify(frame)
            waitForRendering(frame)
            if (which.open)
                which.open(frame.home)
            const view = shown(which.view)
            settle(view)
            return view
        }

        // A pushed screen closes with Ctrl+W as it does with Escape.
        function test_screensCloseWithCtrlW_data() {
            return [
                { tag: "result", open: h => h.showJob("Plan my week", "Monday: rest"), type: "ResultScreen" },
                { tag: "studio", open: h => h.show("studio", { title: "Essay" }), type: "StudioScreen" },
                { tag: "page", open: h => h.show("page", { studio: "essay" }), type: "MakeScreen" }
            ]
        }
        function test_screensCloseWithCtrlW(data) {
            Store.lang = "en"
            HomeTestKit.setting("setupDone", true)
            frame = createTemporaryObject(screenMaker, window)
            waitForRendering(frame)
            data.open(frame.home)
            const screen = shown(data.type)
            settle(screen)
            keyClick(Qt.Key_W, Qt.ControlModifier)
            tryCompare(frame.home, "screen", Home.Tabs)
        }

        // A screen shown takes the keyboard from the tab it covers: what the user presses acts
        // on it, never on the composer or a button left under it (typing, Space, Return), and
        // back on the tabs the keyboard is where it was.
        function test_screenOnTopHasKeys_data() {
            const rows = []
            const screens = [
                { name: "studio", open: h => h.show("studio", { title: "Essay" }), layer: "studioLayer" },
                { name: "result", open: h => h.showJob("Plan my week", "Monday: rest"), layer: "resultLayer" },
                { name: "page", open: h => h.show("page", { studio: "essay" }), layer: "makeLayer" }
            ]
            for (const lang of ["en", "ar"])
                for (const screen of screens)
                    for (const focus of ["composerField", "attachButton"])
                        rows.push({ tag: screen.name + " over " + focus + " " + lang, lang: lang,
                                    open: screen.open, layer: screen.layer, focus: focus })
            return rows
        }
        function test_screenOnTopHasKeys(data) {
            Store.lang = data.lang
            HomeTestKit.setting("setupDone", true)
            frame = createTemporaryObject(screenMaker, window)
            waitForRendering(frame)
            const home = frame.home
            const field = shown("composerField")
            const control = shown(data.focus)
            field.text = "Plan"
            compare(home.typing, "Plan")
            control.forceActiveFocus(Qt.TabFocusReason)
            verify(control.activeFocus)
            data.open(home)
            const layer = find(frame, i => i.objectName === data.layer)
            verify(inside(frame.Window.activeFocusItem, layer), "the keyboard went to the screen shown")
            // At once, while the tabs still fade out, and once they are gone.
            const tabs = find(frame, i => i.objectName === "tabsLayer")
            for (const moment of ["fading", "gone"]) {
                if (moment === "gone")
                    tryVerify(() => !tabs.visible, 5000, "the tabs faded")
                keyClick("x")
                keyClick(Qt.Key_Space)
                keyClick(Qt.Key_Return)
                compare(home.typing, "Plan", moment)
                compare(home.attaching, false, moment)
                verify(inside(frame.Window.activeFocusItem, layer), moment)
            }
            keyClick(Qt.Key_Escape)
            tryCompare(home, "screen", Home.Tabs)
            tryVerify(() => inside(frame.Window.activeFocusItem, tabs), 2000, "the keyboard back on the tabs")
            compare(home.attaching, false)
            compare(home.typing, "Plan")
        }

        // Every control of every sheet, cover and pushed screen, and of the tabs, given the
        // keyboard and then hidden or turned off, as a control that gives way to what it
        // started is (a sign-in button once signed in, a send button while its message waits):
        // the keyboard goes on at once to something that shows and acts in the same layer, and
        // Escape then still closes that layer.
        readonly property var screens: ({
            result: { open: h => h.showJob("Plan my week", "Monday: rest"), view: "ResultScreen", layer: "resultLayer" },
            studio: { open: h => h.show("studio", { title: "Essay" }), view: "StudioScreen", layer: "studioLayer" },
            page: { open: h => h.show("page", { studio: "essay" }), view: "MakeScreen", layer: "makeLayer" },
            brief: { open: h => h.show("brief", { text: "A shop for my bakery" }), view: "BriefScreen", layer: "briefLayer" },
            ideas: { open: h => h.show("ideas", { photos: [] }), view: "PhotoIdeasScreen", layer: "ideasLayer" },
            build: { open: h => h.show("building", { title: "Bakery" }), view: "BuildScreen", layer: "buildLayer" },
            create: { open: h => {}, view: "composerField", layer: "tabsLayer", tabs: true },
            library: { open: h => h.tab = Home.Library, view: "Library46Screen", layer: "tabsLayer", tabs: true },
            rewrite: { open: h => h.tab = Home.Rewrite, view: "RewriteScreen", layer: "tabsLayer", tabs: true },
            mine: { open: h => h.tab = Home.Mine, view: "MineScreen", layer: "tabsLayer", tabs: true }
        })
        function test_controlsThatHide_data() {
            const rows = []
            for (const how of ["hidden", "disabled"]) {
                for (const name of Object.keys(sheets))
                    rows.push({ tag: name + " " + how, sheet: name, how: how })
                for (const name of Object.keys(screens))
                    rows.push({ tag: name + " " + how, screen: name, how: how })
            }
            return rows
        }
        function test_controlsThatHide(data) {
            let layer = null
            let view = null
            let which = null
            if (data.sheet) {
                which = sheets[data.sheet]
                view = open("en", which)
                layer = view
            } else {
                which = screens[data.screen]
                Store.lang = "en"
                HomeTestKit.setting("setupDone", true)
                frame = createTemporaryObject(screenMaker, window)
                waitForRendering(frame)
                which.open(frame.home)
                view = shown(which.view)
                settle(view)
                layer = find(frame, i => i.objectName === which.layer)
            }
            const home = frame.home
            const within = at => inside(at, layer) || inside(layer, at)
                                 || (which.tabs && inside(at, find(frame, i => i.objectName === "tabBar")))
            const controls = all(layer, i => i.visible && i.enabled && i.activeFocusOnTab && i.width > 0 && i.height > 0, [])
            // The wallet has nothing to press.
            if (controls.length === 0 && data.sheet === "wallet")
                return
            verify(controls.length > 0, "controls found")
            let tried = 0
            for (const control of controls) {
                // An earlier step may have hidden it with what holds it.
                if (!control.visible || !control.enabled)
                    continue
                control.forceActiveFocus(Qt.TabFocusReason)
                if (!control.activeFocus)
                    continue
                ++tried
                const name = control.objectName || control.Accessible.name || String(control)
                if (data.how === "hidden")
                    control.visible = false
                else
                    control.enabled = false
                let at = null
                tryVerify(() => (at = view.Window.activeFocusItem) !== null && at !== control && at.visible && at.enabled,
                          2000, "the keyboard left " + name + " for something shown")
                verify(within(at), name + " handed the keyboard out of its layer, to " + (at.objectName || at))
                control.visible = true
                control.enabled = true
            }
            verify(tried > 0, "controls tried")
            if (which.tabs || which.stays)
                return
            keyClick(Qt.Key_Escape)
            if (data.sheet)
                tryVerify(() => which.closed(home), 2000, "Escape closed it")
            else
                tryCompare(home, "screen", Home.Tabs)
        }

        function test_keys_data() {
            const rows = []
            for (const lang of ["en", "ar"])
                for (const name of Object.keys(sheets))
                    for (const key of ["Escape", "Ctrl+W", "Return", "Return, no button", "Tab"])
                        // Return on a focused button, where the sheet has one (the wallet has none).
                        if (key !== "Return" || sheets[name].button)
                            rows.push({ tag: name + " " + key + " " + lang, lang: lang, name: name, key: key })
            return rows
        }
        function test_keys(data) {
            const which = sheets[data.name]
            const view = open(data.lang, which)
            const home = frame.home
            switch (data.key) {
            case "Escape":
            case "Ctrl+W":
                if (which.stays) {
                    // The first launch's onboarding closes only through its own buttons: the
                    // key leaves it up with what was chosen and typed, and nothing under it acts.
                    mouseClick(find(view, i => i.objectName === "use-" + view.model.options[0].key && i.visible))
                    view.model.city = "Lisbon"
                    const uses = view.model.uses
                    verify(uses.length === 1, "a use chosen")
                    const screen = home.screen
                    if (data.key === "Escape")
                        keyClick(Qt.Key_Escape)
                    else
                        keyClick(Qt.Key_W, Qt.ControlModifier)
                    compare(home.settingUp, true)
                    compare(view.model.uses, uses)
                    compare(view.model.city, "Lisbon")
                    compare(home.screen, screen)
                    compare(HomeTestKit.settingOn("setupDone"), false)
                    verify(shown(which.view).visible)
                    break
                }
                if (data.key === "Escape")
                    keyClick(Qt.Key_Escape)
                else
                    keyClick(Qt.Key_W, Qt.ControlModifier)
                tryVerify(() => which.closed(home), 2000, "closed by " + data.key)
                break
            case "Return": {
                const button = find(view, i => i.objectName === which.button && i.visible)
                           || find(view, i => i.Accessible.name === (data.lang === "ar" ? "رجوع" : "Back") && i.visible)
                verify(button, which.button)
                button.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_Return)
                tryVerify(() => which.pressed(home), 2000, "the focused button pressed")
                break
            }
            case "Return, no button": {
                // The keyboard on the sheet itself: the default button, if it has one.
                let scope = view
                for (let at = view; at; at = at.parent)
                    if (at.toString().startsWith("QQuickPopupItem"))
                        scope = at
                scope.forceActiveFocus()
                keyClick(Qt.Key_Return)
                tryVerify(() => which.byDefault(home), 2000, "the default's effect")
                break
            }
            case "Tab": {
                // From the first control, round every button inside and back, never outside.
                // Every button there is (a control with a pressed state and a check state).
                const buttons = all(view, i => i.visible && i.enabled && i.pressed !== undefined
                                               && i.checkable !== undefined && i.autoRepeat !== undefined, [])
                verify(buttons.length > 0 || data.name === "wallet", "buttons found")
                const reached = new Set()
                view.forceActiveFocus()
                for (let i = 0; i < 120; ++i) {
                    keyClick(Qt.Key_Tab)
                    const at = view.Window.activeFocusItem
                    verify(at, "something has the keyboard")
                    verify(inside(at, view) || inside(view, at), "Tab left the sheet for " + at)
                    reached.add(at)
                }
                const missed = buttons.filter(b => !reached.has(b)).map(b => b.objectName || b.Accessible.name || String(b))
                compare(missed, [], "buttons Tab never reached")
                // The first control, with its ring, for looking at.
                view.forceActiveFocus()
                keyClick(Qt.Key_Tab)
                const shots = HomeTestKit.shotsFolder()
                if (shots !== "")
                    grabImage(frame).save(shots + "/keys-" + data.name + "-" + data.lang + ".png")
                break
            }
            }
        }
    }
}
