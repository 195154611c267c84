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
                        PressButton { objectName: "inInner"; width: 40; height: 20 }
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
    }
}
