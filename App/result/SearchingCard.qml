import QtQuick
import Tamsor.Service
import Tamsor.Shell

// The web searches the service runs before the answer: the last four queries, and the sites
// found so far as chips (not buttons).
Card {
    id: root
    // The queries so far, in arrival order (the last four are listed).
    property var searches: []
    // The sites found so far ({url, site}), one per host; shown only when `found`.
    property var sources: []
    // The job has sources at all (its list of sources is not empty).
    property bool found: sources.length > 0

    readonly property var shown: searches.slice(Math.max(0, searches.length - 4))
    radius: 20
    padding: 14

    Column {
        width: root.availableWidth
        spacing: 8

        Repeater {
            model: root.shown
            TintedIcon {
                required property string modelData
                width: parent.width
                symbol: "magnifyingglass"
                color: Ink.indigo
                text: modelData
                font.pixelSize: 14
                textColor: Ink.ink2
            }
        }

        Flickable {
            visible: root.found
            width: parent.width
            height: 28
            contentWidth: chips.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: chips
                spacing: 6
                Repeater {
                    model: root.sources
                    Rectangle {
                        required property var modelData
                        objectName: "chip:" + modelData.site
                        height: 28
                        width: chipText.implicitWidth + 20
                        radius: 14
                        color: Ink.paper
                        Text {
                            id: chipText
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: modelData.site
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Ink.ink2
                        }
                    }
                }
            }
        }
    }
}
