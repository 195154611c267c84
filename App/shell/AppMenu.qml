import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tamsor.Shell

// A menu of the window's menu bar drawn with the kit: a rounded card with its shadow, rows
// that light up under the pointer or the keyboard, and each row's keys at its trailing edge
// (an Action says them with a `keys` property of its own, as the desktop writes them).
Menu {
    id: menu
    padding: 6
    topPadding: 8
    bottomPadding: 8

    background: Item {
        implicitWidth: 240
        Lift {
            anchors.fill: parent
            radius: 14
        }
        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Ink.card
            border.color: Ink.rule
        }
    }

    delegate: MenuItem {
        id: row
        implicitHeight: 36
        leftPadding: 12
        rightPadding: 12
        readonly property string keys: action && action.keys !== undefined ? action.keys : ""
        background: Rectangle {
            radius: 9
            color: row.highlighted || row.visualFocus ? Ink.indigoSoft : "transparent"
        }
        contentItem: Item {
            implicitWidth: label.implicitWidth + (keysLabel.text ? keysLabel.implicitWidth + 32 : 0)
            implicitHeight: label.implicitHeight
            Text {
                id: label
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: row.text
                font.pixelSize: 14
                font.weight: Font.Medium
                color: row.enabled ? Ink.ink : Ink.ink3
            }
            Text {
                id: keysLabel
                objectName: "keys"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.keys
                font.pixelSize: 13
                color: Ink.ink3
                // Key names read left to right in both languages.
                LayoutMirroring.enabled: false
            }
        }
    }
}
