import QtQuick
import QtQuick.Controls as Controls
import Tamsor.Home
import Tamsor.Service
import Tamsor.Shell

// The Create tab: the home feed in a vertical scroll area, the top bar first in its column.
// The feed's sections (greeting, composer, suggestions, studios, trending, library) fill the
// column below the bar.
Controls.ScrollView {
    id: tab
    // The home screen's state.
    property Home home
    // Regular (wide) or compact width.
    property bool regular: true
    // Room kept free at the bottom for the tab bar.
    property real barRoom: 0

    contentWidth: availableWidth
    Controls.ScrollBar.vertical.policy: Controls.ScrollBar.AsNeeded

    Column {
        id: column
        width: Math.min(tab.availableWidth - 2 * (tab.regular ? 28 : 16), 880)
        x: (tab.availableWidth - width) / 2
        topPadding: 18
        bottomPadding: tab.barRoom + 18
        spacing: 22

        TopBar {
            width: column.width
            home: tab.home
        }

        Text {
            width: column.width
            text: Lang.t("What shall we make?", "ماذا نصنع اليوم؟")
            wrapMode: Text.Wrap
            font.pixelSize: 30
            font.weight: Font.Black
            color: Ink.ink
        }
    }
}
