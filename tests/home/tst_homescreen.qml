import QtQuick
import QtTest
import Tamsor.Home
import Tamsor.HomeTest
import Tamsor.Service
import Tamsor.Shell

// The home screen in a window, in English and in Arabic: the tab bar and its tabs, the screen
// layers, every screen's callbacks reaching the handler of the same name, the toast, the
// sheet with the onboarding check, the edge swipe with a real pointer, and screenshots of the
// tabs screen.
Item {
    id: window
    width: 1100
    height: 760

    Component {
        id: screenMaker
        Item {
            id: frame
            property alias screen: homeScreen
            property alias home: recorder
            anchors.fill: parent
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            HomeScreen {
                id: homeScreen
                anchors.fill: parent
                home: RecordingHome {
                    id: recorder
                }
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
    function placeholder(root, typeName) {
        return find(root, i => i.objectName === typeName && i.visible)
    }
    // The shown screen of that type, once it is on screen.
    function screenNamed(typeName) {
        let found = null
        test.tryVerify(() => (found = placeholder(test.frame.Window.contentItem, typeName)) !== null, 3000,
                       typeName + " on screen")
        return found
    }

    SignalSpy {
        id: given
        target: GiveBack
        signalName: "given"
    }

    TestCase {
        id: test
        name: "HomeScreen"
        when: windowShown

        property var frame: null
        property var watched: null

        function open(lang, setupDone) {
            Store.lang = lang
            HomeTestKit.setting("setupDone", setupDone === undefined ? true : setupDone)
            frame = createTemporaryObject(screenMaker, window)
            verify(frame)
            waitForRendering(frame)
            return frame.home
        }

        function init() {
            Store.lang = "en"
        }

        function settle() {
            wait(900) // the screen spring comes to rest
        }

        function test_tabBar_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_tabBar(data) {
            const home = open(data.lang)
            const bar = named(frame, "tabBar")
            verify(bar.visible)
            compare(home.tab, Home.Create)
            const buttons = ["tab-sparkles", "tab-books.vertical.fill", "tab-wand.and.stars", "tab-square.grid.2x2.fill"]
                .map(n => named(bar, n))
            const titles = data.lang === "ar" ? ["أنشئ", "المكتبة", "إعادة كتابة", "أعمالي"]
                                              : ["Create", "Library", "Rewrite", "Mine"]
            for (let i = 0; i < 4; ++i)
                compare(buttons[i].title, titles[i])
            // The first tab sits at the leading edge: the left one, or the right one in Arabic.
            const first = buttons[0].mapToItem(frame, 0, 0).x
            const last = buttons[3].mapToItem(frame, 0, 0).x
            verify(data.lang === "ar" ? first > last : first < last)

            mouseClick(buttons[1])
            compare(home.tab, Home.Library)
            screenNamed("Library46Screen")
            mouseClick(buttons[1]) // the selected tab again changes nothing
            compare(home.tab, Home.Library)
            mouseClick(buttons[3])
            compare(home.tab, Home.Mine)
            screenNamed("MineScreen")
            compare(home.screen, Home.Tabs)

            // An on-screen keyboard hides the bar; it comes back when the keyboard goes.
            home.pretendKeyboard(true)
            verify(!bar.visible)
            home.pretendKeyboard(false)
            verify(bar.visible)

            // A pushed screen hides the bar and shows the edge strip on the leading edge.
            const strip = named(frame, "edgeStrip")
            verify(!strip.visible)
            home.show("studio", { title: "Essay", kind: "general" })
            verify(!bar.visible)
            verify(strip.visible)
            const x = strip.mapToItem(frame, 0, 0).x
            if (data.lang === "ar")
                compare(x, frame.width - strip.width)
            else
                compare(x, 0)
        }

        // Every callback of every screen reaches its handler.
        function test_callbacks() {
            const home = open("en")
            home.forget()
            home.show("studio", { title: "Essay", kind: "general" })
            let s = screenNamed("StudioScreen")
            verify(s)
            compare(s.studio.title, "Essay")
            s.run("Draw a fox", "A red fox", undefined)
            s.say("Saved")
            compare(home.toast, "Saved")
            compare(home.calls, ["runStudio(Draw a fox|A red fox|none)"])
            s.back()
            compare(home.screen, Home.Tabs)

            home.forget()
            home.showJob("Plan my week", "Monday: rest")
            settle()
            s = screenNamed("ResultScreen")
            verify(s)
            compare(s.job, home.job)
            s.fixIt(s.job, "Shorter")
            s.notRight("Too long")
            s.retry(true)
            s.next(s.job, 1)
            s.instead(s.job, "image")
            s.followUp(s.job, "And Sunday?")
            compare(home.calls, ["again(Plan my week|Plan my week\n\nAlso: Shorter|false)",
                                 "notRight(Plan my week|Too long)", "again(Plan my week|none|true)",
                                 "carry(Plan my week|1)", "instead(Plan my week|image)",
                                 "followUp(Plan my week|And Sunday?)"])
            s.edit()
            compare(home.screen, Home.Studio) // the studio left before this result is still held
            home.showJob("Plan my week", "")
            screenNamed("ResultScreen").back()
            compare(home.screen, Home.Studio)
            home.studioBack()

            home.forget()
            home.show("page", { studio: "essay" })
            s = screenNamed("MakeScreen")
            verify(s)
            s.open("cv", "My CV")
            s.makeMedia("image", "A logo")
            s.attachTo("More", ["photo"], [])
            compare(home.calls, ["openStudioKey(cv|My CV)", "media(image|A logo)",
                                 "startBrief(essay|More|none|[\"photo\"]|[])"])
            s.back()
            compare(home.screen, Home.Tabs)

            home.forget()
            home.show("brief", { text: "A shop for my bakery" })
            s = screenNamed("BriefScreen")
            s.done(true)
            compare(home.calls, ["finishBrief(A shop for my bakery|true)"])
            s.back()
            compare(home.screen, Home.Tabs)

            home.forget()
            home.show("ideas", { photos: ["p"] })
            s = screenNamed("PhotoIdeasScreen")
            s.pick("Beach", "At the beach", "social")
            s.answer("What breed?")
            compare(home.calls, ["runIdea(Beach|At the beach|social)", "answer(What breed?||[\"p\"])"])
            s.back()
            compare(home.screen, Home.Tabs)

            home.show("building", { title: "Bakery" })
            s = screenNamed("BuildScreen")
            compare(s.session.title, "Bakery")
            s.back()
            compare(home.screen, Home.Tabs)

            home.forget()
            home.tab = Home.Library
            settle()
            screenNamed("Library46Screen").use({ id: "7", title: "Cover letter", cat: "career" })
            compare(home.calls, ["open(Cover letter)"])
            compare(home.screen, Home.Studio)
            home.studioBack()

            home.forget()
            home.tab = Home.Rewrite
            settle()
            screenNamed("RewriteScreen").runHere("Write a haiku", undefined, "gpt")
            compare(home.calls, ["runRewritten(Write a haiku|none|gpt)"])

            home.forget()
            home.tab = Home.Mine
            settle()
            s = screenNamed("MineScreen")
            s.openPage({ studio: "essay" })
            s.openProject({ id: "p-1", title: "Shop", slug: "shop" })
            compare(home.screen, Home.Build)
            compare(home.building.projectId, "p-1")
            compare(home.calls, ["openSaved(essay)"])
            home.buildBack()
            settle()
            screenNamed("MineScreen").start()
            compare(home.tab, Home.Create)
            compare(home.screen, Home.Tabs)

            home.forget()
            home.talking = true
            settle()
            s = screenNamed("Talk")
            verify(s)
            s.run("Book a table")
            compare(home.talking, false)
            compare(home.calls, ["startAny(Book a table)"])
        }

        // Another page object is a new page screen; the same one keeps its screen.
        function test_pageScreenIdentity() {
            const home = open("en")
            home.show("page", { studio: "essay" })
            const first = screenNamed("MakeScreen")
            home.show("page", { studio: "cv" })
            const second = screenNamed("MakeScreen")
            verify(second !== first)
            // A result run again keeps its screen.
            home.showJob("One", "")
            settle()
            const result = screenNamed("ResultScreen")
            home.showJob("Two", "")
            compare(screenNamed("ResultScreen"), result)
            compare(result.job.brief, "Two")
        }

        function test_toast() {
            const home = open("en")
            const toast = named(frame, "toast")
            verify(!toast.visible)
            home.say("Prompt copied")
            tryVerify(() => toast.visible && toast.y === 8)
            compare(toast.text, "Prompt copied")
            tryVerify(() => !toast.visible, 4000)
        }

        // A toast covers no title, on any screen: "Copied" over the result's title, "Saved"
        // over a page's, a message over a tab's heading. Screenshots for looking at.
        function test_toastCoversNoTitle_data() {
            const rows = []
            const screens = [
                { name: "create", open: h => {} },
                { name: "library", open: h => h.tab = Home.Library, view: "Library46Screen" },
                { name: "rewrite", open: h => h.tab = Home.Rewrite, view: "RewriteScreen" },
                { name: "mine", open: h => h.tab = Home.Mine, view: "MineScreen" },
                { name: "result", open: h => h.showJob("Plan a long and careful week of rest by the sea with friends", "Monday: rest", true), view: "ResultScreen" },
                { name: "studio", open: h => h.show("studio", { title: "A long essay about the sea and its weather" }), view: "StudioScreen" },
                { name: "page", open: h => h.show("page", { studio: "essay" }), view: "MakeScreen" },
                { name: "brief", open: h => h.show("brief", { text: "A shop for my bakery with a price list" }), view: "BriefScreen" },
                { name: "ideas", open: h => h.show("ideas", { photos: [] }), view: "PhotoIdeasScreen" },
                { name: "build", open: h => h.show("building", { title: "A bakery with a long and careful name" }), view: "BuildScreen" }
            ]
            for (const lang of ["en", "ar"])
                for (const screen of screens)
                    rows.push({ tag: screen.name + " " + lang, lang: lang, screen: screen })
            return rows
        }
        function test_toastCoversNoTitle(data) {
            const home = open(data.lang)
            data.screen.open(home)
            if (data.screen.view)
                screenNamed(data.screen.view)
            settle()
            const toast = named(frame, "toast")
            home.say(data.lang === "ar" ? "نُسخ" : "Copied")
            tryVerify(() => toast.visible && toast.opacity === 1)
            // At rest.
            let was = -1
            tryVerify(() => { const now = toast.y; const still = now === was; was = now; return still && now > 0 }, 3000)
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/toast-" + data.screen.name + "-" + data.lang + ".png")
            // Every title of the screen shown, as the eye finds them: bold text of 15 points or
            // more, by the lines it draws.
            const capsule = toast.mapToItem(frame, 0, 0)
            const box = { left: capsule.x, right: capsule.x + toast.width, top: capsule.y, bottom: capsule.y + toast.height }
            const titles = []
            const walk = item => {
                if (!item.visible || item.opacity === 0)
                    return
                if (item !== toast && item.font !== undefined && item.contentWidth !== undefined && item.text !== undefined
                        && item.text !== "" && item.font.pixelSize >= 15 && item.font.weight >= Font.Bold) {
                    const room = item.width - (item.leftPadding || 0) - (item.rightPadding || 0)
                    const w = Math.min(item.contentWidth, room)
                    const align = item.effectiveHorizontalAlignment
                    const x = (item.leftPadding || 0) + (align === Text.AlignRight ? room - w : align === Text.AlignHCenter ? (room - w) / 2 : 0)
                    const at = item.mapToItem(frame, x, item.topPadding || 0)
                    titles.push({ text: item.text, left: at.x, right: at.x + w, top: at.y, bottom: at.y + item.contentHeight })
                }
                for (let i = 0; i < item.children.length; ++i)
                    if (item.children[i] !== toast)
                        walk(item.children[i])
            }
            walk(frame.screen)
            verify(titles.length > 0, "titles found")
            for (const t of titles)
                verify(t.right <= box.left || t.left >= box.right || t.bottom <= box.top || t.top >= box.bottom,
                       "the toast covers “" + t.text + "”")
            // Where nothing is under it, it sits 8 points below the top.
            const clear = titles.every(t => t.right <= box.left || t.left >= box.right || t.bottom <= 8 || t.top >= 8 + toast.height)
            if (clear)
                compare(toast.y, 8)
        }

        // The sheet, the menu's rows, and the onboarding check when a sheet goes away.
        function test_sheets() {
            const home = open("en", true)
            compare(home.settingUp, false)
            verify(!named(frame.Window.contentItem, "setupCover").visible)
            home.openMenu()
            screenNamed("MenuSheet")
            HomeTestKit.setting("setupDone", false) // "Set up again"
            screenNamed("MenuSheet").open("wallet")
            compare(home.sheet, "wallet")
            compare(home.settingUp, true)
            screenNamed("SetupView")
            screenNamed("SetupView").done()
            compare(home.settingUp, false)
            HomeTestKit.setting("setupDone", true)
            keyClick(Qt.Key_Escape)
            tryCompare(home, "sheet", "")
            compare(home.settingUp, false)
        }

        function test_setupCoverAtFirstStart() {
            const home = open("en", false)
            compare(home.settingUp, true)
            tryVerify(() => named(frame.Window.contentItem, "setupCover").opacity === 1)
        }

        // The onboarding's links ("No website? Find it on Google", "Add another business")
        // start where the fields start: on the left in English, on the right in Arabic.
        function test_setupLinksOnTheLeadingSide_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_setupLinksOnTheLeadingSide(data) {
            open(data.lang, false)
            const view = screenNamed("SetupView")
            const field = named(view, "businessSite")
            named(view, "businessName").edited(data.lang === "ar" ? "مخبز" : "Bakery")
            tryVerify(() => named(view, "findOnMaps").visible)
            waitForRendering(view)
            const fieldLeft = field.mapToItem(null, 0, 0).x
            for (const name of ["findOnMaps", "addBusiness"]) {
                const link = named(view, name)
                const left = link.mapToItem(null, 0, 0).x
                if (data.lang === "ar")
                    fuzzyCompare(left + link.width, fieldLeft + field.width, 1, name + " on the right")
                else
                    fuzzyCompare(left, fieldLeft, 1, name + " on the left")
            }
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/setup-links-" + data.lang + ".png")
        }

        // Real pointer drags from the edge strip, in both directions.
        function test_edgeSwipe_data() {
            return [
                { tag: "en, far: back", lang: "en", to: 200, steps: 8, commit: true },
                { tag: "en, short and slow: springs back", lang: "en", to: 60, steps: 12, commit: false },
                { tag: "ar, far: back", lang: "ar", to: 200, steps: 8, commit: true },
                { tag: "ar, short and slow: springs back", lang: "ar", to: 60, steps: 12, commit: false }
            ]
        }
        function test_edgeSwipe(data) {
            const home = open(data.lang)
            home.show("studio", { title: "Essay", kind: "general" })
            settle()
            const ar = data.lang === "ar"
            const startX = ar ? frame.width - 6 : 6
            const y = 300
            mousePress(frame, startX, y)
            for (let i = 1; i <= data.steps; ++i) {
                const dx = data.to * i / data.steps
                mouseMove(frame, ar ? startX - dx : startX + dx, y, 40)
            }
            verify(home.swiping, "swiping after the drag")
            // The screen follows at 85 % of the drag, away from the leading edge.
            verify(ar ? home.swipe < 0 : home.swipe > 0)
            fuzzyCompare(Math.abs(home.swipe), 0.85 * data.to, 2)
            wait(200) // come to rest before letting go: no flick
            mouseRelease(frame, ar ? startX - data.to : startX + data.to, y)
            compare(home.swiping, false)
            compare(home.screen, data.commit ? Home.Tabs : Home.Studio)
            tryCompare(home, "swipe", 0)
        }

        // The profile menu: one entry per profile, the one in force with a checkmark.
        function test_profileMenu() {
            HomeTestKit.setting("profile", undefined)
            HomeTestKit.fakeCatalogue(JSON.stringify({
                profiles: [{ key: "me", name: "Me", icon: "person" },
                           { key: "business", name: "My business", icon: "briefcase" },
                           { key: "lab", name: "<b>R&D</b> lab", icon: "flask" }],
                profile: { name: "", icon: "person" }
            }))
            const home = open("en")
            const button = named(frame, "profileMenuButton")
            tryVerify(() => find(button, i => i.text === "Tamsor AI") !== null, 3000, "the name when none is given")
            compare(button.Accessible.name, "Who Tamsor is working for")
            mouseClick(button)
            tryVerify(() => find(frame.Window.contentItem, i => i.text === "My business" && i.visible) !== null)
            const me = find(frame.Window.contentItem, i => i.text === "Me" && i.icon !== undefined)
            const business = find(frame.Window.contentItem, i => i.text === "My business" && i.icon !== undefined)
            compare(me.icon.source, Symbols.source("checkmark", true))
            compare(business.icon.source, Symbols.source("briefcase", true))
            mouseClick(business)
            compare(home.profile, "business")
            compare(me.icon.source, Symbols.source("person", true))
            compare(business.icon.source, Symbols.source("checkmark", true))
            // A profile's name is shown as written: no markup, and "&" is a letter.
            mouseClick(button)
            const lab = find(frame.Window.contentItem, i => i.objectName === "plainMenuLabel" && i.text === "<b>R&D</b> lab")
            verify(lab !== null, "the name as written")
            compare(lab.textFormat, Text.PlainText)
            keyClick(Qt.Key_Escape)
        }

        // The points capsule follows the store; it opens the wallet, the menu button the menu.
        function test_capsules() {
            const home = open("en")
            const label = named(frame, "pointsLabel")
            compare(label.text, home.pointsLabel)
            mouseClick(named(frame, "pointsCapsule"))
            compare(home.sheet, "wallet")
            keyClick(Qt.Key_Escape)
            tryCompare(home, "sheet", "")
            mouseClick(named(frame, "menuButton"))
            compare(home.sheet, "menu")
            compare(named(frame, "menuButton").Accessible.name, "Menu")
        }

        // Back and Escape: a result goes back to the held studio, every other pushed screen to
        // the tabs (on the tab left, with what was typed there). The studio stays held after its
        // screen was left, so a later result still finds it; under its own result it stays made,
        // with what was chosen on it. Each road is a list of steps; a number checks the screen
        // reached, an object the screen and what it still holds.
        function test_roads_data() {
            const studio = h => h.show("studio", { title: "Essay", kind: "general" })
            const result = h => h.showJob("Plan my week", "Monday: rest")
            const ideas = h => h.show("ideas", { photos: ["p"] })
            const page = h => h.show("page", { studio: "essay" })
            const brief = h => h.show("brief", { text: "A shop for my bakery" })
            const mine = h => h.mineOpen({ id: "0B4F2A44-6C3E-4C56-9A0B-1F1B4C2D3E4F", thread: "5D7C0E12-3A4B-4C5D-8E9F-0A1B2C3D4E5F",
                                           title: "Haiku", brief: "A haiku about rain", kind: "general",
                                           text: "Rain on the window", model: "Claude", provider: "anthropic", date: 0 })
            const rewriter = h => {
                h.tab = Home.Rewrite
                const r = named(frame, "RewriteScreen")
                r.text = "my long prompt"
                r.out = { prompt: "a better prompt", after: 90 }
                r.edited = "a better prompt, edited"
            }
            const rewriterKept = () => {
                const r = named(frame, "RewriteScreen")
                verify(r, "the rewriter is still there")
                compare(r.text, "my long prompt")
                compare(r.edited, "a better prompt, edited")
                verify(r.out !== undefined, "its result is still shown")
            }
            const chosen = () => { screenNamed("StudioScreen").target = "Claude" }
            const stillChosen = () => compare(named(frame, "StudioScreen").target, "Claude")
            const steered = () => { screenNamed("MakeScreen").steer = "shorter" }
            return [
                { tag: "a studio left for the tabs is still held for a later result",
                  steps: [studio, "Escape", Home.Tabs, result, "Back", Home.Studio, "Back", Home.Tabs] },
                { tag: "a result from the rewriter goes back to it, form and all",
                  steps: [rewriter, result, "Escape", { screen: Home.Tabs, tab: Home.Rewrite, kept: rewriterKept }] },
                { tag: "a studio the rewriter opened, then its result",
                  steps: [rewriter, studio, chosen, result, "Escape", { screen: Home.Studio, kept: stillChosen },
                          "Escape", { screen: Home.Tabs, tab: Home.Rewrite, kept: rewriterKept }] },
                { tag: "a result from a studio goes back to it",
                  steps: [studio, chosen, result, "Back", { screen: Home.Studio, kept: stillChosen },
                          "Back", Home.Tabs] },
                { tag: "a result from the photo ideas goes to the tabs",
                  steps: [ideas, result, "Escape", Home.Tabs] },
                { tag: "a studio from a page goes to the tabs",
                  steps: [page, steered, studio, "Escape", Home.Tabs] },
                { tag: "a page from its questions goes to the tabs",
                  steps: [brief, page, "Escape", Home.Tabs] },
                { tag: "a result opened from Mine lets the studio go",
                  steps: [studio, "Escape", mine, Home.Result, "Escape", Home.Tabs] },
            ]
        }
        function test_roads(data) {
            const home = open("en")
            // The screens left have faded out (and are gone unless something keeps them).
            const layers = ["tabsLayer", "studioLayer", "resultLayer", "makeLayer", "buildLayer", "briefLayer", "ideasLayer"]
            const faded = () => tryVerify(() => layers.filter(n => named(frame, n).visible).length === 1, 5000,
                                          "one screen shows")
            for (const step of data.steps) {
                if (step === "Escape" || step === "Back") {
                    frame.forceActiveFocus()
                    if (step === "Escape")
                        keyClick(Qt.Key_Escape)
                    else
                        keySequence(StandardKey.Back)
                    faded()
                } else if (typeof step === "function") {
                    step(home)
                    faded()
                } else if (typeof step === "number") {
                    compare(home.screen, step)
                } else {
                    compare(home.screen, step.screen)
                    if (step.tab !== undefined)
                        compare(home.tab, step.tab)
                    if (step.kept)
                        step.kept()
                }
            }
        }

        // A result left for home ends with its screen: the answer's views go at once (not when
        // the garbage collector gets to them), and what the screen held is given back once.
        function test_leavingAResultEndsItsViews() {
            const home = open("en")
            let answer = ""
            for (let i = 0; i < 300; ++i)
                answer += "Paragraph " + i + " of a long answer.\n\n"
            given.clear()
            home.showJob("Plan my year", answer)
            const screen = screenNamed("ResultScreen")
            const column = named(screen, "blockColumn")
            tryVerify(() => column.count === 300, 3000, "the answer is read")
            verify(column.madeCount > 0 && column.madeCount < 300, "views near the screen only: " + column.madeCount)
            // A property that holds an object is emptied when the object ends.
            test.watched = column
            frame.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(home, "screen", Home.Tabs)
            tryVerify(() => test.watched === null, 5000, "the answer's column ended")
            compare(named(frame, "ResultScreen"), null)
            tryCompare(given, "count", 1, 5000)
        }

        function test_backKey() {
            const home = open("en")
            home.show("studio", { title: "Essay" })
            frame.forceActiveFocus()
            keySequence(StandardKey.Back)
            compare(home.screen, Home.Tabs)
        }

        // The keyboard as on any desktop: the composer has it when the home screen shows, Tab
        // leaves it (Shift+Tab comes back), Escape steps back from a pushed screen but leaves
        // the tabs screen alone, and Ctrl+W closes a sheet.
        function test_keys() {
            const home = open("en")
            const field = named(frame, "composerField")
            verify(field)
            tryVerify(() => field.activeFocus, 2000, "composer focused at start")
            field.insert(0, "Plan")
            keyClick(Qt.Key_Tab)
            verify(!field.activeFocus)
            compare(field.text, "Plan") // no tab typed
            // What Tab reached shows it: the kit's ring, or a ring of its own.
            const reached = frame.Window.activeFocusItem
            verify(reached && reached.visualFocus, "a control reached by Tab")
            const ring = find(reached, i => i.objectName === "focusRing")
            verify((ring && ring.visible && ring.parent.visible)
                   || (reached.background && reached.background.border && reached.background.border.width >= 2),
                   "focus ring on " + reached)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(field.activeFocus)

            keyClick(Qt.Key_Escape)
            compare(home.screen, Home.Tabs)
            home.show("studio", { title: "Essay" })
            frame.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(home.screen, Home.Tabs)

            home.openMenu()
            screenNamed("MenuSheet")
            keySequence(StandardKey.Close)
            tryCompare(home, "sheet", "")
        }

        // The desktop's ways back on every screen that has a back or close button, with the
        // focus on the screen's first control, twice in a row (a second screen of the same kind
        // must answer as the first did).
        function test_keysBack_data() {
            const job = h => h.showJob("Plan my week", "Monday: rest")
            const studio = h => h.show("studio", { title: "Essay" })
            const page = h => h.show("page", { studio: "essay" })
            const brief = h => h.show("brief", { text: "A shop" })
            return [
                { tag: "result, Escape", open: job, type: "ResultScreen", key: "Escape" },
                { tag: "result, Alt+Left", open: job, type: "ResultScreen", key: "Back" },
                { tag: "studio, Escape", open: studio, type: "StudioScreen", key: "Escape" },
                { tag: "page, Escape", open: page, type: "MakeScreen", key: "Escape" },
                { tag: "page, Alt+Left", open: page, type: "MakeScreen", key: "Back" },
                { tag: "brief, Escape", open: brief, type: "BriefScreen", key: "Escape" },
                { tag: "talk, Escape", talk: true, key: "Escape" },
                { tag: "talk, Ctrl+W", talk: true, key: "Close" }
            ]
        }
        function test_keysBack(data) {
            const home = open("en")
            const press = () => {
                if (data.key === "Escape")
                    keyClick(Qt.Key_Escape)
                else if (data.key === "Back")
                    keySequence(StandardKey.Back)
                else
                    keySequence(StandardKey.Close)
            }
            for (let round = 0; round < 2; ++round) {
                if (data.talk) {
                    home.talking = true
                    screenNamed("Talk")
                    settle()
                    press()
                    tryCompare(home, "talking", false)
                    settle()
                    continue
                }
                data.open(home)
                const screen = screenNamed(data.type)
                settle()
                // The focus on the screen's first control (a field takes it on some screens).
                const first = screen.nextItemInFocusChain(true)
                if (first && first !== screen)
                    first.forceActiveFocus()
                press()
                tryCompare(home, "screen", Home.Tabs)
                settle()
            }
        }

        // Every control that Tab reaches has a name a screen reader can say, in the interface
        // language, on the tabs screen and on each pushed screen.
        function test_namedForScreenReaders_data() {
            const rows = []
            for (const lang of ["en", "ar"]) {
                rows.push({ tag: "tabs " + lang, lang: lang })
                rows.push({ tag: "result " + lang, lang: lang, type: "ResultScreen",
                            open: h => h.showJob("Plan my week", "Monday: rest") })
                rows.push({ tag: "studio " + lang, lang: lang, type: "StudioScreen",
                            open: h => h.show("studio", { title: "Essay" }) })
                rows.push({ tag: "page " + lang, lang: lang, type: "MakeScreen",
                            open: h => h.show("page", { studio: "essay" }) })
                rows.push({ tag: "talk " + lang, lang: lang, type: "Talk", open: h => h.talking = true })
            }
            return rows
        }
        function test_namedForScreenReaders(data) {
            const home = open(data.lang)
            let scope = frame
            if (data.open) {
                data.open(home)
                scope = screenNamed(data.type)
                settle()
            }
            const names = []
            const nameless = []
            let item = scope.nextItemInFocusChain(true)
            for (let i = 0; i < 200 && item; ++i) {
                const inside = (() => { for (let p = item; p; p = p.parent) if (p === scope) return true; return false })()
                if (inside && item.visible) {
                    const name = item.Accessible.name
                    // A control that shows a record of the service (a studio, a card) is named
                    // by that record, in whatever language it came in.
                    const content = item.modelData !== undefined || item.studio !== undefined
                                    || item.card !== undefined || item.item !== undefined
                    if (!name || String(name).trim() === "")
                        nameless.push(item + " " + item.objectName)
                    else if (!content)
                        names.push(String(name))
                }
                const next = item.nextItemInFocusChain(true)
                if (!next || names.length + nameless.length > 150)
                    break
                item = next
                if (item === scope.nextItemInFocusChain(true))
                    break
            }
            verify(names.length > 0, "Tab reached nothing")
            compare(nameless, [], "nameless: " + nameless.join(", "))
            // The app's own names are in the interface language (a few content names without a
            // record of their own may not be, so the rule is for most names).
            const arabic = /[\u0600-\u06FF]/
            const inArabic = names.filter(n => arabic.test(n)).length
            if (data.lang === "ar")
                verify(inArabic * 2 > names.length, "mostly Arabic names: " + names.join(" | "))
            else
                verify(inArabic * 2 < names.length, "mostly English names: " + names.join(" | "))
        }

        // Screenshots of the tabs screen, for looking at.
        function test_shot_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_shot(data) {
            const home = open(data.lang)
            home.say(data.lang === "ar" ? "تم نسخ الموجّه" : "Prompt copied")
            wait(700)
            const image = grabImage(frame)
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                image.save(shots + "/home-tabs-" + data.lang + ".png")
            // A pushed screen half way through an edge swipe.
            home.showJob(data.lang === "ar" ? "خطة الأسبوع" : "Plan my week",
                         data.lang === "ar" ? "الاثنين: راحة" : "Monday: rest")
            settle()
            const ar = data.lang === "ar"
            mousePress(frame, ar ? frame.width - 6 : 6, 300)
            for (let i = 1; i <= 6; ++i)
                mouseMove(frame, ar ? frame.width - 6 - 30 * i : 6 + 30 * i, 300, 30)
            const swiping = grabImage(frame)
            mouseRelease(frame, ar ? frame.width - 186 : 186, 300)
            if (shots !== "")
                swiping.save(shots + "/home-swipe-" + data.lang + ".png")
        }
    }
}
