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

    radius: 20
    padding: 14

    // The queries listed: the last four. A new search slides the list on by one row (the
    // oldest goes, the new one comes), so each search makes one row, not the whole list.
    ListModel {
        id: shown
    }
    function follow() {
        const next = searches.slice(Math.max(0, searches.length - 4))
        const startsNext = from => {
            for (let i = from; i < shown.count; ++i)
                if (i - from >= next.length || shown.get(i).query !== next[i - from])
                    return false
            return true
        }
        let gone = 0
        while (gone < shown.count && !startsNext(gone))
            ++gone
        if (gone > 0)
            shown.remove(0, gone)
        for (let i = shown.count; i < next.length; ++i)
            shown.append({ query: next[i] })
    }
    onSearchesChanged: follow()
    Component.onCompleted: follow()

    Column {
        width: root.availableWidth
        spacing: 8

        Repeater {
            objectName: "searchRows"
            model: shown
            TintedIcon {
                required property string query
                width: parent.width
                symbol: "magnifyingglass"
                color: Ink.indigo
                text: query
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
