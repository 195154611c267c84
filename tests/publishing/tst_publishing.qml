import QtQuick
import QtTest
import Tamsor.Builder
import Tamsor.Publishing
import Tamsor.PublishingTest
import Tamsor.Service
import Tamsor.Shell

// The publishing panel over a real build session whose fields are set directly: the hosting
// card, tables and paste cards, the account rows and their buttons, the connect sheet with the
// key-file reader, the custom domain block and the versions; screenshots in both languages.
Item {
    id: window
    width: 760
    height: 1400

    Component {
        id: panelMaker
        Item {
            id: frame
            property alias panel: panel
            property var session
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            Rectangle { anchors.fill: parent; color: Ink.paper }
            ShipPanel {
                id: panel
                anchors.fill: parent
                session: frame.session
            }
        }
    }
    Component {
        id: sheetMaker
        Item {
            id: sheetFrame
            property alias sheet: sheet
            property var session
            property var kind
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            ConnectSheet {
                id: sheet
                anchors.fill: parent
                session: sheetFrame.session
                kind: sheetFrame.kind
            }
        }
    }
    Component {
        id: blockMaker
        Item {
            id: blockFrame
            property alias block: block
            property var session
            Rectangle { anchors.fill: parent; color: Ink.card }
            DomainBlock {
                id: block
                width: parent.width - 28
                x: 14
                session: blockFrame.session
            }
        }
    }

    function find(item, test) {
        if (!item)
            return null
        if (test(item))
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], test)
            if (found)
                return found
        }
        return null
    }
    function named(root, name) {
        return find(root, i => i.objectName === name)
    }
    function all(root, test, out) {
        out = out || []
        if (!root)
            return out
        if (test(root))
            out.push(root)
        for (let i = 0; i < root.children.length; ++i)
            all(root.children[i], test, out)
        return out
    }
    function shown(item) {
        for (let i = item; i; i = i.parent)
            if (!i.visible)
                return false
        return true
    }
    function label(button) {
        return named(button, "label").text
    }

    TestCase {
        name: "Publishing"
        when: windowShown

        property var frame

        function openPanel(session) {
            frame = createTemporaryObject(panelMaker, window, { session: session, width: window.width, height: window.height })
            verify(frame)
            waitForRendering(frame)
            return frame.panel
        }
        function openSheet(session, raw) {
            frame = createTemporaryObject(sheetMaker, window, { session: session, kind: Publish.kind(raw), width: 520, height: 640 })
            verify(frame)
            waitForRendering(frame)
            return frame.sheet
        }
        function openBlock(session) {
            frame = createTemporaryObject(blockMaker, window, { session: session, width: 560, height: 700 })
            verify(frame)
            waitForRendering(frame)
            return frame.block
        }
        function row(panel, raw) {
            return named(panel, "target-" + raw)
        }
        function lang(code) {
            Store.lang = code
            PublishTest.setLang(code)
        }

        function init() {
            lang("en")
            Appearance.forced = "light"
            PublishTest.reset()
        }

        // --- The panel ---

        function test_noSlug() {
            const session = PublishTest.make("p1", undefined)
            PublishTest.set(session, { domainsOn: true, connections: { vercel: {}, github: {} } })
            const panel = openPanel(session)
            compare(named(panel, "siteLine").text, "Publishes when the build finishes")
            verify(!shown(named(panel, "copyLink")))
            verify(!shown(named(panel, "share")))
            verify(!shown(named(panel, "domainBlock")))
            for (const raw of ["vercel", "github"]) {
                const ship = named(row(panel, raw), "ship")
                verify(shown(ship))
                verify(!ship.enabled)
                compare(ship.fill, Ink.ink3)
            }
        }

        function test_copyLink() {
            const session = PublishTest.make("p1", "abc")
            const panel = openPanel(session)
            compare(named(panel, "siteLine").text, "sites.tamsor.test/s/abc/")
            const copy = named(panel, "copyLink")
            compare(label(copy), "Copy link")
            mouseClick(copy)
            compare(PublishTest.clipboardAddress(), session.siteURL.toString())
            verify(PublishTest.clipboardAddress().endsWith("/s/abc/"))
            compare(PublishTest.clipboardText(), session.siteURL.toString())
            compare(label(copy), "Copied")
            mouseClick(copy)
            compare(label(copy), "Copied")
            const ship = named(row(panel, "vercel"), "ship")
            verify(!shown(ship), "not connected: Connect instead")
        }

        function test_shareAddress_data() {
            return [
                { tag: "live with an address", domain: { name: "shop.a.test", live: true, url: "https://shop.a.test/" }, share: "https://shop.a.test/" },
                { tag: "not live", domain: { name: "shop.a.test", live: false, url: "https://shop.a.test/" }, share: "site" },
                { tag: "live without an address", domain: { name: "shop.a.test", live: true }, share: "site" },
                { tag: "no domain", domain: {}, share: "site" },
            ]
        }
        function test_shareAddress(data) {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { domain: data.domain })
            const panel = openPanel(session)
            compare(panel.shareAddress.toString(), data.share === "site" ? session.siteURL.toString() : data.share)
            compare(named(panel, "shareMenu").url.toString(), panel.shareAddress.toString())
            mouseClick(named(panel, "copyLink"))
            compare(PublishTest.clipboardAddress(), session.siteURL.toString())
        }

        function test_tables_data() {
            return [
                { tag: "none", tables: [], shown: false },
                { tag: "one", tables: ["signups"], shown: true, title: "It needs 1 table in your database", names: "signups" },
                { tag: "three", tables: ["a", "b", "c"], shown: true, title: "It needs 3 tables in your database", names: "a · b · c" },
            ]
        }
        function test_tables(data) {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { schema: { tables: data.tables, sql: "create table a();" } })
            const panel = openPanel(session)
            compare(shown(named(panel, "tables")), data.shown)
            if (!data.shown)
                return
            compare(named(panel, "tablesTitle").text, data.title)
            compare(named(panel, "tableNames").text, data.names)
        }

        function test_tablesButton_data() {
            return [
                { tag: "no supabase", connected: false, shipping: undefined, text: "Connect Supabase first", enabled: true, busy: false },
                { tag: "no supabase, busy", connected: false, shipping: "vercel", text: "Connect Supabase first", enabled: true, busy: false },
                { tag: "supabase", connected: true, shipping: undefined, text: "Add them to my database", enabled: true, busy: false },
                { tag: "supabase, db", connected: true, shipping: "db", text: "Add them to my database", enabled: false, busy: true },
                { tag: "supabase, a deploy", connected: true, shipping: "vercel", text: "Add them to my database", enabled: false, busy: false },
            ]
        }
        function test_tablesButton(data) {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { schema: { tables: ["a"], sql: "x" }, connections: data.connected ? { supabase: {} } : {},
                                       shipping: data.shipping })
            const panel = openPanel(session)
            const button = named(panel, "tablesButton")
            compare(label(button), data.text)
            compare(button.enabled, data.enabled)
            compare(button.busy, data.busy)
            const supabaseRow = row(panel, "supabase")
            compare(shown(named(supabaseRow, "connect")), !data.connected)
            verify(!shown(named(supabaseRow, "ship")), "a database has no deploy")
            compare(shown(named(supabaseRow, "menuButton")), data.connected)
            if (!data.connected) {
                mouseClick(button)
                compare(panel.modal.id, "c-supabase")
                panel.modal = undefined
            }
        }

        function test_applyTables() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_db_apply" }, delay: 0.3, json: { tables: ["a"] } }])
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { schema: { tables: ["a"], sql: "x" }, connections: { supabase: {} } })
            const panel = openPanel(session)
            mouseClick(named(panel, "tablesButton"))
            compare(session.shipping, "db")
            verify(named(panel, "tablesButton").busy)
            tryVerify(() => !shown(named(panel, "tables")))
            compare(PublishTest.requests("build_db_apply"), [{ project: "p1" }])
        }

        function test_paste_data() {
            return [
                { tag: "with a link", link: "https://supabase.com/dashboard/project/x/sql", open: true },
                { tag: "without", link: undefined, open: false },
            ]
        }
        function test_paste(data) {
            const session = PublishTest.make("p1", "abc")
            const sql = "create table a (\n  id int\n);\n<b>not markup</b>"
            PublishTest.set(session, { pasteSQL: sql, pasteLink: data.link })
            const panel = openPanel(session)
            verify(shown(named(panel, "paste")))
            compare(named(panel, "sql").text, sql)
            compare(shown(named(panel, "openSQL")), data.open)
            if (!data.open)
                compare(named(panel, "copySQL").width, named(panel, "copySQL").parent.width)
            mouseClick(named(panel, "copySQL"))
            compare(PublishTest.clipboardText(), sql)
            compare(PublishTest.clipboardAddress(), "")
            if (data.open) {
                mouseClick(named(panel, "openSQL"))
                compare(panel.modal.id, data.link)
                compare(panel.modal.web.toString(), data.link)
            }
        }

        function test_names_data() {
            return [
                { tag: "login", connection: { login: "ada", user: "x" }, who: "Connected as ada", dot: true },
                { tag: "only ref", connection: { ref: "xyz" }, who: "Connected as xyz", dot: true },
                { tag: "a login that is not text", connection: { login: 5, user: "bob" }, who: "Your hosting on Vercel, with your own domain", dot: false },
                { tag: "empty", connection: {}, who: "Your hosting on Vercel, with your own domain", dot: false },
            ]
        }
        function test_names(data) {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { connections: { vercel: data.connection } })
            const panel = openPanel(session)
            const r = row(panel, "vercel")
            compare(named(r, "who").text, data.who)
            compare(named(r, "connectedDot").visible, data.dot)
            verify(shown(named(r, "menuButton")))
            verify(shown(named(r, "ship")))
            verify(!shown(named(r, "connect")))
            // A row without a connection.
            const other = row(panel, "netlify")
            compare(named(other, "who").text, "Your hosting on Netlify, with your own domain")
            verify(shown(named(other, "connect")))
            verify(!shown(named(other, "menuButton")))
        }

        function test_shipLabels_data() {
            return [
                { tag: "vercel", shipping: "vercel", vercel: "Deploying…", github: "Push again", cloudflare: "Deploy to Cloudflare", busy: "vercel" },
                { tag: "github", shipping: "github", vercel: "Deploy again", github: "Pushing…", cloudflare: "Deploy to Cloudflare", busy: "github" },
                { tag: "dom", shipping: "dom", vercel: "Deploy again", github: "Push again", cloudflare: "Deploy to Cloudflare", busy: "" },
                { tag: "v2", shipping: "v2", vercel: "Deploy again", github: "Push again", cloudflare: "Deploy to Cloudflare", busy: "" },
                { tag: "none", shipping: undefined, vercel: "Deploy again", github: "Push again", cloudflare: "Deploy to Cloudflare", busy: "" },
            ]
        }
        function test_shipLabels(data) {
            const session = PublishTest.make("p1", "abc")
            // "Again" follows the link object alone, with or without a url in it.
            PublishTest.set(session, { connections: { vercel: {}, github: {}, cloudflare: {} },
                                       links: { vercel: { url: "https://a.vercel.app" }, github: {} },
                                       shipping: data.shipping })
            const panel = openPanel(session)
            for (const raw of ["vercel", "github", "cloudflare"]) {
                const ship = named(row(panel, raw), "ship")
                compare(label(ship), data[raw], raw)
                compare(ship.busy, data.busy === raw, raw)
                compare(ship.enabled, data.shipping === undefined, raw)
            }
        }

        function test_ship() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_ship" }, delay: 0.3, json: { url: "https://x.netlify.app/" } }])
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { connections: { netlify: { user: "ada" } } })
            const panel = openPanel(session)
            const r = row(panel, "netlify")
            mouseClick(named(r, "ship"))
            compare(label(named(r, "ship")), "Deploying…")
            verify(named(row(panel, "github"), "connect").enabled, "Connect stays usable")
            tryCompare(named(r, "link"), "visible", true)
            compare(label(named(r, "ship")), "Deploy again")
            compare(PublishTest.requests("build_ship"), [{ project: "p1", kind: "netlify" }])
        }

        function test_links_data() {
            return [
                { tag: "https dropped", url: "https://a.vercel.app/x", text: "a.vercel.app/x" },
                { tag: "http whole", url: "http://a.vercel.app/", text: "http://a.vercel.app/" },
                { tag: "not text", url: 5, text: "" },
            ]
        }
        function test_links(data) {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { connections: { vercel: {} }, links: { vercel: { url: data.url } } })
            const panel = openPanel(session)
            const link = named(row(panel, "vercel"), "link")
            compare(link.visible, data.text !== "")
            if (data.text === "")
                return
            compare(link.contentItem.text, data.text)
            mouseClick(link)
            compare(panel.modal.web.toString(), data.url)
        }

        function test_failureLine() {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { shipError: "Vercel is down. <b>x</b>" })
            const panel = openPanel(session)
            const line = named(panel, "shipError")
            verify(shown(line))
            compare(line.text, "Vercel is down. <b>x</b>")
            compare(line.textFormat, Text.PlainText)
            verify(!shown(named(panel, "versions")))
        }

        function test_menu() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_disconnect" }, status: 503, json: {} }])
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { connections: { github: { login: "ada" } } })
            const panel = openPanel(session)
            const r = row(panel, "github")
            named(r, "menu").choose("change")
            compare(panel.modal.id, "c-github")
            panel.modal = undefined
            named(r, "menu").choose("disconnect")
            tryVerify(() => session.shipError !== undefined)
            // The service still holds the account: the row stays connected and says why.
            compare(session.connections.github.login, "ada")
            compare(named(panel, "shipError").text, "Tamsor's server took too long (503). Tap Try again.")
        }

        function test_sheet() {
            const session = PublishTest.make("p1", "abc")
            const panel = openPanel(session)
            mouseClick(named(row(panel, "vercel"), "connect"))
            compare(panel.modal.id, "c-vercel")
            let sheet
            tryVerify(() => (sheet = find(frame.Window.contentItem, i => i.objectName === "connectSheet")) !== null)
            compare(sheet.kind.raw, "vercel")
            sheet.token = "abc"
            mouseClick(named(sheet, "cancel"))
            verify(panel.modal === undefined)
            // Opened again: fresh.
            mouseClick(named(row(panel, "vercel"), "connect"))
            tryVerify(() => (sheet = find(frame.Window.contentItem, i => i.objectName === "connectSheet")) !== null)
            compare(sheet.token, "")
            // Escape closes it, and the next item opens again.
            keyClick(Qt.Key_Escape)
            tryVerify(() => panel.modal === undefined)
            mouseClick(named(row(panel, "github"), "connect"))
            tryVerify(() => (sheet = find(frame.Window.contentItem, i => i.objectName === "connectSheet")) !== null && sheet.visible)
            compare(sheet.kind.raw, "github")
            panel.modal = undefined
        }

        // --- The connect sheet ---

        function test_connectEnabled_data() {
            return [
                { tag: "supabase: address and key", kind: "supabase", set: { url: "https://x.supabase.co", anon: "k" }, ready: true },
                { tag: "supabase: only the key", kind: "supabase", set: { anon: "k" }, ready: false },
                { tag: "supabase: spaces count", kind: "supabase", set: { url: " ", anon: "  " }, ready: true },
                { tag: "supabase: only a token", kind: "supabase", set: { token: "t" }, ready: false },
                { tag: "github: token", kind: "github", set: { token: "t" }, ready: true },
                { tag: "github: none", kind: "github", set: { team: "x" }, ready: false },
                { tag: "vercel: a space", kind: "vercel", set: { token: " " }, ready: true },
                { tag: "cloudflare: account alone", kind: "cloudflare", set: { account: "a" }, ready: false },
                { tag: "firebase: no key", kind: "firebase", set: { site: "s" }, ready: false },
            ]
        }
        function test_connectEnabled(data) {
            const sheet = openSheet(PublishTest.make("p1", "abc"), data.kind)
            for (const key in data.set)
                sheet[key] = data.set[key]
            compare(named(sheet, "connectButton").enabled, data.ready)
        }

        function test_connectBody_data() {
            return [
                { tag: "supabase", kind: "supabase", set: { url: "https://x.supabase.co", anon: "k" } },
                { tag: "vercel", kind: "vercel", set: { token: "t" } },
                { tag: "cloudflare", kind: "cloudflare", set: { token: " t ", account: "" } },
            ]
        }
        function test_connectBody(data) {
            PublishTest.script([{ path: "api/ai", query: { action: "build_connect" }, delay: 0.3, json: { connection: { user: "ada" } } }])
            const session = PublishTest.make("p1", "abc")
            const sheet = openSheet(session, data.kind)
            let closed = false
            sheet.done.connect(() => closed = true)
            for (const key in data.set)
                sheet[key] = data.set[key]
            mouseClick(named(sheet, "connectButton"))
            verify(sheet.busy)
            verify(!named(sheet, "connectButton").enabled)
            verify(named(sheet, "cancel").enabled)
            tryVerify(() => closed)
            verify(!sheet.busy)
            const body = Object.assign({ kind: data.kind, url: "", anon: "", token: "", team: "", account: "", site: "" }, data.set)
            compare(PublishTest.requests("build_connect"), [body])
            compare(session.connections[data.kind].user, "ada")
        }

        function test_connectFails() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_connect" }, status: 400, json: { error: "Bad token." } }])
            const sheet = openSheet(PublishTest.make("p1", "abc"), "github")
            let closed = false
            sheet.done.connect(() => closed = true)
            sheet.token = "ghp_x"
            mouseClick(named(sheet, "connectButton"))
            tryVerify(() => !sheet.busy)
            verify(!closed)
            compare(named(sheet, "error").text, "Bad token.")
            compare(sheet.token, "ghp_x")
        }

        function test_keyFiles_data() {
            return [
                { tag: "a key", files: [["k.json", '{"type": "service_account", "project_id": "cafe-1"}']], token: 0, key: "cafe-1", error: false },
                { tag: "without project_id", files: [["k.json", '{"type": "service_account"}']], token: 0, key: undefined, error: false },
                { tag: "another type", files: [["k.json", '{"type": "authorized_user"}']], token: -1, key: undefined, error: true },
                { tag: "no type", files: [["k.json", '{"project_id": "x"}']], token: -1, key: undefined, error: true },
                { tag: "not JSON", files: [["k.json", "type: service_account"]], token: -1, key: undefined, error: true },
                { tag: "not an object", files: [["k.json", '["service_account"]']], token: -1, key: undefined, error: true },
                { tag: "2 MB", files: [["big.json", '{"type": "service_account"}', 2 * 1024 * 1024]], token: -1, key: undefined, error: true },
                { tag: "a good key, then a bad file", files: [["k.json", '{"type": "service_account", "project_id": "one"}'],
                                                               ["b.json", '{"type": "other"}']], token: 0, key: "one", error: true },
            ]
        }
        function test_keyFiles(data) {
            const sheet = openSheet(PublishTest.make("p1", "abc"), "firebase")
            for (const f of data.files)
                sheet.takeKeyFile(PublishTest.file(f[0], f[1], f[2] || 0))
            compare(sheet.token, data.token < 0 ? "" : data.files[data.token][1])
            compare(sheet.keyName, data.key)
            compare(named(sheet, "error").visible, data.error)
            if (data.error)
                compare(named(sheet, "error").text, "That file is not a service account key.")
            compare(named(sheet, "connectButton").enabled, data.token >= 0)
            compare(label(named(sheet, "keyFile")), data.key !== undefined ? "Key for " + data.key : "Choose the key file (.json)")
        }

        function test_help_data() {
            return [
                { tag: "supabase, empty address", kind: "supabase", url: "", page: "https://supabase.com/dashboard/project/_/settings/api" },
                { tag: "supabase, an address", kind: "supabase", url: "h", page: "https://supabase.com/dashboard/account/tokens" },
                { tag: "github", kind: "github", url: "", page: "https://github.com/settings/personal-access-tokens/new" },
            ]
        }
        function test_help(data) {
            const sheet = openSheet(PublishTest.make("p1", "abc"), data.kind)
            sheet.url = data.url
            compare(sheet.helpPage.toString(), data.page)
        }

        // --- The domain block ---

        function test_domainFaces_data() {
            return [
                { tag: "none", domain: {}, face: "add" },
                { tag: "live with an address", domain: { name: "a.test", live: true, url: "https://a.test/" }, face: "link", check: false },
                { tag: "live without an address", domain: { name: "a.test", live: true }, face: "looking", check: false, pill: "Live" },
                { tag: "waiting, no records", domain: { name: "a.test" }, face: "looking", check: true, pill: "Waiting" },
                { tag: "waiting, empty records", domain: { name: "a.test", records: [] }, face: "records", check: true, cards: 0 },
                { tag: "waiting, two records", domain: { name: "a.test", records: [{ type: "A", name: "@", value: "1.2.3.4" },
                                                                                    { type: "TXT", name: "_t", value: "v", ok: true }] },
                  face: "records", check: true, cards: 2 },
            ]
        }
        function test_domainFaces(data) {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { domain: data.domain })
            const block = openBlock(session)
            compare(shown(named(block, "addYourDomain")), data.face === "add")
            compare(shown(named(block, "liveLink")), data.face === "link")
            compare(shown(named(block, "lookingUp")), data.face === "looking")
            compare(shown(named(block, "instructions")), data.face === "records")
            if (data.face === "add")
                return
            compare(shown(named(block, "checkNow")), data.check)
            verify(shown(named(block, "remove")))
            compare(named(block, "domainName").text, "a.test")
            if (data.pill)
                compare(named(block, "pillText").text, data.pill)
            if (data.cards !== undefined)
                compare(all(block, i => i.objectName.startsWith("record-")).length, data.cards)
            if (data.face === "link") {
                let opened = ""
                block.open.connect(u => opened = u.toString())
                mouseClick(named(block, "liveLink"))
                compare(opened, "https://a.test/")
            }
        }

        function test_addDomain() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_domain" }, delay: 0.3,
                                  json: { domain: { name: "shop.a.test" } } }])
            const session = PublishTest.make("p1", "abc")
            const block = openBlock(session)
            mouseClick(named(block, "addYourDomain"))
            const field = named(block, "domainField")
            tryVerify(() => field.activeFocus)
            const add = named(block, "addDomain")
            verify(!add.enabled)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            verify(!add.enabled, "blanks only")
            // Return with blanks sends nothing.
            keyClick(Qt.Key_Return)
            wait(50)
            compare(PublishTest.requests("build_domain").length, 0)
            for (const c of "Shop.A.test")
                keyClick(c)
            const sent = block.typed
            compare(sent.toLowerCase(), "  shop.a.test")
            verify(add.enabled)
            keyClick(Qt.Key_Return)
            compare(session.shipping, "dom")
            verify(add.busy)
            // Return while busy sends nothing more.
            keyClick(Qt.Key_Return)
            tryVerify(() => session.shipping === undefined)
            compare(PublishTest.requests("build_domain"), [{ project: "p1", domain: sent }])
            tryVerify(() => shown(named(block, "lookingUp")))
            verify(!block.adding)
            compare(block.typed, "")
        }

        function test_cancelAdd() {
            const session = PublishTest.make("p1", "abc")
            const block = openBlock(session)
            mouseClick(named(block, "addYourDomain"))
            block.typed = "x.test"
            PublishTest.set(session, { domainError: "Not a domain." })
            tryVerify(() => shown(named(block, "domainError")))
            mouseClick(named(block, "cancelAdd"))
            verify(!block.adding)
            compare(session.domainError, undefined)
            mouseClick(named(block, "addYourDomain"))
            compare(named(block, "domainField").text, "x.test")
        }

        function test_busyDisables() {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { domain: { name: "a.test" }, shipping: "domchk" })
            const block = openBlock(session)
            const check = named(block, "checkNow")
            compare(label(check), "Looking…")
            verify(check.busy)
            verify(!check.enabled)
            verify(!named(block, "remove").enabled)
            PublishTest.set(session, { shipping: undefined })
            compare(label(check), "Check now")
            verify(check.enabled)
        }

        function test_copyValues() {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { domain: { name: "a.test", records: [
                { type: "A", name: "@", value: "1.2.3.4", why: "The bare domain" },
                { type: "A", name: "www", value: "1.2.3.4" },
                { type: "TXT", name: "_t", value: "proof" }] } })
            const block = openBlock(session)
            const copies = all(block, i => i.objectName === "copy")
            compare(copies.length, 3)
            mouseClick(copies[0])
            compare(PublishTest.clipboardText(), "1.2.3.4")
            verify(copies[0].marked)
            verify(copies[1].marked, "the same value is marked too")
            verify(!copies[2].marked)
            mouseClick(copies[2])
            verify(!copies[0].marked)
            verify(copies[2].marked)
            // A value is selectable text, not markup.
            const value = named(named(block, "record-TXT_t"), "value")
            compare(value.textFormat, TextEdit.PlainText)
            verify(value.readOnly)
        }

        function test_removal() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_domain_remove" }, delay: 0.3, json: {} }])
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { domain: { name: "a.test", live: true, url: "https://a.test/" } })
            const block = openBlock(session)
            block.removeWait = 300
            const remove = named(block, "remove")
            // One tap, no second: back after the wait.
            mouseClick(remove)
            compare(label(remove), "Tap again to remove")
            compare(named(remove, "label").color, Ink.red)
            tryCompare(block, "confirmRemove", false, 2000)
            compare(label(remove), "Remove")
            compare(PublishTest.requests("build_domain_remove").length, 0)
            // Two taps within the wait.
            mouseClick(remove)
            mouseClick(remove)
            compare(session.shipping, "domrm")
            verify(remove.busy)
            compare(label(remove), "Remove")
            tryVerify(() => session.domain === undefined)
            compare(PublishTest.requests("build_domain_remove"), [{ project: "p1" }])
            verify(shown(named(block, "addYourDomain")))
        }

        function test_failedRemoval() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_domain_remove" }, status: 404, json: {} }])
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { domain: { name: "a.test", records: [] } })
            const block = openBlock(session)
            mouseClick(named(block, "remove"))
            mouseClick(named(block, "remove"))
            tryVerify(() => session.domainError !== undefined)
            compare(session.domain.name, "a.test")
            compare(named(block, "domainError").text, "Tamsor AI couldn't do that (404). Tap Try again.")
        }

        // --- Versions ---

        function test_versions_data() {
            return [
                { tag: "none", versions: [], rows: 0 },
                { tag: "one", versions: [{ n: 1, message: "First", files: 1 }], rows: 1 },
                { tag: "three", versions: [{ n: 3, message: "", files: 0 }, { n: 2, message: "Colours", files: 2 },
                                           { n: 1, message: "First", files: 1 }], rows: 3 },
            ]
        }
        function test_versions(data) {
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { versions: data.versions })
            const panel = openPanel(session)
            compare(shown(named(panel, "versionsTitle")), data.rows > 0)
            compare(shown(named(panel, "versions")), data.rows > 0)
            if (data.rows === 0)
                return
            const rows = all(panel, i => i.objectName.startsWith("version-"))
            compare(rows.length, data.rows)
            for (let i = 0; i < rows.length; ++i) {
                compare(shown(named(rows[i], "live")), i === 0)
                compare(shown(named(rows[i], "restore")), i > 0)
                compare(shown(named(rows[i], "divider")), i < rows.length - 1)
            }
            if (data.rows === 3) {
                compare(named(rows[0], "message").text, "Update")
                compare(named(rows[0], "count").text, "0 files")
                compare(named(rows[1], "count").text, "2 files")
                compare(named(rows[2], "count").text, "1 file")
            }
        }

        function test_fileCountsArabic() {
            lang("ar")
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { versions: [{ n: 3, files: 0 }, { n: 2, files: 1 }, { n: 1, files: 2 }] })
            const panel = openPanel(session)
            const rows = all(panel, i => i.objectName.startsWith("version-"))
            compare(named(rows[0], "count").text, "0 ملفات")
            compare(named(rows[1], "count").text, "ملف واحد")
            compare(named(rows[2], "count").text, "2 ملفات")
            compare(named(rows[0], "live").text, "منشور")
        }

        function test_restore() {
            PublishTest.script([{ path: "api/ai", query: { action: "build_restore" }, delay: 0.3, json: { slug: "abc" } },
                                { path: "api/ai", query: { action: "build_files" }, json: { versions: [{ n: 4 }, { n: 3 }] } }])
            const session = PublishTest.make("p1", "abc")
            PublishTest.set(session, { versions: [{ n: 3 }, { n: 2 }, { n: 1 }] })
            const panel = openPanel(session)
            const rows = all(panel, i => i.objectName.startsWith("version-"))
            mouseClick(named(rows[1], "restore"))
            compare(session.shipping, "v2")
            verify(!named(rows[2], "restore").enabled)
            tryVerify(() => session.shipping === undefined)
            compare(PublishTest.requests("build_restore"), [{ project: "p1", n: 2 }])
            compare(session.versions.length, 2)
        }

        // --- Screenshots ---

        function test_shots_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_shots(data) {
            lang(data.lang)
            const session = PublishTest.make("p1", "club-signups")
            PublishTest.set(session, {
                domainsOn: true,
                schema: { tables: ["signups", "messages"], sql: "x" },
                pasteSQL: "create table signups (\n  id bigint primary key,\n  email text not null\n);\nalter table signups enable row level security;",
                pasteLink: "https://supabase.com/dashboard/project/abcdefgh/sql/new",
                connections: { supabase: { ref: "abcdefgh" }, github: { login: "ada" }, vercel: {} },
                links: { vercel: { url: "https://club-signups.vercel.app/" } },
                domain: { name: "club.example.com", live: false, records: [
                    { type: "CNAME", name: "club", value: "sites.tamsor.demo", ok: true, why: "Points your domain at Tamsor." },
                    { type: "TXT", name: "_tamsor.club", value: "tamsor-verify=p-1234", why: "Proves the domain is yours." }] },
                shipError: data.lang === "ar" ? "تعذّر ذلك على تامسور (404). اضغط حاول مجددًا." : "Tamsor AI couldn't do that (404). Tap Try again.",
                versions: [{ n: 2, message: data.lang === "ar" ? "تعديلات" : "Changes", files: 2 }, { n: 1, message: "", files: 1 }]
            })
            const panel = openPanel(session)
            wait(400)
            // SQL, the domain's records stay left to right.
            const sql = named(panel, "sql")
            verify(sql.mapToItem(panel, 0, 0).x < panel.width / 2)
            const shots = PublishTest.shotsFolder()
            if (shots !== "") {
                grabImage(frame).save(shots + "/publishing-panel-" + data.tag + ".png")
                named(panel, "shipScroll").contentY = named(panel, "shipScroll").contentHeight - panel.height
                wait(200)
                grabImage(frame).save(shots + "/publishing-panel-end-" + data.tag + ".png")
            }
            frame.destroy()
            const sheet = openSheet(PublishTest.make("p1", "abc"), "firebase")
            sheet.takeKeyFile(PublishTest.file("k.json", '{"type": "service_account", "project_id": "club-site"}'))
            wait(200)
            if (shots !== "")
                grabImage(frame).save(shots + "/publishing-firebase-" + data.tag + ".png")
        }
    }
}
