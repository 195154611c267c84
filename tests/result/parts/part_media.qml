import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result
import Tamsor.Testing

Item {
    id: window
    width: 640
    height: 900
    Rectangle { anchors.fill: parent; color: Ink.paper }
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Component {
        id: mediaComponent
        MediaSection { x: 20; y: 20; width: 600 }
    }

    TestCase {
        name: "MediaSection"
        when: windowShown

        function media(fields) {
            const row = createTemporaryObject(mediaComponent, window, { job: Jobs.make("A request", fields) })
            verify(row)
            return row
        }
        function part(row, name) {
            const item = findChild(row, name)
            verify(item, name)
            return item
        }

        function test_noteOnly() {
            const row = media({ note: "Putting the song on the video…" })
            verify(row.visible)
            verify(part(row, "note").visible)
            compare(part(row, "note").symbol, "music.note")
            verify(!row.block.visible)
            verify(!row.saveRow.visible)
            compare(media({ note: "The song is on your video." }).note, "The song is on your video.")
            compare(part(media({ note: "The song is on your video." }), "note").symbol, "checkmark")
        }

        function test_nothing() {
            verify(!media({}).visible)
        }

        function test_kinds_data() {
            const picture = Jobs.picture("media.png")
            return [
                { tag: "route says video", fields: { routeKind: "video", mediaURL: picture }, shape: "video" },
                { tag: "no kind at all", fields: { mediaURL: picture }, shape: "picture" },
                { tag: "audio", fields: { mediaKind: "audio", mediaURL: picture }, shape: "song" },
                { tag: "music", fields: { mediaKind: "music", mediaURL: picture }, shape: "song" },
                { tag: "kind wins over route", fields: { mediaKind: "image", routeKind: "video", mediaURL: picture }, shape: "picture" },
                { tag: "request kind is not used", fields: { kind: "video", mediaURL: picture }, shape: "picture" }
            ]
        }
        function test_kinds(data) {
            const row = media(data.fields)
            compare(row.block.shape, data.shape)
            compare(row.saveRow.picture, data.shape === "picture")
        }

        // A web picture loads by itself; while it does (and when it fails) the loading line
        // stays, and only Share is offered.
        function test_webPicture() {
            const row = media({ mediaKind: "image", mediaURL: "https://127.0.0.1:9/missing.png" })
            verify(!row.saveRow.picture)
            const picture = findChild(row, "picture")
            tryVerify(() => picture.status === Image.Error || picture.status === Image.Loading)
            verify(!picture.visible)
        }

        function test_retrying() {
            const row = media({ mediaKind: "image", mediaURL: Jobs.picture("again.png"), retrying: "Making it sharper" })
            verify(part(row, "dim").visible)
            verify(part(row, "retrying").visible)
            row.job = Jobs.make("A request", { mediaKind: "image", mediaURL: Jobs.picture("again.png") })
            verify(!part(row, "dim").visible)
            verify(!part(row, "retrying").visible)
        }

        // Two pictures and a video among the earlier tries: two thumbnails; a tap opens the
        // share menu for that file. Without current media only that row shows.
        function test_earlierTries() {
            const a = Jobs.picture("try-1.png")
            const b = Jobs.picture("try-2.png")
            const row = media({ earlier: [a, "file:///nonexistent/try.mp4", b] })
            verify(row.visible)
            verify(!row.block.visible)
            verify(!row.saveRow.visible)
            verify(part(row, "earlier").visible)
            let shown = 0
            for (let i = 0; i < row.tries.children.length; ++i)
                if (row.tries.children[i].visible && row.tries.children[i].width > 0)
                    ++shown
            compare(shown, 2)
            const thumb = findChild(row, "try:" + b)
            mouseClick(thumb)
            compare(row.tryShare.url.toString(), b.toString())
            tryVerify(() => row.tryShare.menu.shown)
        }

        function test_shots() {
            const row = media({ mediaKind: "image", mediaURL: Jobs.picture("shot.png"), note: "The song is on your video.",
                                earlier: [Jobs.picture("shot-1.png")] })
            waitForRendering(window)
            const dir = Jobs.shots()
            if (dir !== "")
                grabImage(window).save(dir + "/result-media-" + Lang.current + ".png")
        }
    }
}
