import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Result
import Tamsor.Testing

Item {
    id: window
    width: 640
    height: 480
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Component {
        id: searchingComponent
        SearchingCard { width: 600 }
    }
    Component {
        id: rowsComponent
        SourcesList { width: 600 }
    }
    Component {
        id: stepsComponent
        MoreSteps { width: 600 }
    }
    Component {
        id: shareComponent
        ActivityView { width: 52; height: 52 }
    }

    TestCase {
        name: "AroundTheAnswer"
        when: windowShown

        function spy(target, signalName) {
            const s = Qt.createQmlObject("import QtTest; SignalSpy {}", window)
            s.target = target
            s.signalName = signalName
            return s
        }

        // Six searches: the third to the sixth are listed, oldest first. Another search slides
        // the list on by one row: the rows that stay are the same items.
        function test_lastFourSearches() {
            const s = createTemporaryObject(searchingComponent, window,
                                            { searches: ["1", "2", "3", "4", "5", "6"],
                                              sources: [{ url: "https://www.a.com/x", site: "a.com" }] })
            const rows = findChild(s, "searchRows")
            const listed = () => {
                const out = []
                for (let i = 0; i < rows.count; ++i)
                    out.push(rows.itemAt(i).text)
                return out
            }
            compare(listed(), ["3", "4", "5", "6"])
            verify(findChild(s, "chip:a.com"))
            const staying = rows.itemAt(1)
            s.searches = ["3", "4", "5", "6", "7"]
            compare(listed(), ["4", "5", "6", "7"])
            verify(rows.itemAt(0) === staying)
            // The same query twice is listed twice; a list that starts over is listed anew.
            s.searches = ["5", "6", "7", "7"]
            compare(listed(), ["5", "6", "7", "7"])
            s.searches = ["other"]
            compare(listed(), ["other"])
        }

        function test_sourceRowOpensItsPage() {
            const sources = [{ title: "First", url: "https://www.a.com/1", host: "www.a.com" },
                             { title: "Other", url: "https://b.org/2", host: "b.org" }]
            const r = createTemporaryObject(rowsComponent, window, { sources: sources })
            const read = spy(r, "read")
            mouseClick(findChild(r, "source:https://b.org/2"))
            compare(read.signalArguments[0][0].toString(), "https://b.org/2")
        }

        function test_nextSteps() {
            const steps = [{ step: 2, name: "Add a song", icon: "music.note" },
                           { step: 3, name: "Write the post", icon: "text.bubble.fill" }]
            const n = createTemporaryObject(stepsComponent, window, { steps: steps })
            const next = spy(n, "next")
            mouseClick(findChild(n, "next:1"))
            compare(next.count, 1)
            compare(next.signalArguments[0][0], 3)
            const first = findChild(n, "next:0")
            const second = findChild(n, "next:1")
            // Side by side, sharing the width, in reading order.
            verify(Math.abs(first.width - second.width) < 1)
            verify(Lang.arabic ? first.x > second.x : first.x < second.x)
        }

        // The share menu: what it offers for a file, a web address and a text, and what
        // copy does with each.
        function test_shareMenu() {
            const picture = Jobs.picture("share-test.png")
            const file = createTemporaryObject(shareComponent, window, { url: picture })
            const mailKey = Mail.available ? ["mail"] : []
            compare(file.entries.map(e => e.key), ["copy", "save", "open"].concat(mailKey))
            const say = spy(file, "say")
            file.act("copy")
            compare(say.signalArguments[0][0], Lang.t("Copied", "نُسخ"))

            const before = Jobs.opened.length
            file.act("open")
            compare(Jobs.opened[before], picture.toString())

            const web = createTemporaryObject(shareComponent, window, { url: "https://example.com/v.mp4" })
            compare(web.entries.map(e => e.key), ["copy", "open"].concat(mailKey))
            web.act("copy")
            compare(Pasteboard.text(), "https://example.com/v.mp4")

            const text = createTemporaryObject(shareComponent, window, { text: "words" })
            compare(text.entries.map(e => e.key), ["copy", "save"].concat(mailKey))
            text.act("copy")
            compare(Pasteboard.text(), "words")
        }
    }
}
