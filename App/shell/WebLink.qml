import QtQuick
import QtQuick.Templates as T
import Tamsor.Shell

// The sheet through which a screen shows an outside page: it is up while `url` holds an
// address and shows a new browser for each address. Closing it (Done, Escape, a click
// outside) reports `dismissed`, on which the screen clears its address:
//   property url web
//   WebLink { url: screen.web; onDismissed: screen.web = "" }
Item {
    id: root
    // The page to show; empty when no sheet is up.
    property url url
    signal dismissed()

    readonly property bool shown: sheet.opened
    onUrlChanged: show()
    Component.onCompleted: show()

    function show() {
        browser.active = false
        if (root.url.toString() === "") {
            sheet.close()
            return
        }
        browser.address = root.url
        browser.active = true
        sheet.open()
    }

    T.Popup {
        id: sheet
        parent: T.Overlay.overlay
        modal: true
        dim: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        anchors.centerIn: parent
        width: parent ? Math.min(parent.width - 48, 1100) : 0
        height: parent ? parent.height - 48 : 0
        padding: 10

        onClosed: {
            browser.active = false
            if (root.url.toString() !== "")
                root.dismissed()
        }

        T.Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, Ink.dark ? 0.55 : 0.3)
        }
        background: Item {
            Lift {
                anchors.fill: parent
                radius: 18
            }
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: Ink.paper
            }
        }
        contentItem: Item {
            clip: true
            Loader {
                id: browser
                property url address
                anchors.fill: parent
                active: false
                sourceComponent: InAppBrowser {
                    url: browser.address
                    onDone: sheet.close()
                }
            }
        }
    }
}
