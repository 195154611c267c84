import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.impl
import Tamsor.Shell

// A menu row whose label is someone else's text (a profile's name, a studio's option): drawn as
// written, never as markup, and an "&" in it is a letter rather than a keyboard shortcut marker.
// Set `label`, never `text`; the row's icon, check mark and keyboard highlight work as usual.
Controls.MenuItem {
    id: row
    // The text the row shows, as it came.
    property string label
    // The style would read "&" as a shortcut marker: a doubled one is a plain "&".
    text: label.replace(/&/g, "&&")
    Accessible.name: label

    contentItem: Item {
        readonly property real indicatorPadding: row.checkable && row.indicator ? row.indicator.width + row.spacing : 0
        implicitWidth: iconImage.implicitWidth + (iconImage.visible ? row.spacing : 0) + labelText.implicitWidth + indicatorPadding
        implicitHeight: Math.max(iconImage.implicitHeight, labelText.implicitHeight)

        IconImage {
            id: iconImage
            visible: row.icon.source.toString() !== ""
            x: row.mirrored ? parent.width - parent.indicatorPadding - width : parent.indicatorPadding
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? row.icon.width : 0
            height: row.icon.height
            source: row.icon.source
            sourceSize: Qt.size(row.icon.width, row.icon.height)
            color: row.icon.color
        }
        Text {
            id: labelText
            objectName: "plainMenuLabel"
            textFormat: Text.PlainText
            x: row.mirrored ? 0 : parent.indicatorPadding + iconImage.width + (iconImage.visible ? row.spacing : 0)
            width: parent.width - parent.indicatorPadding - iconImage.width - (iconImage.visible ? row.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            font: row.font
            color: row.enabled ? Ink.ink : Ink.ink3
        }
    }
}
