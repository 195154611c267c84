import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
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

    // Most Linux desktops have no global menu bar: the application menu sits in the window,
    // drawn with the kit.
    menuBar: MenuBar {
        objectName: "menuBar"
        background: Rectangle {
            implicitHeight: 32
            color: Ink.paper
        }
        delegate: MenuBarItem {
            id: barItem
            leftPadding: 12
            rightPadding: 12
            background: Rectangle {
                radius: 8
                color: barItem.highlighted ? Ink.indigoSoft : "transparent"
            }
            contentItem: Text {
                textFormat: Text.PlainText
                text: barItem.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Ink.ink
                verticalAlignment: Text.AlignVCenter
            }
        }
        AppMenu {
            objectName: "appMenu"
            title: "Tamsor"
            entries: [aboutAction, updateAction, "-", quitAction]
        }
    }
    Action {
        id: aboutAction
        objectName: "about"
        text: window.t("About Tamsor", "عن تامسور")
        onTriggered: window.showAbout()
    }
    Action {
        id: updateAction
        objectName: "checkForUpdates"
        text: window.t("Check for Updates…", "ابحث عن تحديثات…")
        onTriggered: root.tasks.checkForUpdates()
    }
    Action {
        id: quitAction
        objectName: "quit"
        // The keys themselves are the window's Quit shortcut below.
        property string keys: "Ctrl+Q"
        text: window.t("Quit Tamsor", "إنهاء تامسور")
        onTriggered: Qt.quit()
    }

    // Ctrl+Q quits from anywhere in the window, also while a sheet or dialog is up.
    Shortcut {
        objectName: "quitShortcut"
        // Named: not every platform theme binds the standard Quit key (offscreen has none).
        sequences: ["Ctrl+Q"]
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    Root {
        id: root
        objectName: "root"
        anchors.fill: parent
    }

    // The about card and the updater's alerts are made when first needed, not with the window.
    property AboutCard about: null
    function showAbout() {
        if (!about)
            about = aboutCard.createObject(window)
        about.open()
    }
    Component {
        id: aboutCard
        AboutCard {
            objectName: "aboutCard"
            t: window.t
        }
    }

    // The updater's alerts (offer, notices, "Updating…"): app-modal; only their own buttons
    // (and the keys for them) close them, and the updating alert has none.
    // Kept once made, so an alert that goes away still plays its closing animation.
    Loader {
        id: promptLoader
        // Set when an alert first shows (not on load: `active` would be asked again while the
        // Loader is still taking its value).
        property bool made: false
        active: made
        Component.onCompleted: made = UpdatePrompt.onScreen
        Connections {
            target: UpdatePrompt
            function onChanged() {
                if (UpdatePrompt.onScreen)
                    promptLoader.made = true
            }
        }
        sourceComponent: Component {
            T.Popup {
                id: prompt
                objectName: "updatePrompt"
                anchors.centerIn: T.Overlay.overlay
                width: 400
                implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                                         implicitContentHeight + topPadding + bottomPadding)
                padding: 22
                modal: true
                focus: true
                closePolicy: T.Popup.NoAutoClose
                visible: UpdatePrompt.onScreen
                // Escape and Ctrl+W take the cancel button (an alert without one stays); Return
                // the focused button, else the preferred one.
                Keyboard.closes: true
                Keyboard.onClose: UpdatePrompt.escape()
                T.Overlay.modal: Rectangle {
                    color: Qt.rgba(0, 0, 0, Ink.dark ? 0.5 : 0.25)
                }
                background: Item {
                    Lift {
                        anchors.fill: parent
                        radius: 20
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 20
                        color: Ink.card
                        border.color: Ink.rule
                    }
                }
                enter: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
                }
                exit: Transition {
                    NumberAnimation { property: "opacity"; from: 1; to: 0; duration: UpdatePrompt.animated ? 150 : 0 }
                }
                onOpened: buttons.preferredButton ? buttons.preferredButton.forceActiveFocus()
                                                  : buttons.firstButton ? buttons.firstButton.forceActiveFocus()
                                                                        : promptText.forceActiveFocus()

                contentItem: Column {
                    spacing: 10
                    LayoutMirroring.enabled: Store.lang === "ar"
                    LayoutMirroring.childrenInherit: true
                    Text {
                        objectName: "promptTitle"
                        width: parent.width
                        text: UpdatePrompt.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: Ink.ink
                    }
                    Text {
                        id: promptText
                        objectName: "promptMessage"
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 15
                        lineHeight: 1.15
                        color: Ink.ink2
                        text: UpdatePrompt.message
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: UpdatePrompt.title + ". " + UpdatePrompt.message
                    }
                    Item {
                        width: parent.width
                        height: UpdatePrompt.buttons.length > 0 ? buttons.implicitHeight + 8 : 0
                        Row {
                            id: buttons
                            property Item preferredButton: null
                            property Item firstButton: null
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            spacing: 8
                            Repeater {
                                model: UpdatePrompt.buttons
                                delegate: T.Button {
                                    id: promptButton
                                    required property var modelData
                                    required property int index
                                    objectName: "promptButton" + index
                                    text: modelData.title
                                    highlighted: modelData.preferred
                                    focusPolicy: Qt.StrongFocus
                                    implicitWidth: Math.max(96, label.implicitWidth + 36)
                                    implicitHeight: 40
                                    Accessible.name: modelData.title
                                    Component.onCompleted: {
                                        if (modelData.preferred)
                                            buttons.preferredButton = this
                                        if (index === 0)
                                            buttons.firstButton = this
                                    }
                                    Keyboard.isDefault: modelData.preferred
                                    onClicked: UpdatePrompt.tap(index)
                                    background: Rectangle {
                                        radius: height / 2
                                        color: promptButton.highlighted
                                               ? (promptButton.pressed ? Qt.darker(Ink.indigo, 1.15) : Ink.indigo)
                                               : (promptButton.pressed ? Ink.rule : Ink.indigoSoft)
                                        border.width: promptButton.visualFocus ? 2 : 0
                                        border.color: Ink.ink
                                    }
                                    contentItem: Text {
                                        id: label
                                        text: promptButton.text
                                        textFormat: Text.PlainText
                                        font.pixelSize: 15
                                        font.weight: Font.Bold
                                        color: promptButton.highlighted ? "#FFFFFF" : Ink.indigo
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
