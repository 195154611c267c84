import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import QtTest
import Tamsor.Shell

// The app's keyboard rules on small fixtures, with real key presses through the window: Return
// and keypad Enter press the focused button of every kind, else the default button of the
// focus's scope once the focused item lets the key go; fields that send; Escape and Ctrl+W
// close the innermost layer around the focus.
Item {
    id: top
    width: 640
    height: 480

    // One of each kind of button the screens are made of, in a scope whose default is "fallback".
    Component {
        id: buttons
        Item {
            id: form
            anchors.fill: parent
            property var log: []
            function note(what) { log = log.concat([what]) }
            Keyboard.scope: true
            Column {
                Controls.Button { objectName: "controlsButton"; text: "A"; onClicked: form.note("controlsButton") }
                T.Button { objectName: "templatesButton"; width: 40; height: 20; onClicked: form.note("templatesButton") }
                PressButton { objectName: "pressButton"; width: 40; height: 20; onClicked: form.note("pressButton") }
                Controls.ItemDelegate { objectName: "delegate"; text: "Row"; focusPolicy: Qt.StrongFocus; onClicked: form.note("delegate") }
                Segmented { objectName: "segmented"; names: ["One", "Two"]; onPicked: i => form.note("segment" + i) }
                T.TextField { objectName: "field"; width: 100; height: 20 }
                T.TextArea { objectName: "area"; width: 100; height: 40 }
                T.TextArea {
                    objectName: "sending"; width: 100; height: 40
                    Keyboard.sends: true
                    Keyboard.onSend: form.note("send:" + text)
                }
                PressButton {
                    objectName: "fallback"; width: 40; height: 20
                    Keyboard.isDefault: true
                    onClicked: form.note("fallback")
                }
                // A small form of its own, whose default is off until its field has text.
                Row {
                    Keyboard.scope: true
                    T.TextField { id: inner; objectName: "innerField"; width: 100; height: 20 }
                    PressButton {
                        objectName: "innerDefault"; width: 40; height: 20
                        enabled: inner.text !== ""
                        Keyboard.isDefault: true
                        onClicked: form.note("innerDefault")
                    }
                }
            }
        }
    }

    // Layers: a sheet (a popup), a declared layer inside it, an alert that only its own
    // buttons close, a popup that a click closes but Escape does not, and a combo box.
    Component {
        id: layers
        Item {
            id: stage
            anchors.fill: parent
            property var log: []
            function note(what) { log = log.concat([what]) }
            property alias sheet: sheet
            property alias alert: alert
            property alias sticky: sticky
            property alias inner: inner
            PressButton { objectName: "behind"; width: 40; height: 20; onClicked: stage.note("behind") }
            T.Popup {
                id: sheet
                objectName: "sheet"
                parent: T.Overlay.overlay
                modal: true
                focus: true
                width: 300; height: 300
                onClosed: stage.note("sheet closed")
                contentItem: Column {
                    PressButton { objectName: "inSheet"; width: 40; height: 20; onClicked: stage.note("inSheet") }
                    Controls.ComboBox { objectName: "combo"; model: ["a", "b", "c"] }
                    Rectangle {
                        id: inner
                        objectName: "inner"
                        width: 100; height: 100
                        visible: false
                        Keyboard.closes: true
                        Keyboard.onClose: { stage.note("inner closed"); visible = false }
                        Row {
                            PressButton { objectName: "inInner"; width: 40; height: 20; onClicked: stage.note("inInner") }
                            PressButton { objectName: "inInner2"; width: 40; height: 20 }
                        }
                    }
                }
            }
            T.Popup {
                id: alert
                objectName: "alert"
                parent: T.Overlay.overlay
                modal: true
                focus: true
                closePolicy: T.Popup.NoAutoClose
                Keyboard.closes: true
                Keyboard.onClose: stage.note("alert cancel")
                width: 200; height: 100
                contentItem: Row {
                    PressButton { objectName: "alertOther"; width: 40; height: 20; onClicked: stage.note("alertOther") }
                    PressButton {
                        objectName: "alertDefault"; width: 40; height: 20
                        Keyboard.isDefault: true
                        onClicked: stage.note("alertDefault")
                    }
                }
            }
            T.Popup {
                id: sticky
                objectName: "sticky"
                parent: T.Overlay.overlay
                modal: true
                focus: true
                closePolicy: T.Popup.CloseOnPressOutside
                width: 100; height: 100
                onClosed: stage.note("sticky closed")
            }
        }
    }

    // Text fields between two buttons: Tab from a field moves on, unless it is an editor that
    // takes tabs (there Ctrl+Tab moves on).
    Component {
        id: fields
        Column {
            anchors.fill: parent
            PressButton { objectName: "before"; width: 40; height: 20 }
            T.TextArea { objectName: "area"; width: 100; height: 40 }
            T.TextArea { objectName: "sending"; width: 100; height: 40; Keyboard.sends: true }
            Controls.TextArea { objectName: "controlsArea"; width: 100; height: 40 }
            TextEdit { objectName: "plainEdit"; width: 100; height: 40 }
            T.TextArea { objectName: "editor"; width: 100; height: 40; Keyboard.typesTabs: true }
            EditBox { objectName: "box"; width: 100; height: 40 }
            EditBox { objectName: "boxSending"; width: 100; height: 40; Keyboard.sends: true }
            EditBox { objectName: "boxEditor"; width: 100; height: 40; Keyboard.typesTabs: true }
            T.TextField { objectName: "line"; width: 100; height: 20 }
            PressButton { objectName: "after"; width: 40; height: 20 }
        }
    }

    // A screen that can be left: its button keeps the focus after it is hidden or disabled, as
    // a screen left under another kept it.
    Component {
        id: leftScreen
        Item {
            id: stage
            anchors.fill: parent
            property var log: []
            property int back: 0
            property alias gone: gone
            Shortcut {
                sequences: ["Escape", "Ctrl+W"]
                onActivated: stage.back++
            }
            Item {
                id: gone
                width: 100; height: 40
                PressButton { objectName: "leftButton"; width: 40; height: 20; onClicked: stage.log = stage.log.concat(["left"]) }
            }
            Column {
                y: 50
                PressButton { objectName: "shownButton"; width: 40; height: 20; onClicked: stage.log = stage.log.concat(["shown"]) }
            }
        }
    }

    // A sheet holding a declared layer (a screen pushed in it) whose controls can hide or be
    // turned off while they have the keyboard: a row of three, a button further out in the
    // layer, and a button of the sheet outside the layer.
    Component {
        id: hidingControls
        Item {
            id: stage
            anchors.fill: parent
            property var log: []
            function note(what) { log = log.concat([what]) }
            property alias sheet: sheet
            property alias pushed: pushed
            T.Popup {
                id: sheet
                objectName: "sheet"
                parent: T.Overlay.overlay
                modal: true
                focus: true
                width: 400; height: 300
                onClosed: stage.note("sheet closed")
                contentItem: Column {
                    PressButton { objectName: "sheetButton"; width: 40; height: 20 }
                    Rectangle {
                        id: pushed
                        objectName: "pushed"
                        width: 300; height: 200
                        Keyboard.closes: true
                        Keyboard.onClose: stage.note("pushed closed")
                        Column {
                            Row {
                                PressButton { objectName: "first"; width: 40; height: 20; onClicked: stage.note("first") }
                                PressButton { objectName: "middle"; width: 40; height: 20; onClicked: stage.note("middle") }
                                PressButton { objectName: "last"; width: 40; height: 20; onClicked: stage.note("last") }
                            }
                            Text { text: "Words between" }
                            PressButton { objectName: "further"; width: 40; height: 20; onClicked: stage.note("further") }
                        }
                    }
                }
            }
        }
    }

    // Outside every layer, with a way back of the window's own, as a pushed screen has: what
    // the focus can be on there.
    Component {
        id: screenWithBack
        Item {
            id: pushed
            anchors.fill: parent
            property int back: 0
            Shortcut {
                sequences: ["Escape", "Ctrl+W"]
                onActivated: pushed.back++
            }
            Column {
                PressButton { objectName: "plainButton"; width: 40; height: 20 }
                TextEdit { objectName: "readingText"; width: 200; readOnly: true; selectByMouse: true; text: "Words to select" }
                TextEdit { objectName: "readingRich"; width: 200; readOnly: true; textFormat: TextEdit.RichText; text: "<b>Bold</b> words" }
                TextInput { objectName: "readingLine"; width: 200; readOnly: true; text: "A line" }
                T.TextArea { objectName: "writingArea"; width: 100; height: 40 }
            }
        }
    }

    TestCase {
        id: test
        name: "Keyboard"
        when: windowShown

        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function press(key) {
            switch (key) {
            case "Return": keyClick(Qt.Key_Return); break
            case "Enter": keyClick(Qt.Key_Enter, Qt.KeypadModifier); break
            case "Shift+Return": keyClick(Qt.Key_Return, Qt.ShiftModifier); break
            case "Escape": keyClick(Qt.Key_Escape); break
            case "Ctrl+W": keyClick(Qt.Key_W, Qt.ControlModifier); break
            default: fail("no key " + key)
            }
        }

        // Return and keypad Enter on a focused control, and what each did (once).
        function test_return_data() {
            const rows = []
            const table = [
                // focus, key, what happens, the text typed into the focused field
                ["controlsButton", "Return", ["controlsButton"]],
                ["controlsButton", "Enter", ["controlsButton"]],
                ["templatesButton", "Return", ["templatesButton"]],
                ["pressButton", "Enter", ["pressButton"]],
                ["delegate", "Return", ["delegate"]],
                ["segment1", "Return", ["segment1"]],
                // A single-line field lets Return go: the scope's default takes it.
                ["field", "Return", ["fallback"]],
                ["field", "Enter", ["fallback"]],
                // A multi-line field keeps it as a new line.
                ["area", "Return", [], "\n"],
                ["area", "Enter", [], "\n"],
                // A field that sends: Return and Enter send, Shift starts a new line.
                ["sending", "Return", ["send:"]],
                ["sending", "Enter", ["send:"]],
                ["sending", "Shift+Return", [], "\n"],
                // The inner form's default is off while its field is empty: nothing, and not the
                // outer default either.
                ["innerField", "Return", []],
            ]
            for (const [focus, key, log, typed] of table)
                rows.push({ tag: focus + " " + key, focus: focus, key: key, log: log, typed: typed || "" })
            return rows
        }
        function test_return(data) {
            const form = createTemporaryObject(buttons, top)
            const target = find(form, data.focus)
            verify(target, data.focus)
            target.forceActiveFocus(Qt.TabFocusReason)
            verify(target.activeFocus)
            press(data.key)
            compare(form.log, data.log)
            if (data.focus === "area" || data.focus === "sending")
                compare(target.text, data.typed)
        }

        // The inner form's default once its field has text; a held Return presses the focused
        // button while it is down and clicks it once when it comes up.
        function test_innerDefaultAndRepeat() {
            const form = createTemporaryObject(buttons, top)
            const field = find(form, "innerField")
            field.forceActiveFocus()
            field.insert(0, "key")
            keyClick(Qt.Key_Return)
            compare(form.log, ["innerDefault"])

            const button = find(form, "pressButton")
            button.forceActiveFocus()
            keyPress(Qt.Key_Return)
            verify(button.pressed, "pressed while Return is down")
            compare(form.log, ["innerDefault"])
            keyRelease(Qt.Key_Return)
            verify(!button.pressed)
            compare(form.log, ["innerDefault", "pressButton"])
        }

        // Escape and Ctrl+W close the innermost layer around the focus, one per press.
        function test_close_data() {
            const rows = []
            for (const key of ["Escape", "Ctrl+W"]) {
                rows.push({ tag: "sheet " + key, key: key, open: s => s.sheet.open(), focus: "inSheet",
                            log: ["sheet closed"], closed: s => !s.sheet.visible })
                rows.push({ tag: "layer in sheet " + key, key: key, focus: "inInner",
                            open: s => { s.sheet.open(); s.inner.visible = true },
                            log: ["inner closed"], closed: s => s.sheet.visible && !s.inner.visible })
                rows.push({ tag: "open combo " + key, key: key, focus: "combo",
                            open: s => { s.sheet.open() }, popup: true,
                            log: [], closed: s => s.sheet.visible })
                rows.push({ tag: "alert " + key, key: key, open: s => s.alert.open(), focus: "alertOther",
                            log: ["alert cancel"], closed: s => s.alert.visible })
                rows.push({ tag: "alert, focus outside " + key, key: key, open: s => s.alert.open(), focus: "behind",
                            log: ["alert cancel"], closed: s => s.alert.visible })
                rows.push({ tag: "kept open by its policy " + key, key: key, open: s => s.sticky.open(),
                            log: [], closed: s => s.sticky.visible })
            }
            return rows
        }
        function test_close(data) {
            const stage = createTemporaryObject(layers, top)
            data.open(stage)
            if (data.focus) {
                const target = find(stage.Window.contentItem, data.focus) || find(stage, data.focus)
                verify(target, data.focus)
                target.forceActiveFocus()
                if (data.popup) {
                    target.popup.open()
                    tryVerify(() => target.popup.opened)
                }
            } else {
                tryVerify(() => stage.sticky.opened)
            }
            press(data.key)
            compare(stage.log, data.log)
            verify(data.closed(stage))
            if (data.popup) {
                verify(!find(stage.Window.contentItem, data.focus).popup.visible, "the combo's list closed")
                verify(stage.sheet.visible, "the sheet stays")
            }
        }

        // Outside every layer Escape and Ctrl+W are the window's: a text that only reads (an
        // answer clicked to select in it) keeps neither from its way back.
        function test_closeOutsideLayers_data() {
            const rows = []
            for (const key of ["Escape", "Ctrl+W"])
                for (const focus of ["plainButton", "readingText", "readingRich", "readingLine", "writingArea"])
                    rows.push({ tag: focus + " " + key, key: key, focus: focus })
            return rows
        }
        function test_closeOutsideLayers(data) {
            const screen = createTemporaryObject(screenWithBack, top)
            const target = find(screen, data.focus)
            verify(target, data.focus)
            target.forceActiveFocus()
            verify(target.activeFocus)
            press(data.key)
            compare(screen.back, 1)
        }

        // Return in an alert: the focused button, else the default one, also with the focus
        // outside the alert.
        function test_alertReturn_data() {
            return [
                { tag: "focused other", focus: "alertOther", log: ["alertOther"] },
                { tag: "focused default", focus: "alertDefault", log: ["alertDefault"] },
                { tag: "focus outside", focus: "behind", log: ["alertDefault"] }
            ]
        }
        function test_alertReturn(data) {
            const stage = createTemporaryObject(layers, top)
            stage.alert.open()
            tryVerify(() => stage.alert.opened)
            const target = find(stage.Window.contentItem, data.focus)
            target.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(stage.log, data.log)
        }

        // Tab and Shift+Tab from a text field move the focus and type nothing, whatever kind
        // of field; an editor that takes tabs types one, and Ctrl+Tab leaves it.
        function test_tabInFields_data() {
            const rows = []
            for (const field of ["area", "sending", "controlsArea", "plainEdit", "line", "box", "boxSending"]) {
                rows.push({ tag: field + " Tab", focus: field, key: Qt.Key_Tab, mods: Qt.NoModifier, typed: "", moved: true })
                rows.push({ tag: field + " Shift+Tab", focus: field, key: Qt.Key_Backtab, mods: Qt.ShiftModifier, typed: "", moved: true })
            }
            rows.push({ tag: "editor Tab", focus: "editor", key: Qt.Key_Tab, mods: Qt.NoModifier, typed: "\t", moved: false })
            rows.push({ tag: "editor Ctrl+Tab", focus: "editor", key: Qt.Key_Tab, mods: Qt.ControlModifier, typed: "", moved: true })
            rows.push({ tag: "editor Ctrl+Shift+Tab", focus: "editor", key: Qt.Key_Backtab,
                        mods: Qt.ControlModifier | Qt.ShiftModifier, typed: "", moved: true })
            rows.push({ tag: "boxEditor Tab", focus: "boxEditor", key: Qt.Key_Tab, mods: Qt.NoModifier, typed: "\t", moved: false })
            rows.push({ tag: "boxEditor Shift+Tab", focus: "boxEditor", key: Qt.Key_Backtab, mods: Qt.ShiftModifier, typed: "", moved: true })
            rows.push({ tag: "boxEditor Ctrl+Tab", focus: "boxEditor", key: Qt.Key_Tab, mods: Qt.ControlModifier, typed: "", moved: true })
            return rows
        }
        function test_tabInFields(data) {
            const form = createTemporaryObject(fields, top)
            const field = find(form, data.focus)
            verify(field, data.focus)
            field.forceActiveFocus()
            keyClick(data.key, data.mods)
            compare(field.text, data.typed, "typed into the field")
            compare(!field.activeFocus, data.moved, "the focus moved on")
            if (data.moved) {
                const at = form.Window.activeFocusItem
                verify(at && at !== field && at.parent === form, "the next control in the chain: " + at)
                verify(at.focusReason === Qt.TabFocusReason || at.focusReason === Qt.BacktabFocusReason
                       || at.focusReason === undefined, "as Tab moves it")
            }
        }

        // A focused item that hides or is turned off hands the keyboard to what shows beside it,
        // at once: every key then acts there, and Escape is the window's again.
        function test_focusLeftBehind_data() {
            const rows = []
            for (const how of ["hidden", "disabled"]) {
                rows.push({ tag: how + " Space", how: how, key: Qt.Key_Space, log: ["shown"], back: 0 })
                rows.push({ tag: how + " Return", how: how, key: Qt.Key_Return, log: ["shown"], back: 0 })
                rows.push({ tag: how + " Escape", how: how, key: Qt.Key_Escape, log: [], back: 1 })
                rows.push({ tag: how + " Ctrl+W", how: how, key: Qt.Key_W, mods: Qt.ControlModifier, log: [], back: 1 })
                rows.push({ tag: how + " Tab", how: how, key: Qt.Key_Tab, log: [], back: 0 })
                rows.push({ tag: how + ", no key", how: how, log: [], back: 0 })
            }
            return rows
        }
        function test_focusLeftBehind(data) {
            const stage = createTemporaryObject(leftScreen, top)
            const left = find(stage, "leftButton")
            const shown = find(stage, "shownButton")
            left.forceActiveFocus()
            if (data.how === "hidden")
                stage.gone.visible = false
            else
                stage.gone.enabled = false
            if (data.key === undefined)
                tryVerify(() => shown.activeFocus, 2000, "the keyboard moved on by itself")
            else
                keyClick(data.key, data.mods || Qt.NoModifier)
            compare(stage.log, data.log)
            compare(stage.back, data.back)
            verify(shown.activeFocus)
            // Shown again, the item does not take the keyboard back.
            stage.gone.visible = true
            stage.gone.enabled = true
            verify(shown.activeFocus)
        }

        // In a layer, the keyboard goes to the nearest control of the same layer: the next one
        // beside it, else the one before it, else further out in the layer, and with nothing
        // left the layer itself, so Escape still closes that layer (never the sheet around it).
        // Each step hides or turns off the focused control; "to" is where the keyboard goes.
        function test_hidingInALayer_data() {
            const rows = []
            for (const how of ["hidden", "disabled"])
                rows.push({ tag: how, how: how, steps: [
                    { from: "middle", to: "last" },
                    { from: "last", to: "first" },
                    { from: "first", to: "further" },
                    { from: "further", to: "pushed" } ] })
            return rows
        }
        function test_hidingInALayer(data) {
            const stage = createTemporaryObject(hidingControls, top)
            stage.sheet.open()
            tryVerify(() => stage.sheet.opened)
            const named = name => find(stage.Window.contentItem, name)
            named(data.steps[0].from).forceActiveFocus()
            for (const step of data.steps) {
                const from = named(step.from)
                verify(from.activeFocus, step.from + " has the keyboard")
                if (data.how === "hidden")
                    from.visible = false
                else
                    from.enabled = false
                tryVerify(() => named(step.to).activeFocus, 2000, step.from + " handed the keyboard to " + step.to)
            }
            verify(!named("sheetButton").activeFocus)
            keyClick(Qt.Key_Escape)
            compare(stage.log, ["pushed closed"])
            verify(stage.sheet.opened)
        }

        // The keyboard shows where it went when it was shown where it left (Tab came there),
        // so Return is never pressed on a control the user cannot see has it.
        function test_handOnKeepsTheRing() {
            const stage = createTemporaryObject(hidingControls, top)
            stage.sheet.open()
            tryVerify(() => stage.sheet.opened)
            const named = name => find(stage.Window.contentItem, name)
            named("first").forceActiveFocus(Qt.TabFocusReason)
            verify(named("first").visualFocus)
            named("first").visible = false
            tryVerify(() => named("middle").activeFocus)
            verify(named("middle").visualFocus)
        }

        // What takes the keyboard by itself when a control hides (a screen handing it to its
        // next field) keeps it.
        function test_aHandOverOfItsOwnStands() {
            const stage = createTemporaryObject(hidingControls, top)
            stage.sheet.open()
            tryVerify(() => stage.sheet.opened)
            const named = name => find(stage.Window.contentItem, name)
            named("first").forceActiveFocus()
            named("first").visible = false
            named("further").forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(stage.log, ["further"])
            verify(named("further").activeFocus)
        }

        // With a modal sheet open, a focus left behind it goes into the sheet at the first key:
        // nothing behind is pressed, and Tab goes round inside the sheet.
        function test_behindAModalSheet_data() {
            return [
                { tag: "Space", key: Qt.Key_Space },
                { tag: "Return", key: Qt.Key_Return },
                { tag: "Tab", key: Qt.Key_Tab },
                { tag: "a letter", key: Qt.Key_A }
            ]
        }
        function test_behindAModalSheet(data) {
            const stage = createTemporaryObject(layers, top)
            stage.sheet.open()
            tryVerify(() => stage.sheet.opened)
            const behind = find(stage, "behind")
            behind.forceActiveFocus()
            verify(behind.activeFocus)
            keyClick(data.key)
            compare(stage.log, [])
            const at = stage.Window.activeFocusItem
            verify(at && !behind.activeFocus, "the keyboard left the button behind")
            let inSheet = false
            for (let up = at; up; up = up.parent)
                inSheet = inSheet || up === stage.sheet.contentItem.parent
            verify(inSheet, "the keyboard is in the sheet: " + at)
            verify(stage.sheet.visible)
            for (let i = 0; i < 6; ++i) {
                keyClick(Qt.Key_Tab)
                verify(!behind.activeFocus, "Tab reached the button behind")
            }
        }

        // A layer declared inside a popup (a question over a dialog) keeps Tab and Shift+Tab
        // among its own controls.
        function test_tabInsideInnerLayer_data() {
            return [
                { tag: "Tab", key: Qt.Key_Tab, mods: Qt.NoModifier },
                { tag: "Shift+Tab", key: Qt.Key_Backtab, mods: Qt.ShiftModifier }
            ]
        }
        function test_tabInsideInnerLayer(data) {
            const stage = createTemporaryObject(layers, top)
            stage.sheet.open()
            stage.inner.visible = true
            tryVerify(() => stage.sheet.opened)
            find(stage.Window.contentItem, "inInner").forceActiveFocus()
            const reached = new Set()
            for (let i = 0; i < 6; ++i) {
                keyClick(data.key, data.mods)
                const at = stage.Window.activeFocusItem
                verify(at && (at.objectName === "inInner" || at.objectName === "inInner2"), "Tab left the inner layer for " + at)
                reached.add(at.objectName)
            }
            compare(reached.size, 2)
            keyClick(Qt.Key_Escape)
            compare(stage.log, ["inner closed"])
            verify(stage.sheet.visible)
        }
    }
}
