import QtQuick
import QtTest
import Tamsor.Platform
import Tamsor.Home
import Tamsor.HomeTest
import Tamsor.Service
import Tamsor.Shell

// The Create tab in a window: the feed's sections from a catalogue, the composer's chip,
// improve button and send button as the text changes, the studio chips, the layouts of wide
// and narrow windows, and screenshots of both in English and Arabic.
Item {
    id: window
    width: 1100
    height: 1500

    Component {
        id: tabMaker
        Item {
            id: frame
            property alias home: recorder
            property alias tab: createTab
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            Rectangle {
                anchors.fill: parent
                color: Ink.paper
            }
            RecordingHome {
                id: recorder
            }
            CreateTab {
                id: createTab
                anchors.fill: parent
                home: recorder
                regular: frame.width >= 700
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

    function catalogue(ar) {
        const pick = (en, a) => ar ? a : en
        const studios = []
        const names = [["Logo", "شعار", "make", "paintpalette"], ["Poster", "ملصق", "make", "photo"],
                       ["Social post", "منشور", "write", "text.bubble"], ["Website", "موقع", "build", "globe"],
                       ["Budget", "ميزانية", "numbers", "chart.bar"], ["Trip plan", "خطة رحلة", "plan", "airplane"],
                       ["Portrait", "صورة شخصية", "make", "person.crop.square"], ["Essay", "مقال", "write", "doc.text"],
                       ["Song", "أغنية", "make", "music.note"]]
        for (let i = 0; i < names.length; ++i)
            studios.push({ key: "k" + i, name: pick(names[i][0], names[i][1]), group: names[i][2], icon: names[i][3],
                           match: i === 0 ? "\\blogo\\b|شعار" : "" })
        return {
            studios: studios,
            order: ["k0"],
            groups: [{ key: "make", en: "Make", ar: "اصنع" }, { key: "write", en: "Write", ar: "اكتب" },
                     { key: "build", en: "Build", ar: "ابنِ" }, { key: "empty", en: "Empty", ar: "فارغ" }],
            profile: { name: pick("Me", "أنا"), icon: "person.fill",
                       today: [{ title: pick("A poster for the weekend sale", "ملصق لتخفيضات نهاية الأسبوع"), studio: "k1", text: "sale" },
                               { title: pick("Plan a day trip", "خطط لرحلة يوم واحد"), studio: "k5", text: "trip" },
                               { title: pick("Something new", "شيء جديد"), studio: "missing", text: "x" }] },
            trending: [1, 2, 3, 4, 5, 6, 7].map(n => ({ id: "t" + n, title: pick("Trending prompt " + n, "طلب رائج " + n),
                                                        summary: pick("A short summary of the prompt.", "ملخص قصير للطلب."),
                                                        cat: ["Video", "Business", "Photo"][n % 3],
                                                        catName: pick(["Video", "Business", "Photo"][n % 3], ["فيديو", "أعمال", "صور"][n % 3]) })),
            total: 46149
        }
    }

    TestCase {
        id: test
        name: "CreateTab"
        when: windowShown

        property var frame: null

        function open(lang, width) {
            Store.lang = lang
            HomeTestKit.fakeCatalogue(JSON.stringify(catalogue(lang === "ar")))
            frame = createTemporaryObject(tabMaker, window, { width: width, height: 1500 })
            verify(frame)
            tryVerify(() => named(frame, "studiosSection").visible, 3000, "the catalogue loaded")
            waitForRendering(frame)
            return frame.home
        }

        function init() {
            Store.lang = "en"
        }

        function test_sections() {
            const home = open("en", 1100)
            verify(named(frame, "todaySection").visible)
            verify(!named(frame, "keepGoingSection").visible)
            verify(named(frame, "trendingGrid").visible)
            verify(!named(frame, "trendingStrip").visible)
            verify(named(frame, "libraryLine").text.endsWith(" prompts that work"))
            compare(named(frame, "libraryChevron").name, "chevron.right")
            // The collapsed grid shows the first 8 of 9 studios.
            compare(named(frame, "studiosGrid").children.length - 1, 8)
            named(frame, "libraryCard").clicked()
            compare(home.tab, Home.Library)
        }

        // A language switch whose catalogue brings the same suggestions: the cards' studio
        // names follow the new catalogue all the same.
        function test_todayFollowsALanguageSwitch() {
            const english = catalogue(false)
            const arabic = catalogue(true)
            arabic.profile.today = english.profile.today
            Store.lang = "en"
            HomeTestKit.fakeCatalogue(JSON.stringify(english))
            frame = createTemporaryObject(tabMaker, window, { width: 1100, height: 1500 })
            const strip = named(frame, "todayStrip")
            const texts = () => {
                const out = []
                const walk = item => {
                    if (item.text !== undefined && item.visible)
                        out.push(item.text)
                    for (let i = 0; i < item.children.length; ++i)
                        walk(item.children[i])
                }
                walk(strip.contentItem)
                return out
            }
            tryVerify(() => texts().indexOf("Poster") >= 0 && texts().indexOf("Trip plan") >= 0, 3000)
            Store.lang = "ar"
            HomeTestKit.fakeCatalogue(JSON.stringify(arabic))
            tryVerify(() => texts().indexOf("ملصق") >= 0 && texts().indexOf("خطة رحلة") >= 0, 3000)
            verify(texts().indexOf("Poster") < 0)
        }

        function test_groups() {
            const home = open("en", 1100)
            const header = find(named(frame, "studiosSection"), i => i.objectName === "headerButton")
            mouseClick(header)
            verify(home.allStudios)
            tryVerify(() => named(frame, "studiosGrid").children.length === 10)
            verify(named(frame, "groupChips").visible)
            home.group = "empty"
            tryVerify(() => named(frame, "studiosGrid").children.length === 1)
            mouseClick(header)
            mouseClick(header)
            compare(home.group, "")
            tryVerify(() => named(frame, "studiosGrid").children.length === 10)
        }

        function test_composer() {
            const home = open("en", 1100)
            const send = named(frame, "sendButton")
            verify(!send.enabled)
            home.typing = "       "
            verify(!send.enabled)
            verify(!named(frame, "improveButton").visible)
            home.typing = "a logo"
            verify(!named(frame, "improveButton").visible)
            tryCompare(named(frame, "studioChip"), "opacity", 0)
            home.typing = "a logo!"
            verify(named(frame, "improveButton").visible)
            tryCompare(named(frame, "studioChip"), "opacity", 1)
            verify(send.enabled)
            mouseClick(named(frame, "studioChip"))
            compare(home.calls[home.calls.length - 1], "startAny(a logo!)")
            home.readingFiles = true
            verify(!send.enabled)
            verify(named(frame, "readingFiles").visible)
            home.readingFiles = false
            home.improved = "A better logo"
            verify(named(frame, "improvedCard").visible)
            verify(!named(frame, "improveButton").visible)
            mouseClick(named(frame, "useIt"))
            compare(home.typing, "A better logo")
            compare(home.improved, undefined)
            verify(named(frame, "talkButton").enabled)
            verify(!named(frame, "dictationButton").enabled)
        }

        // An off "Say it" says why, on hover and to screen readers, in the interface language.
        function test_sayItSaysWhy_data() {
            // The test runs with no sound server and no microphone.
            return [{ tag: "en", lang: "en", why: "I can't find a microphone on this computer, so I can't listen." },
                    { tag: "ar", lang: "ar", why: "لا أجد ميكروفونًا في هذا الحاسوب، لذا لا أستطيع الاستماع." }]
        }
        function test_sayItSaysWhy(data) {
            open(data.lang, 1100)
            const say = named(frame, "dictationButton")
            verify(!say.enabled)
            compare(say.Accessible.description, data.why)
            const tip = findChild(frame, "dictationWhy")
            verify(tip)
            verify(!tip.visible)
            mouseMove(named(frame, "talkButton"))
            verify(!tip.visible)
            mouseMove(say, say.width / 2, say.height / 2)
            tryVerify(() => tip.visible && tip.text === data.why, 3000, "the reason shows on hover")
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                grabImage(frame.Window.contentItem).save(shots + "/home-sayit-why-" + data.lang + ".png")
            mouseMove(named(frame, "talkButton"))
            tryVerify(() => !tip.visible, 3000, "and goes when the pointer leaves")
        }

        // The attachments row: photo chips numbered from two photos on, renumbered after a
        // removal, document names wrapped within 140; the attach button and its sheet.
        function test_attachments_data() {
            return [{ tag: "en", lang: "en", photo: "Photo", photo1: "Photo 1", photo2: "Photo 2" },
                    { tag: "ar", lang: "ar", photo: "صورة", photo1: "صورة 1", photo2: "صورة 2" }]
        }
        function test_attachments(data) {
            const home = open(data.lang, 1100)
            const row = named(frame, "attachments")
            verify(!row.visible)
            home.homePhotos = [HomeTestKit.photo("tomato")]
            tryVerify(() => row.item !== null && named(row.item, "photoChip0") !== null)
            verify(row.visible)
            const label = i => find(named(row.item, "photoChip" + i), x => x.objectName === "label")
            compare(label(0).text, data.photo)
            home.homePhotos = [HomeTestKit.photo("tomato"), HomeTestKit.photo("teal")]
            tryVerify(() => named(row.item, "photoChip1") !== null)
            compare(label(0).text, data.photo1)
            compare(label(1).text, data.photo2)

            // Removing the first of three renumbers the others 1 and 2.
            home.homePhotos = [HomeTestKit.photo("tomato"), HomeTestKit.photo("teal"), HomeTestKit.photo("gold")]
            tryVerify(() => named(row.item, "photoChip2") !== null)
            waitForRendering(row.item)
            mouseClick(find(named(row.item, "photoChip0"), x => x.objectName === "remove"))
            compare(home.homePhotos.length, 2)
            compare(home.homePhotos[0].data, "teal")
            tryVerify(() => named(row.item, "photoChip2") === null)
            compare(label(0).text, data.photo1)
            compare(label(1).text, data.photo2)

            // A long name wraps, at most 140 wide and 4 lines; its chip removes that document.
            home.homeFiles = [{ name: "short.txt", text: "a" },
                              { name: "the quarterly report of the northern region with every table.pdf", text: "b" }]
            tryVerify(() => named(row.item, "fileChip1") !== null)
            const name = find(named(row.item, "fileChip1"), x => x.objectName === "name")
            verify(name.width <= 140)
            verify(name.lineCount > 1 && name.lineCount <= 4, "lines: " + name.lineCount)
            compare(find(named(row.item, "fileChip0"), x => x.objectName === "remove").Accessible.name,
                    data.lang === "ar" ? "أزل" : "Remove")
            waitForRendering(row.item)
            mouseClick(find(named(row.item, "fileChip0"), x => x.objectName === "remove"))
            compare(home.homeFiles.length, 1)
            compare(home.homeFiles[0].text, "b")
            home.homePhotos = []
            home.homeFiles = []
            tryVerify(() => !row.visible)
        }

        // The first chip of a fresh row, a photo or a document, stands wholly inside the row:
        // its label can be read.
        function test_firstChipWhole_data() {
            return [{ tag: "photo en", lang: "en", file: false }, { tag: "document en", lang: "en", file: true },
                    { tag: "photo ar", lang: "ar", file: false }, { tag: "document ar", lang: "ar", file: true }]
        }
        function test_firstChipWhole(data) {
            const home = open(data.lang, 1100)
            const row = named(frame, "attachments")
            if (data.file)
                home.homeFiles = [{ name: "Budget 2026.pdf", text: "a" }]
            else
                home.homePhotos = [HomeTestKit.photo("tomato")]
            const name = data.file ? "fileChip0" : "photoChip0"
            tryVerify(() => row.item !== null && named(row.item, name) !== null)
            const chip = named(row.item, name)
            // Once its entrance is over.
            tryVerify(() => chip.parent.opacity === 1 && chip.parent.scale === 1)
            waitForRendering(row.item)
            const top = chip.mapToItem(row.item, 0, 0)
            verify(top.y >= 0 && top.y + chip.height <= row.item.height,
                   "chip from " + top.y + " to " + (top.y + chip.height) + " in a row " + row.item.height + " high")
            verify(top.x >= 0 && top.x + chip.width <= row.item.width, "chip inside the row's width")
            const label = find(chip, x => x.objectName === (data.file ? "name" : "label"))
            compare(label.truncated, false)
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/composer-first-chip-" + data.tag.replace(" ", "-") + ".png")
            home.homePhotos = []
            home.homeFiles = []
            tryVerify(() => !row.visible)
        }

        function test_attachButton() {
            const home = open("en", 1100)
            const attach = named(frame, "attachButton")
            compare(attach.Accessible.name, "Attach")
            home.readingFiles = true
            verify(!attach.enabled)
            home.readingFiles = false
            verify(attach.enabled)
            mouseClick(attach)
            verify(home.attaching)
            const tools = named(frame, "attachTools")
            tryVerify(() => tools.item !== null)
            const sheet = tools.item.sheet
            tryVerify(() => sheet.shown)
            compare(sheet.max, 6)
            verify(sheet.takesFiles)
            // The sheet's photos and scanned text reach the composer.
            home.homePhotos = [HomeTestKit.photo("a"), HomeTestKit.photo("b"), HomeTestKit.photo("c"),
                               HomeTestKit.photo("d"), HomeTestKit.photo("e")]
            sheet.use([HomeTestKit.photo("f"), HomeTestKit.photo("g"), HomeTestKit.photo("h")])
            compare(home.homePhotos.length, 6)
            compare(home.homePhotos[5].data, "f")
            sheet.scanned("Oat milk")
            compare(home.typing, "Oat milk")
            sheet.scanned("46 kcal")
            compare(home.typing, "Oat milk\n46 kcal")
            // What the sheet's camera couldn't take is said in the home screen's toast.
            sheet.say("scan.jpg can't be attached: its picture format isn't supported.")
            compare(home.toast, "scan.jpg can't be attached: its picture format isn't supported.")
            // Closing the sheet clears its flag; Files opens the file dialog a moment later.
            sheet.open()
            sheet.chooseFiles()
            tryVerify(() => !home.attaching)
            tryVerify(() => home.pickingFile, 2000)
            tryVerify(() => tools.item.fileDialog.shown)
            tools.item.fileDialog.reject()
            tryVerify(() => !home.pickingFile)
            sheet.open()
            sheet.chooseLibrary()
            tryVerify(() => home.pickingPhoto, 2000)
            // Rejected once it is open: before that there is nothing to reject.
            tryVerify(() => tools.item.photoDialog.shown)
            tools.item.photoDialog.reject()
            tryVerify(() => !home.pickingPhoto)
            // "Photo library" is the shared photo dialog, in Pictures; a pick of eight hands the
            // first six on, in order, and ends the picking.
            const photos = tools.item.photoDialog
            compare(photos.currentFolder, Places.pictures())
            verify(photos.multiple)
            verify(tools.item.fileDialog.multiple)
            compare(tools.item.fileDialog.currentFolder, Places.documents())
            sheet.open()
            sheet.chooseLibrary()
            tryVerify(() => home.pickingPhoto, 2000)
            const urls = []
            for (let i = 1; i <= 8; ++i)
                urls.push("file:///nowhere/p" + i + ".png")
            let handed = null
            const note = () => { if (handed === null) handed = home.homePhotoItems.map(u => u.toString()) }
            home.homePhotoItemsChanged.connect(note)
            photos.picked(urls)
            home.homePhotoItemsChanged.disconnect(note)
            compare(handed, urls.slice(0, 6))
            verify(!home.pickingPhoto)
        }

        function test_attachShot_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_attachShot(data) {
            const home = open(data.lang, 1100)
            const ar = data.lang === "ar"
            home.typing = ar ? "لخّص هذه الملفات وقارن الصور" : "Sum these up and compare the photos"
            home.homePhotos = [HomeTestKit.photo("tomato"), HomeTestKit.photo("teal")]
            home.homeFiles = [{ name: ar ? "تقرير الربع الأول.pdf" : "Quarterly report.pdf", text: "a" },
                              { name: "notes.txt", text: "b" }]
            const row = named(frame, "attachments")
            tryVerify(() => row.item !== null && named(row.item, "fileChip1") !== null)
            wait(500) // the chips' entrance
            // The first chip sits at the reading start: left in English, right in Arabic.
            const chip = named(row.item, "photoChip0")
            const x = chip.mapToItem(row, 0, 0).x
            if (ar)
                fuzzyCompare(x + chip.width, row.width, 1)
            else
                fuzzyCompare(x, 0, 1)
            wait(300)
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/composer-attached-" + data.tag + ".png")
            home.readingFiles = true
            wait(300)
            if (shots !== "")
                grabImage(frame).save(shots + "/composer-reading-" + data.tag + ".png")
            home.readingFiles = false
        }

        // "Keep going": the newest creations in a strip that starts at the reading edge of the
        // column (the right in Arabic) and stays within it.
        function test_keepGoing_data() {
            return [{ tag: "en", lang: "en", width: 1100, count: 3 }, { tag: "ar", lang: "ar", width: 1100, count: 3 },
                    { tag: "en-eight", lang: "en", width: 1100, count: 8 }, { tag: "ar-eight", lang: "ar", width: 1100, count: 8 },
                    { tag: "en-compact", lang: "en", width: 390, count: 8 }, { tag: "ar-compact", lang: "ar", width: 390, count: 8 }]
        }
        function test_keepGoing(data) {
            open(data.lang, data.width)
            HomeTestKit.forgetCreations()
            const ar = data.lang === "ar"
            const answers = ar ? ["خطة لثلاثة أيام في لشبونة\nاليوم الأول", "قصيدة عن البحر\nموج", "ميزانية شهرية\nإيجار"]
                               : ["Three days in Lisbon\nDay one", "A poem about the sea\nWaves", "A monthly budget\nRent"]
            const kept = []
            for (let i = 0; i < data.count; ++i)
                kept.push(answers[i % answers.length] + (i >= answers.length ? " " + i : ""))
            HomeTestKit.keepAnswers(kept)
            const section = named(frame, "keepGoingSection")
            tryVerify(() => section.visible, 3000, "the creations arrived")
            const strip = named(frame, "keepGoingStrip")
            waitForRendering(strip)
            // Whatever is drawn stays within the strip (18 points past the column on each side).
            const tiles = Array.from(strip.contentItem.children).filter(c => c.width === 112 && c.visible)
            verify(tiles.length >= Math.min(3, data.count))
            verify(strip.clip, "tiles scrolled past the strip are not drawn")
            // The strip reaches 18 points past the column on each side, no further, however many
            // tiles it holds and however wide the window.
            const at = strip.mapToItem(section, 0, 0)
            fuzzyCompare(at.x, -18, 0.5, "the strip's left edge")
            fuzzyCompare(strip.width, section.width + 36, 0.5, "the strip's width")
            // The newest at the reading edge.
            const newest = strip.itemAtIndex(0)
            const x = newest.mapToItem(section, 0, 0).x
            if (ar)
                fuzzyCompare(x + 112, section.width, 1, "the newest tile at the right")
            else
                fuzzyCompare(x, 0, 1, "the newest tile at the left")
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "") {
                named(frame, "libraryCard").parent.parent.contentY = section.y - 40
                waitForRendering(frame)
                grabImage(frame).save(shots + "/create-keepgoing-" + data.tag + ".png")
            }
            HomeTestKit.forgetCreations()
        }

        // Each "Keep going" preview reads in its own direction, whatever the interface's: an
        // Arabic answer from the right in an English window, an English one from the left in
        // an Arabic window.
        function test_keepGoingPreviewDirection_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_keepGoingPreviewDirection(data) {
            open(data.lang, 1100)
            HomeTestKit.forgetCreations()
            HomeTestKit.keepAnswers(["A poem about the sea\nWaves come in", "قصيدة عن البحر\nموج يأتي"])
            const section = named(frame, "keepGoingSection")
            tryVerify(() => section.visible, 3000, "the creations arrived")
            const strip = named(frame, "keepGoingStrip")
            waitForRendering(strip)
            const previews = {}
            for (let i = 0; i < 2; ++i) {
                const preview = find(strip.itemAtIndex(i), c => c.objectName === "preview")
                verify(preview)
                previews[/[a-z]/.test(preview.text) ? "en" : "ar"] = preview
            }
            compare(previews.en.effectiveHorizontalAlignment, Text.AlignLeft)
            compare(previews.ar.effectiveHorizontalAlignment, Text.AlignRight)
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "") {
                named(frame, "libraryCard").parent.parent.contentY = section.y - 40
                waitForRendering(frame)
                grabImage(frame).save(shots + "/create-keepgoing-mixed-" + data.lang + ".png")
            }
            HomeTestKit.forgetCreations()
        }

        // A long mixed paragraph pasted into the composer: the home screen holds exactly what
        // was pasted, the field stays six lines tall with the caret in view at the end, keeps
        // only the pieces near what shows laid out, and each paragraph reads in its own
        // direction (screenshots create-long-<lang>.png).
        function test_longMixedPaste_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_longMixedPaste(data) {
            const home = open(data.lang, 1100)
            const english = "The boats come in at dawn with their nets full, and the buyers walk along the quay. "
            const arabic = "تعود القوارب عند الفجر وشباكها ممتلئة، ويمشي المشترون على طول الرصيف. "
            let text = ""
            for (let i = 0; text.length < 60000; ++i)
                text += (data.lang === "ar") === (i % 7 !== 3) ? arabic : english
            text += "\n" + (data.lang === "ar" ? english : arabic).repeat(3)
            const field = named(frame, "composerField")
            field.forceActiveFocus()
            field.insert(0, text)
            compare(home.typing, text)
            compare(field.cursorPosition, text.length)
            waitForRendering(frame)
            // Paragraphs measured in the background move the lines above the caret; the field
            // follows the caret once they are measured.
            tryVerify(() => !field.measuring, 30000, "measured")
            verify(field.contentY > 0, "scrolled to the caret")
            const caretInView = () => field.cursorRectangle.y >= 0
                                      && field.cursorRectangle.y + field.cursorRectangle.height <= field.height + 0.5
            if (!caretInView())
                console.log("the caret at " + field.cursorRectangle.y + "+" + field.cursorRectangle.height + " in a field of "
                            + field.height + ", scrolled to " + field.contentY + " of " + field.contentHeight + ", focus " + field.activeFocus)
            tryVerify(caretInView, 5000, "the caret in view")
            // As tall as its first six lines are laid out (an Arabic line stands otherwise than one
            // of the field's font).
            compare(field.maximumLines, 6)
            fuzzyCompare(field.height, field.maximumLinesHeight, 1, "six lines tall")
            verify(field.laidOutPieces <= 4, "laid out: " + field.laidOutPieces + " of " + field.pieceCount)
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/create-long-" + data.lang + ".png")
            // The start of the paste, scrolled back to.
            field.cursorPosition = 0
            waitForRendering(frame)
            compare(field.contentY, 0)
            if (shots !== "")
                grabImage(frame).save(shots + "/create-long-start-" + data.lang + ".png")
        }

        function test_shot_data() {
            return [{ tag: "en-regular", lang: "en", width: 1100 }, { tag: "ar-regular", lang: "ar", width: 1100 },
                    { tag: "en-compact", lang: "en", width: 390 }, { tag: "ar-compact", lang: "ar", width: 390 }]
        }
        function test_shot(data) {
            const home = open(data.lang, data.width)
            home.typing = data.lang === "ar" ? "صمم شعار لمقهى صغير" : "Design a logo for a small café"
            compare(named(frame, "trendingStrip").visible, data.width < 700)
            wait(400)
            // The chip and "Improve my words" sit at the reading start: left in English, right in Arabic.
            for (const name of ["studioChip", "improveButton"]) {
                const item = named(frame, name)
                const field = named(frame, "composerField")
                const x = item.mapToItem(field, 0, 0).x
                if (data.lang === "ar")
                    fuzzyCompare(x + item.width, field.width, 1, name)
                else
                    fuzzyCompare(x, 0, 1, name)
            }
            const shots = HomeTestKit.shotsFolder()
            if (shots !== "")
                grabImage(frame).save(shots + "/create-" + data.tag + ".png")
        }
    }
}
