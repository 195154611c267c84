import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell

// A plain button with the Press style: give it a contentItem (and a background if it needs
// one); it shrinks slightly while pressed.
T.AbstractButton {
    id: root
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    Press {}
}
