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

    // The sheet is up, and the browser it shows (null while none).
    readonly property bool shown: sheet.opened
    readonly property Item browser: browserLoader.item
    // Closes the sheet as Done would.
    function close() { sheet.close() }
    onUrlChanged: show()
    Component.onCompleted: show()

    function show() {
        browserLoader.active = false
        if (root.url.toString() === "") {
            sheet.close()
            return
        }
        browserLoader.address = root.url
        browserLoader.active = true
        sheet.open()
    }

    T.Popup {
        id: sheet
        parent: T.Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        anchors.centerIn: parent
        width: parent ? Math.min(parent.width - 48, 1100) : 0
        height: parent ? parent.height - 48 : 0
        padding: 10

        onClosed: {
            browserLoader.active = false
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
                id: browserLoader
                property url address
                anchors.fill: parent
                active: false
                sourceComponent: InAppBrowser {
                    url: browserLoader.address
                    onDone: sheet.close()
                }
            }
        }
    }
}
