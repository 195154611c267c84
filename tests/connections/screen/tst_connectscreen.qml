import QtQuick
import QtTest
import Tamsor.Connections
import Tamsor.ConnectionsTest
import Tamsor.Shell

// The Connect screen with a hub against the stand-in: the key box's states, the provider
// cards, the search, the app cards, the custom card and the Higgsfield block, as tables; and
// the screenshots of its main states, in the language of this run.
Item {
    id: top
    width: 760
    height: 1500

    Component {
        id: screenMaker
        ConnectScreen {}
    }

    TestCase {
        id: t
        name: "ConnectScreen"
        when: windowShown

        property var screen: null
        readonly property var hub: screen ? screen.hub : null
        readonly property bool ar: ConnectTest.lang() === "ar"
        function tr(en, arText) { return ar ? arText : en }

        function a(n) { return "a".repeat(n) }

        // A screen whose first load answers with these keys, Higgsfield status and device list.
        function make(keys, hf, device) {
            ConnectTest.reset()
            if (device)
                ConnectTest.setDevice(device)
            ConnectTest.answer("keys", 200, { keys: keys || {} }, 0, 1)
            ConnectTest.answer("hf_status", 200, hf || { connected: false }, 0, 1)
            ConnectTest.answer("mcp_list", 200, { connected: [] }, 0, 1)
            ConnectTest.answer("mcp_search", 200, { apps: [] }, 0, 1)
            screen = createTemporaryObject(screenMaker, top, { width: top.width, height: top.height })
            verify(screen)
            tryCompare(hub, "loading", false)
            tryVerify(function () { return ConnectTest.requests("mcp_search").length === 1 }, 3000)
            tryCompare(hub, "searching", false)
            return screen
        }
        function child(name) { return findChild(screen, name) }
        // Clicks once the layout has settled (cards spring open and closed).
        function click(item) {
            wait(600)
            mouseClick(item)
        }
        function inCard(card, name) { return findChild(card, name) }
        function card(id) { return child("company-" + id) }
        function box(cardItem) {
            // The key box is the column holding the field, the line and the button.
            return inCard(cardItem, "keyField").parent.parent
        }
        function shoot(name) {
            const path = ConnectTest.shot(name)
            if (path === "")
                return
            wait(700)
            const image = grabImage(screen)
            image.save(path)
        }

        function cleanup() {
            ConnectTest.clearClipboard()
        }

        // --- The key box ---

        function test_keyBox_data() {
            return [
                { tag: "empty", typed: "", busy: "", border: "transparent", line: "", label: "Check and save", on: false },
                { tag: "another provider's form", typed: "sk-ant-" + a(20), busy: "", border: "transparent",
                  line: "That's an Anthropic key: paste it in the Anthropic box.", label: "Check and save", on: true },
                { tag: "its own form", typed: "sk-" + a(20), busy: "", border: "mint",
                  line: "Looks like a OpenAI key. Tap Check and save.", label: "Check and save", on: true },
                { tag: "blanks only", typed: "   ", busy: "", border: "transparent",
                  line: "OpenAI keys start with sk-. Copy the whole key.", label: "Check and save", on: true },
                { tag: "saving", typed: "sk-" + a(20), busy: "save", border: "mint",
                  line: "Looks like a OpenAI key. Tap Check and save.", label: "Checking with them…", on: false },
                { tag: "failed", typed: "sk-" + a(20), busy: "fail", border: "red",
                  line: "OpenAI said no.", label: "Check and save", on: true },
                { tag: "another operation busy", typed: "sk-" + a(20), busy: "other", border: "mint",
                  line: "Looks like a OpenAI key. Tap Check and save.", label: "Check and save", on: false }
            ]
        }
        function test_keyBox(data) {
            if (ar && data.line !== "" && data.busy !== "fail")
                skip("the verdicts' Arabic sentences are checked in the C++ table")
            make()
            hub.open = "openai"
            const c = card("openai")
            const b = box(c)
            const field = inCard(c, "keyField")
            if (data.typed !== "") {
                field.forceActiveFocus()
                field.text = data.typed
                field.textEdited()
            }
            if (data.busy === "save") {
                ConnectTest.answer("keys", 200, { keys: {} }, 2)
                click(inCard(c, "save"))
                tryCompare(hub, "busy", "openai")
            } else if (data.busy === "fail") {
                ConnectTest.reset()
                ConnectTest.answer("keys", 400, { error: "OpenAI said no." })
                click(inCard(c, "save"))
                tryCompare(hub, "busy", "")
            } else if (data.busy === "other") {
                ConnectTest.answer("mcp_start", 200, { open: true }, 2)
                hub.startConnect({ id: "x", name: "X", url: "https://x" }, "")
                tryCompare(hub, "busy", "https://x")
            }
            const colors = { transparent: Qt.rgba(0, 0, 0, 0), mint: Ink.mint, red: Ink.red }
            verify(Qt.colorEqual(b.borderColor, colors[data.border]), "border " + b.borderColor)
            const message = inCard(c, "message")
            compare(message.visible, data.line !== "")
            if (data.line !== "")
                compare(message.say, data.line)
            const save = inCard(c, "save")
            compare(save.enabled, data.on)
            if (!ar)
                compare(save.Accessible.name, data.label)
            tryCompare(hub, "busy", "", 5000)
        }

        // Return and keypad Enter in the key box: "Check and save" from the field, the focused
        // button itself elsewhere; nothing while the field is empty.
        function test_keyBoxReturn_data() {
            return [
                { tag: "Return in the field", typed: "sk-" + a(20), focus: "keyField", key: Qt.Key_Return, saved: 1 },
                { tag: "keypad Enter in the field", typed: "sk-" + a(20), focus: "keyField", key: Qt.Key_Enter, saved: 1 },
                { tag: "empty field", typed: "", focus: "keyField", key: Qt.Key_Return, saved: 0 },
                { tag: "Return on Paste", typed: "sk-" + a(20), focus: "paste", key: Qt.Key_Return, saved: 0, pasted: "sk-pasted" }
            ]
        }
        function test_keyBoxReturn(data) {
            make()
            hub.open = "openai"
            ConnectTest.setClipboard("sk-pasted")
            const c = card("openai")
            const field = inCard(c, "keyField")
            if (data.typed !== "") {
                field.forceActiveFocus()
                field.text = data.typed
                field.textEdited()
            }
            ConnectTest.answer("keys", 200, { keys: {} })
            inCard(c, data.focus).forceActiveFocus(Qt.TabFocusReason)
            keyClick(data.key, data.key === Qt.Key_Enter ? Qt.KeypadModifier : Qt.NoModifier)
            if (data.saved)
                tryVerify(() => ConnectTest.requests("keys").some(r => r.method === "POST"), 3000, "a save sent")
            tryCompare(hub, "busy", "", 5000)
            const sent = ConnectTest.requests("keys").filter(r => r.method === "POST")
            compare(sent.length, data.saved)
            if (data.saved)
                compare(sent[0].body.key, data.typed)
            if (data.pasted)
                compare(hub.typed.openai, data.pasted)
        }

        function test_paste_data() {
            return [
                { tag: "text", clip: "sk-pasted", expect: "sk-pasted" },
                { tag: "blanks around", clip: "  \n sk-pasted\t \n", expect: "sk-pasted" },
                { tag: "nothing", clip: null, expect: "" }
            ]
        }
        function test_paste(data) {
            make()
            hub.open = "openai"
            hub.type("openai", "old text")
            hub.setErr("openai", "That key was refused.")
            const c = card("openai")
            verify(Qt.colorEqual(box(c).borderColor, Ink.red))
            if (data.clip === null)
                ConnectTest.clearClipboard()
            else
                ConnectTest.setClipboard(data.clip)
            const pb = inCard(c, "paste")
            click(pb)
            compare(hub.typed.openai, data.expect)
            compare(hub.errs.openai, undefined)
            verify(!Qt.colorEqual(box(c).borderColor, Ink.red))
            compare(inCard(c, "keyField").text, data.expect)
        }

        // --- Provider cards ---

        function test_savedKeyAndRemove() {
            make({ openai: "…wxyz" })
            hub.open = "openai"
            const c = card("openai")
            const saved = inCard(c, "savedRow")
            verify(saved.visible)
            verify(!inCard(c, "keyField").visible)
            ConnectTest.answer("keys", 200, { keys: {} })
            click(inCard(c, "remove"))
            tryVerify(function () { return !saved.visible })
            const sent = ConnectTest.requests("keys").filter(function (r) { return r.method === "POST" })
            compare(sent.length, 1)
            compare(sent[0].body.key, "")
            compare(sent[0].body.provider, "openai")
            verify(inCard(c, "keyField").visible)
            compare(inCard(c, "keyField").text, "")
            compare(hub.open, "openai")
        }

        // Remove waits while another operation runs, so two answers cannot race.
        function test_removeWaitsWhileBusy() {
            make({ openai: "…wxyz" })
            hub.open = "openai"
            ConnectTest.answer("mcp_start", 200, { open: true }, 1.5)
            hub.startConnect({ id: "x", name: "X", url: "https://x" }, "")
            tryCompare(hub, "busy", "https://x")
            const remove = inCard(card("openai"), "remove")
            verify(!remove.enabled)
            click(remove)
            tryCompare(hub, "busy", "", 5000)
            verify(remove.enabled)
            compare(ConnectTest.requests("keys").filter(function (r) { return r.method === "POST" }).length, 0)
        }

        function test_higgsfieldCard_data() {
            return [
                { tag: "signed out, no key", keys: {}, hf: { connected: false }, useKey: true, account: "hfSignIn", mark: false },
                { tag: "signed in, no key", keys: {}, hf: { connected: true }, useKey: true, account: "hfDisconnect", mark: true },
                { tag: "signed in, saved key", keys: { higgsfield: "…9f" }, hf: { connected: true }, useKey: false,
                  account: "hfDisconnect", mark: true }
            ]
        }
        function test_higgsfieldCard(data) {
            make(data.keys, data.hf)
            hub.open = "higgsfield"
            const c = card("higgsfield")
            verify(inCard(c, data.account).visible)
            compare(inCard(c, "useKey").visible, data.useKey)
            compare(inCard(c, "savedRow").visible, !data.useKey)
            verify(!inCard(c, "keyField").visible)
            compare(findChild(c, "connectChip").visible, !data.mark)
            if (!data.useKey)
                return
            click(inCard(c, "useKey"))
            verify(!inCard(c, "useKey").visible)
            verify(inCard(c, "keyField").visible)
            compare(box(c).placeholder, "KeyID:Secret")
        }

        function test_higgsfieldAfterRemove_data() {
            return [ { tag: "switch not used", used: false }, { tag: "switch used", used: true } ]
        }
        function test_higgsfieldAfterRemove(data) {
            make({ higgsfield: "…9f" })
            hub.open = "higgsfield"
            if (data.used)
                hub.setTokenMode("higgsfield", true)
            const c = card("higgsfield")
            ConnectTest.answer("keys", 200, { keys: {} })
            click(inCard(c, "remove"))
            tryVerify(function () { return !inCard(c, "savedRow").visible })
            compare(inCard(c, "useKey").visible, !data.used)
            compare(inCard(c, "keyField").visible, data.used)
        }

        function test_oneCardOpen() {
            make()
            click(findChild(card("openai"), "row"))
            compare(hub.open, "openai")
            click(findChild(card("gemini"), "row"))
            compare(hub.open, "gemini")
            click(findChild(card("gemini"), "row"))
            compare(hub.open, "")
        }

        // --- Search ---

        function test_search_data() {
            return [
                { tag: "no provider matches", q: "notion", companies: 0, subtitle: 2, nothing: true },
                { tag: "blanks only", q: "   ", companies: 5, subtitle: 2, nothing: true },
                { tag: "empty", q: "", companies: 5, subtitle: 1, nothing: false },
                { tag: "gpt", q: "GPT", companies: 1, subtitle: 2, nothing: true }
            ]
        }
        function test_search(data) {
            make()
            hub.q = data.q
            compare(hub.shownCompanies.length, data.companies)
            compare(child("companiesHeader").visible, data.companies > 0)
            verify(child("appsHeader").visible)
            compare(child("appsHeader").subtitle, data.subtitle === 1 ? tr("Tamsor uses them while he works", "يستخدمها تامسور أثناء عمله")
                                                                       : tr("From Tamsor's list and the MCP registry", "من قائمة تامسور وسجل MCP"))
            compare(child("clearSearch").visible, data.q !== "")
            tryCompare(hub, "searching", false, 3000)
            tryVerify(function () { return ConnectTest.requests("mcp_search").length >= (data.q === "" ? 1 : 2) }, 3000)
            tryCompare(hub, "searching", false, 3000)
            compare(child("nothingFound").visible, data.nothing)
            verify(child("customCard").visible)
        }

        function test_spinnerOnlyWithoutEarlierResults() {
            make()
            ConnectTest.reset()
            ConnectTest.answer("mcp_search", 200, { apps: [{ name: "Big Notes", url: "https://n", site: "bignotes.example" }] }, 0.8)
            hub.q = "notes"
            tryCompare(hub, "searching", true, 3000)
            verify(child("searchSpinner").visible)
            tryCompare(hub, "searching", false, 4000)
            verify(!child("searchSpinner").visible)
            hub.q = "notes b"
            tryCompare(hub, "searching", true, 3000)
            verify(!child("searchSpinner").visible)
            compare(hub.apps.length, 1)
            tryCompare(hub, "searching", false, 4000)
        }

        // --- App cards ---

        function withApps(apps, device) {
            make({}, { connected: false }, device)
            ConnectTest.answer("mcp_search", 200, { apps: apps })
            ConnectTest.find(hub)
            compare(hub.apps.length, apps.length)
        }

        // The screen says how long what is connected here lasts when it is not for good: until
        // the app quits without a keyring, until the user logs out when only the session
        // keyring takes it; so does an app's token box, while a provider's key goes to the
        // service and its box says nothing of it. The note follows a write that lands
        // elsewhere while the screen is open.
        function test_noKeyring_data() {
            return [{ tag: "no keyring", keyring: "none", until: "quit" },
                    { tag: "a keyring", keyring: "login", until: "" },
                    { tag: "the session keyring only", keyring: "session", until: "logout" }]
        }
        function noteText(until, compact) {
            if (until === "logout")
                return compact ? tr("Kept until you log out: the login keyring didn't take it.",
                                    "محفوظ حتى تسجّل الخروج: لم تقبله سلسلة مفاتيح الدخول.")
                               : tr("The login keyring didn't take them, so the apps you connect here and your sign-in are kept only until you log out of this computer.",
                                    "لم تقبلها سلسلة مفاتيح الدخول، لذا تبقى التطبيقات التي تربطها هنا وتسجيل دخولك محفوظة حتى تسجّل الخروج من هذا الحاسوب فقط.")
            return compact ? tr("Kept until you quit: no keyring is available.",
                                "محفوظ حتى تُغلق التطبيق: لا تتوفر سلسلة مفاتيح.")
                           : tr("No keyring is available on this computer, so the apps you connect here and your sign-in are kept only until you quit Tamsor.",
                                "لا تتوفر سلسلة مفاتيح على هذا الحاسوب، لذا تبقى التطبيقات التي تربطها هنا وتسجيل دخولك محفوظة حتى تُغلق تامسور فقط.")
        }
        function test_noKeyring(data) {
            ConnectTest.useKeyring(data.keyring)
            withApps([{ id: "t", name: "Taskboard", url: "https://t", site: "taskboard.example", tokenOnly: true,
                        token: "https://taskboard.example/settings/tokens" }])
            const note = child("noKeyring")
            tryCompare(hub, "keptUntil", data.until)
            tryCompare(note, "visible", data.until !== "")
            if (data.until !== "")
                compare(note.children[1].text, noteText(data.until, false))
            hub.open = "https://t"
            const kept = inCard(child("app-https://t"), "keptNote")
            compare(kept.visible, data.until !== "")
            if (data.until !== "")
                compare(kept.children[1].text, noteText(data.until, true))
            hub.open = "openai"
            verify(!inCard(card("openai"), "keptNote").visible)
            if (data.until === "quit")
                shoot("connect-no-keyring")
            if (data.until === "logout")
                shoot("connect-session-keyring")
            if (data.keyring === "login") {
                // The login keyring is locked meanwhile: the list saved next lives in the
                // session keyring only, and the screen says so at once.
                ConnectTest.refuseLogin(true)
                ConnectTest.setDevice("[]")
                tryCompare(hub, "keptUntil", "logout")
                tryCompare(note, "visible", true)
                compare(note.children[1].text, noteText("logout", false))
            }
            ConnectTest.useKeyring("none")
        }

        function test_tokenOnlyConnected() {
            withApps([{ id: "t", name: "Taskboard", url: "https://t", site: "taskboard.example", tokenOnly: true }],
                     "[{\"name\":\"taskboard\",\"token\":\"x\",\"url\":\"https://t\"}]")
            hub.open = "https://t"
            const c = child("app-https://t")
            verify(inCard(c, "connectedRow").visible)
            verify(!inCard(c, "keyField").visible)
            verify(!inCard(c, "tokenHeading").visible)
        }

        function test_disconnectReturnsToTheTokenSteps() {
            withApps([{ id: "n", name: "Big Notes", url: "https://n", site: "bignotes.example" }],
                     "[{\"name\":\"big-notes\",\"token\":\"\",\"url\":\"https://n\"}]")
            hub.setTokenMode("https://n", true)
            hub.open = "https://n"
            const c = child("app-https://n")
            ConnectTest.answer("mcp_disconnect", 200, {})
            click(inCard(c, "disconnect"))
            tryVerify(function () { return !inCard(c, "connectedRow").visible })
            verify(inCard(c, "keyField").visible)
            verify(!inCard(c, "tokenHeading").visible)
            compare(ConnectTest.device(), "[]")
        }

        function test_tokenCheck_data() {
            return [
                { tag: "15", text: "123456789012345", ok: false },
                { tag: "15 with blanks", text: "  123456789012345 \n", ok: false },
                { tag: "16", text: "1234567890123456", ok: true }
            ]
        }
        function test_tokenCheck(data) {
            withApps([{ id: "t", name: "Taskboard", url: "https://t", site: "taskboard.example", tokenOnly: true,
                        token: "https://taskboard.example/settings/tokens" }])
            hub.open = "https://t"
            const c = child("app-https://t")
            verify(inCard(c, "tokenHeading").visible)
            hub.type("https://t", data.text)
            const b = box(c)
            compare(b.check.ok, data.ok)
            compare(b.check.say, data.ok ? tr("Looks like a full token", "يبدو رمزًا كاملًا")
                                         : tr("That looks too short: copy the whole token", "قصير جدًا: انسخ الرمز كاملًا"))
            verify(inCard(c, "save").enabled)
            click(inCard(c, "save"))
            compare(JSON.parse(ConnectTest.device())[0].token, data.text.trim())
            compare(hub.open, "")
        }

        function test_onlyTheRunningAppSaysOpening() {
            withApps([{ id: "a", name: "Alpha", url: "https://a", site: "a.example" },
                      { id: "b", name: "Beta", url: "https://b", site: "b.example" }])
            ConnectTest.answer("mcp_start", 200, { open: true }, 1.5)
            hub.open = "https://a"
            click(inCard(child("app-https://a"), "signIn"))
            tryCompare(hub, "busy", "https://a")
            const signIn = inCard(child("app-https://a"), "signIn")
            compare(signIn.label, tr("Opening Alpha…", "يفتح Alpha…"))
            verify(!signIn.enabled)
            hub.open = "https://b"
            const other = inCard(child("app-https://b"), "signIn")
            compare(other.label, tr("Sign in with Beta", "سجّل الدخول بـ Beta"))
            verify(!other.enabled)
            hub.custom = "https://mcp.foo.com"
            verify(!child("customConnect").enabled)
            tryCompare(hub, "busy", "", 5000)
            verify(hub.isOn({ url: "https://a" }))
        }

        // --- The custom card ---

        function test_customCard_data() {
            return [
                { tag: "leading blank", typed: " https://mcp.foo.com", on: false },
                { tag: "capitals", typed: "HTTPS://mcp.foo.com", on: false },
                { tag: "https", typed: "https://mcp.foo.com/mcp", on: true },
                { tag: "http", typed: "http://mcp.foo.com/mcp", on: false }
            ]
        }
        function test_customCard(data) {
            make()
            const field = child("customField")
            field.text = data.typed
            field.textEdited()
            compare(hub.custom, data.typed)
            compare(child("customConnect").enabled, data.on)
            compare(child("customConnect").ready, data.on)
        }

        function test_customPaste_data() {
            return [
                { tag: "trims, keeps capitals", clip: "  HTTPS://Mcp.Foo.com/mcp \n", expect: "HTTPS://Mcp.Foo.com/mcp", on: false },
                { tag: "empty clipboard", clip: null, expect: "", on: false }
            ]
        }
        function test_customPaste(data) {
            make()
            hub.custom = "https://old"
            if (data.clip === null)
                ConnectTest.clearClipboard()
            else
                ConnectTest.setClipboard(data.clip)
            click(child("customPaste"))
            compare(hub.custom, data.expect)
            compare(child("customField").text, data.expect)
            compare(child("customConnect").enabled, data.on)
        }

        // --- The Higgsfield block ---

        function test_higgsfieldBlock_data() {
            return [
                { tag: "no balance", hf: { connected: true }, row: false },
                { tag: "number balance", hf: { connected: true, balance: 12.4 }, row: false },
                { tag: "empty balance", hf: { connected: true, balance: "" }, row: false },
                { tag: "text balance", hf: { connected: true, balance: "$12.40" }, row: true }
            ]
        }
        function test_higgsfieldBlock(data) {
            make({}, data.hf)
            hub.open = "higgsfield"
            const c = card("higgsfield")
            verify(inCard(c, "hfDisconnect").visible)
            verify(!inCard(c, "hfSignIn").visible)
            compare(inCard(c, "balanceRow").visible, data.row)
            verify(hub.connectedNames.indexOf(tr("Higgsfield account", "حساب Higgsfield")) >= 0)
        }

        function test_faviconLookup() {
            make()
            const icon = hub.favicon("bignotes.example").toString()
            compare(icon, "https://127.0.0.1:1/favicons?domain=bignotes.example&sz=128")
            compare(hub.favicon("bad host/x").toString(), "")
        }

        // --- Screenshots ---

        function test_shots() {
            make({ gemini: "…Q2xz" }, { connected: true, balance: "$12.40" },
                 "[{\"name\":\"big-notes\",\"token\":\"\",\"url\":\"https://mcp.bignotes.example/mcp\"}]")
            hub.open = "openai"
            hub.type("openai", "sk-" + a(30))
            shoot("connect-providers")

            ConnectTest.answer("mcp_search", 200, { apps: [
                { id: "t", name: "Taskboard", url: "https://mcp.taskboard.example/sse", what: tr("Boards, tasks and due dates", "لوحات ومهام ومواعيد"),
                  site: "taskboard.example", token: "https://taskboard.example/settings/tokens", tokenOnly: true },
                { id: "w", name: "Open Weather", url: "https://mcp.weather.example/mcp", what: tr("Forecasts for any place", "توقعات الطقس لأي مكان"),
                  site: "weather.example" } ] })
            hub.q = "a"
            tryVerify(function () { return hub.apps.length === 2 }, 4000)
            hub.open = "https://mcp.taskboard.example/sse"
            hub.type("https://mcp.taskboard.example/sse", "1234567890abcdefgh")
            child("scroller").contentY = child("appsHeader").y - 20
            shoot("connect-apps")

            hub.q = ""
            tryCompare(hub, "searching", false, 4000)
            child("scroller").contentY = 0
            hub.open = "higgsfield"
            waitForRendering(screen)
            const c = card("higgsfield")
            child("scroller").contentY = Math.max(0, c.y - 120)
            shoot("connect-higgsfield")
        }
    }
}
