import QtQuick
import QtTest
import Tamsor.Shell

// The kit's gallery (every component on one screen) loads cleanly in both schemes; the
// screenshots themselves come from tools/testing/shot.sh with
// --qml qrc:/qt/qml/Tamsor/Shell/Gallery.qml.
TestCase {
    name: "Gallery"
    when: windowShown

    function cleanup() {
        Appearance.forced = ""
    }

    function test_loadsInBothSchemes_data() {
        return [{ tag: "light", scheme: "light" }, { tag: "dark", scheme: "dark" }]
    }
    function test_loadsInBothSchemes(data) {
        failOnWarning(/.*/)
        Appearance.forced = data.scheme
        compare(Ink.dark, data.scheme === "dark")
        const component = Qt.createComponent("qrc:/qt/qml/Tamsor/Shell/Gallery.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null, { visible: true })
        verify(window)
        verify(waitForRendering(window.contentItem, 3000))
        compare(window.color, Ink.paper)
        window.destroy()
    }
}
