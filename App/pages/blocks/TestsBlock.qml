import QtQuick
import Tamsor.Shell
import Tamsor.Service
import Tamsor.Pages

// Stands in for the tests card of a code block: the tests and the code they check are handed
// over; running them comes with the test runner.
Card {
    id: root
    property var j: ({})
    property color hue
    // The test code, and the code under test (undefined when the page has none).
    property string tests
    property var code
    signal fix(string text)
    radius: 20
    padding: 14
    Text {
        width: root.availableWidth
        text: Lang.t("Tests", "اختبارات")
        font.pixelSize: 15
        font.bold: true
        color: Ink.ink
    }
}
