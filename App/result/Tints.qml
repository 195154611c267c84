pragma Singleton
import QtQuick

// The colours the answer views draw with, by the style kit's names. Kept in this one file so
// the views can move to the shared palette by changing only this file.
QtObject {
    // Whether the window shows the dark appearance.
    property bool dark: false

    readonly property color paper: dark ? "#0C0D14" : "#F3F4F8"
    readonly property color card: dark ? "#151722" : "#FFFFFF"
    readonly property color ink: dark ? "#F1F2F8" : "#12131C"
    readonly property color ink2: dark ? "#A5AABD" : "#555A6E"
    readonly property color ink3: dark ? "#6D7286" : "#8E93A6"
    readonly property color rule: dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0x12 / 255, 0x13 / 255, 0x1C / 255, 0.09)
    readonly property color indigo: dark ? "#8592FF" : "#4452E8"
    readonly property color mint: dark ? "#5EE0B8" : "#11B486"

    // The accent colour of a kind of request.
    function aura(kind) {
        switch (kind) {
        case "code": case "data": return "#1A9BC7"
        case "research": case "business": return mint
        case "social": case "learning": return "#7A5CF0"
        case "image": case "video": return "#E0457B"
        case "music": return "#F08A24"
        default: return indigo
        }
    }
}
