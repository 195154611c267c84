import QtQuick
import QtTest
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Result
import Tamsor.Testing

Item {
    id: window
    width: 640
    height: 200

    Component {
        id: rowComponent
        SaveRow { width: 600 }
    }

    TestCase {
        name: "SaveRow"
        when: windowShown

        function spy(target, signalName) {
            const s = Qt.createQmlObject("import QtTest; SignalSpy {}", window)
            s.target = target
            s.signalName = signalName
            return s
        }

        // A local picture gets Save, Copy and Share, a third of the width each; a video, a
        // song or a picture that is only a web address gets Share alone.
        function test_buttons_data() {
            const picture = Jobs.picture("row.png")
            return [
                { tag: "local picture", kind: "image", url: picture, keys: ["save", "copy", "share"] },
                { tag: "no kind, local picture", kind: "", url: picture, keys: ["save", "copy", "share"] },
                { tag: "video", kind: "video", url: picture, keys: ["share"] },
                { tag: "audio", kind: "audio", url: picture, keys: ["share"] },
                { tag: "web picture", kind: "image", url: "https://example.com/a.png", keys: ["share"] }
            ]
        }
        function test_buttons(data) {
            const row = createTemporaryObject(rowComponent, window, { kind: data.kind, url: data.url })
            for (const key of ["save", "copy", "share"]) {
                const button = findChild(row, "save:" + key)
                compare(button !== null && button.visible, data.keys.indexOf(key) >= 0, key)
            }
            const share = findChild(row, "save:share")
            const expected = data.keys.length === 3 ? (600 - 20) / 3 : 600
            compare(Math.round(share.width), Math.round(expected))
        }

        // Save and Copy say what happened: the success texts only when it worked.
        function test_saveAndCopyOutcomes() {
            const picture = Jobs.picture("saved.png")
            const row = createTemporaryObject(rowComponent, window, { kind: "image", url: picture })
            const say = spy(row, "say")
            mouseClick(findChild(row, "save:save"))
            compare(say.signalArguments[0][0], Lang.t("Saved to Photos", "حُفظت في الصور"))
            mouseClick(findChild(row, "save:copy"))
            compare(say.signalArguments[1][0], Lang.t("Copied", "نُسخت"))

            // The file went away after the row was shown: both report the failure.
            row.url = "file:///nonexistent/picture.png"
            row.save()
            compare(say.signalArguments[2][0], Lang.t("Couldn't save to Photos.", "تعذّر الحفظ في الصور."))
            row.copy()
            compare(say.signalArguments[3][0], Lang.t("Couldn't copy the picture.", "تعذّر نسخ الصورة."))
        }
    }
}
