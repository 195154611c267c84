import QtQuick
import QtQuick.Controls
import Tamsor.Service
import Tamsor.Shell

// The app's one window: the application menu and the root view.
ApplicationWindow {
    id: window
    width: 1280
    height: 860
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    title: "Tamsor"
    color: Ink.paper

    // Texts outside the rebuilt tree follow the store's language as it changes.
    function t(en, ar) {
        return Store.lang === "ar" ? ar : en
    }

    LayoutMirroring.enabled: Store.lang === "ar"
    LayoutMirroring.childrenInherit: true
    // The accent, and the menu and dialogs in the app's colours (light or dark).
    palette.highlight: Ink.indigo
    palette.highlightedText: "#FFFFFF"
    palette.link: Ink.indigo
    palette.window: Ink.paper
    palette.windowText: Ink.ink
    palette.base: Ink.card
    palette.text: Ink.ink
    palette.button: Ink.card
    palette.buttonText: Ink.ink
    palette.mid: Ink.rule

    // Most Linux desktops have no global menu bar: the application menu sits in the window.
    menuBar: MenuBar {
        Menu {
            title: "Tamsor"
            Action {
                objectName: "about"
                text: window.t("About Tamsor", "عن تامسور")
                onTriggered: about.open()
            }
            Action {
                objectName: "checkForUpdates"
                text: window.t("Check for Updates…", "ابحث عن تحديثات…")
                onTriggered: root.tasks.checkForUpdates()
            }
            MenuSeparator {}
            Action {
                text: window.t("Quit Tamsor", "إنهاء تامسور")
                shortcut: StandardKey.Quit
                onTriggered: Qt.quit()
            }
        }
    }

    Root {
        id: root
        objectName: "root"
        anchors.fill: parent
    }

    Dialog {
        id: about
        anchors.centerIn: parent
        width: 360
        padding: 20
        modal: true
        title: "Tamsor AI"
        standardButtons: Dialog.Ok
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 15
            text: window.t("Version ", "الإصدار ") + Qt.application.version
        }
    }

    // The updater's alerts (offer, notices, "Updating…"): app-modal; only their own buttons
    // close them, and the updating alert has none.
    Dialog {
        id: prompt
        objectName: "updatePrompt"
        anchors.centerIn: parent
        width: 400
        padding: 20
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: UpdatePrompt.onScreen
        title: UpdatePrompt.title
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: UpdatePrompt.animated ? 150 : 0 }
        }
        onOpened: buttons.children.length > 0 && buttons.preferredButton ? buttons.preferredButton.forceActiveFocus()
                                                                          : promptText.forceActiveFocus()

        Label {
            id: promptText
            width: parent.width
            wrapMode: Text.Wrap
            font.pixelSize: 15
            text: UpdatePrompt.message
            Accessible.role: Accessible.AlertMessage
            Accessible.name: UpdatePrompt.title + ". " + UpdatePrompt.message
            Keys.onEscapePressed: UpdatePrompt.escape()
        }

        footer: Item {
            implicitHeight: UpdatePrompt.buttons.length > 0 ? buttons.implicitHeight + 24 : 12
            LayoutMirroring.enabled: Store.lang === "ar"
            LayoutMirroring.childrenInherit: true
            Row {
                id: buttons
                property Item preferredButton: null
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: UpdatePrompt.buttons
                    delegate: Button {
                        required property var modelData
                        required property int index
                        objectName: "promptButton" + index
                        text: modelData.title
                        highlighted: modelData.preferred
                        Accessible.name: modelData.title
                        Component.onCompleted: if (modelData.preferred) buttons.preferredButton = this
                        onClicked: UpdatePrompt.tap(index)
                        Keys.onReturnPressed: UpdatePrompt.tap(index)
                        Keys.onEscapePressed: UpdatePrompt.escape()
                    }
                }
            }
        }
    }
}
