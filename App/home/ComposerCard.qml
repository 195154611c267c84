import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Tamsor.Catalogue
import Tamsor.Home
import Tamsor.Service
import Tamsor.Shell

// The composer card of the Create tab: the growing text field, "Reading your files…", the
// studio chip, "Improve my words" or the improved text, and the row of attach, dictation, talk
// and send. Everything it shows is the home screen's state; requests go to its router.
Card {
    id: card
    // The home screen's state.
    property Home home

    radius: 26
    padding: 18

    // A request sent from here costs points: Return, the studio chip and the send arrow go
    // through one Spend, so a repeated press sends it once and the arrow waits for the answer.
    readonly property Spend sending: Spend { objectName: "sendSpend" }
    // The card's rules and buttons; held as a property so the card keeps one content child.
    readonly property Composer composer: Composer {
        home: card.home
    }
    // Why dictation is off here, in the interface language (empty while it can work).
    readonly property string dictationWhy: composer.canDictate ? ""
        : ((home && home.dictation && home.dictation.whyNot ? home.dictation.whyNot(Store.lang) : "")
           || Lang.t("Speech input isn't available on this computer.", "الإدخال الصوتي غير متاح على هذا الحاسوب."))

    // A capsule button of the action row: icon and text, 13 pt semibold, 34 pt high.
    // The keyboard to the field, unless a sheet or a cover is up (the menu kept open across a
    // language change, onboarding, the voice conversation).
    function readyToType() {
        if (card.home && card.home.sheet === "" && !card.home.settingUp && !card.home.talking)
            field.forceActiveFocus()
    }
    // Onboarding went: the field takes the keyboard, unless it went to something else than the
    // window or a layer holding this card (the home screen gives it to the tab shown).
    function takeKeysBack() {
        const at = card.Window.activeFocusItem
        let holds = !at
        for (let up = card; up && !holds; up = up.parent)
            holds = up === at
        if (holds)
            card.readyToType()
    }

    component Pill: T.AbstractButton {
        id: pill
        property string symbol
        property color tint: Ink.ink2
        property color fill: Ink.paper
        implicitWidth: pillRow.implicitWidth + 24
        implicitHeight: 34
        opacity: enabled ? 1 : 0.45
        Accessible.name: text
        background: Rectangle {
            radius: height / 2
            color: pill.fill
        }
        Press {}
        contentItem: Item {
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: pill.symbol
                    size: 13
                    bold: true
                    color: pill.tint
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.text
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: pill.tint
                }
            }
        }
    }

    Column {
        id: column
        width: card.availableWidth
        spacing: 12

        // The text field: 2 to 6 lines tall, longer text scrolls inside.
        EditBox {
            id: field
            objectName: "composerField"
            width: parent.width
            maximumLines: 6
            height: Math.min(Math.max(contentHeight, 2 * lineHeight + topPadding + bottomPadding), maximumLinesHeight)
            text: card.home ? card.home.typing : ""
            placeholderText: Lang.t("What do you want to make?", "ماذا تريد أن تصنع؟")
            font.pixelSize: 19
            font.weight: Font.Medium
            EnterKey.type: Qt.EnterKeyGo
            Accessible.name: placeholderText

            onTextChanged: if (card.home && text !== card.home.typing) card.home.typing = text
            onActiveFocusChanged: if (card.home) card.home.composing = activeFocus
            // Return goes (the text as typed); Shift+Return starts a new line.
            Keyboard.sends: true
            Keyboard.onSend: card.sending.run(() => card.composer.submit())
            // The home screen opens ready to type (once no cover is up: onboarding has the
            // keyboard while it shows).
            Component.onCompleted: Qt.callLater(() => card.readyToType())
        }
        Connections {
            target: card.home
            function onSettingUpChanged() {
                if (!card.home.settingUp)
                    Qt.callLater(card.takeKeysBack)
            }
            function onComposingChanged() {
                if (!card.home.composing && field.activeFocus)
                    field.focus = false
                else if (card.home.composing && !field.activeFocus)
                    field.forceActiveFocus()
            }
        }

        Thinking {
            objectName: "readingFiles"
            anchors.left: parent.left
            visible: card.home && card.home.readingFiles
            text: Lang.t("Reading your files…", "يقرأ ملفاتك…")
        }

        // The attached photos and documents, each with its remove button.
        Loader {
            id: attachments
            objectName: "attachments"
            width: parent.width
            readonly property bool attached: card.home !== null && (card.home.homePhotos.length > 0 || card.home.homeFiles.length > 0)
            visible: attached
            active: attached
            source: active ? Modules.file("Tamsor.Pages", "AttachedRow.qml") : ""
            onLoaded: {
                item.photos = Qt.binding(() => card.home ? card.home.homePhotos : [])
                item.files = Qt.binding(() => card.home ? card.home.homeFiles : [])
                item.hue = Ink.indigo
                item.removePhoto.connect(i => card.home.removeHomePhoto(i))
                item.removeFile.connect(i => card.home.removeHomeFile(i))
            }
        }

        // The studio the text matches.
        T.AbstractButton {
            id: chip
            objectName: "studioChip"
            // Column leaves x alone: held at the leading edge, which mirrors in Arabic.
            anchors.left: parent.left
            readonly property var studio: card.composer.chip
            visible: studio !== undefined || opacity > 0
            opacity: studio !== undefined ? 1 : 0
            scale: studio !== undefined ? 1 : 0.95
            Behavior on opacity { NumberAnimation { duration: 200 } }
            Behavior on scale { NumberAnimation { duration: 200 } }
            // The last studio stays on the chip while it leaves.
            property var shown
            onStudioChanged: if (studio !== undefined) shown = studio
            readonly property color hue: Catalogue.hue(shown ? shown.group : "")
            implicitWidth: chipRow.implicitWidth + 17
            implicitHeight: 34
            Accessible.name: chipLabel.text
            onClicked: card.sending.run(() => card.composer.openChip())
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(chip.hue.r, chip.hue.g, chip.hue.b, 0.14)
            }
            contentItem: Item {
                Row {
                    id: chipRow
                    x: chip.mirrored ? parent.width - width - 5 : 5
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        radius: 7
                        color: chip.hue
                        Symbol {
                            anchors.centerIn: parent
                            name: chip.shown ? chip.shown.icon : ""
                            size: 12
                            bold: true
                            color: "white"
                        }
                    }
                    Text {
                        id: chipLabel
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: !chip.shown ? "" : Lang.t(chip.shown.name + " studio", "استوديو " + chip.shown.name)
                        font.pixelSize: 13
                        font.weight: Font.Black
                        color: Ink.ink
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: Store.lang === "ar" ? "arrow.left" : "arrow.right"
                        size: 11
                        bold: true
                        color: Ink.ink3
                    }
                }
            }
        }

        ImprovedCard {
            objectName: "improvedCard"
            width: parent.width
            visible: card.home && card.home.improved !== undefined
            text: card.home && card.home.improved !== undefined ? card.home.improved : ""
            onUseIt: card.composer.useIt()
            onKeepMine: card.composer.keepMine()
        }

        T.AbstractButton {
            id: improve
            objectName: "improveButton"
            anchors.left: parent.left
            visible: card.composer.offersImprove
            enabled: card.home && !card.home.improving
            implicitWidth: improveRow.implicitWidth + 24
            implicitHeight: 32
            Accessible.name: improveLabel.text
            onClicked: card.composer.improve()
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(Ink.indigo.r, Ink.indigo.g, Ink.indigo.b, 0.14)
            }
            contentItem: Item {
                Row {
                    id: improveRow
                    anchors.centerIn: parent
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "wand.and.stars"
                        size: 13
                        bold: true
                        color: Ink.indigo
                    }
                    Text {
                        id: improveLabel
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.home && card.home.improving ? Lang.t("Improving your words…", "يحسّن كلماتك…")
                                                               : Lang.t("Improve my words", "حسّن كلماتي")
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        color: Ink.indigo
                    }
                }
            }
        }

        // Attach, dictation and talk, then send at the trailing end.
        Item {
            width: parent.width
            height: 46

            // The attach sheet and the photo and file dialogs, made the first time one is wanted.
            Loader {
                id: attachTools
                objectName: "attachTools"
                active: false
                readonly property bool wanted: card.home !== null && (card.home.attaching || card.home.pickingPhoto || card.home.pickingFile)
                onWantedChanged: if (wanted) active = true
                source: active ? Modules.file("Tamsor.Home", "HomeAttach.qml") : ""
                onLoaded: item.home = Qt.binding(() => card.home)
            }

            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                // An off "Say it" says why on hover.
                HoverHandler { id: toolsHover }
                ReasonTip {
                    objectName: "dictationWhy"
                    control: dictationPill
                    hover: toolsHover
                    reason: card.dictationWhy
                }

                // Photos and documents: the attach sheet (nothing new while files are read).
                T.AbstractButton {
                    id: attach
                    objectName: "attachButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34
                    height: 34
                    enabled: card.home && !card.home.readingFiles
                    opacity: enabled ? 1 : 0.45
                    Accessible.name: Lang.t("Attach", "أرفق")
                    onClicked: card.home.attaching = true
                    background: Rectangle {
                        radius: width / 2
                        color: Ink.paper
                    }
                    Press {}
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "plus"
                            size: 15
                            bold: true
                            color: Ink.ink2
                        }
                    }
                }
                Pill {
                    id: dictationPill
                    objectName: "dictationButton"
                    Accessible.description: enabled ? "" : card.dictationWhy
                    readonly property bool listening: card.home && card.home.dictation !== null && card.home.dictation.on === true
                    enabled: card.composer.canDictate
                    symbol: listening ? "stop.fill" : "mic.fill"
                    text: listening ? Lang.t("Listening", "أستمع") : Lang.t("Say it", "قلها")
                    tint: listening ? Ink.red : Ink.ink2
                    fill: listening ? Qt.rgba(Ink.red.r, Ink.red.g, Ink.red.b, 0.15) : Ink.paper
                    onClicked: card.composer.toggleDictation()
                }
                Pill {
                    objectName: "talkButton"
                    symbol: "waveform"
                    text: Lang.t("Talk", "تحدث")
                    onClicked: card.home.talking = true
                }
            }

            T.AbstractButton {
                id: send
                objectName: "sendButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 46
                height: 46
                enabled: card.composer.canSend && !card.sending.busy
                // It sends the request: named for what it does.
                Accessible.name: Lang.t("Send", "أرسل")
                onClicked: card.sending.run(() => card.composer.send())
                background: Rectangle {
                    radius: width / 2
                    color: send.enabled ? Ink.indigo : Ink.ink3
                }
                Press {}
                contentItem: Item {
                    Symbol {
                        anchors.centerIn: parent
                        name: Store.lang === "ar" ? "arrow.left" : "arrow.right"
                        size: 18
                        bold: true
                        color: Ink.paper
                    }
                }
            }
        }
    }
}
