import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Account

// Onboarding: five numbered cards (language, uses, audience, place, businesses), then Start and
// Skip. The language and the audience apply at once; Start turns the rest into personal facts
// (SetupModel.finish) and closes with done(); Skip only records that set-up is done.
Rectangle {
    id: root
    // The screen has finished.
    signal done()

    readonly property alias model: setup
    // The address the in-app browser shows, or empty.
    property url web: ""
    // Escape and Ctrl+W may leave it, as Skip does: only when it was opened again after set-up
    // ("Set up again"). At the first launch only Start and Skip close it, so a stray Escape
    // never drops what was typed.
    property bool closable: false

    color: Ink.paper
    // A layer of its own either way, so the key never reaches what lies under the cover.
    Keyboard.closes: true
    Keyboard.onClose: if (root.closable) setup.skip()

    SetupModel {
        id: setup
        onDone: root.done()
    }
    Component.onCompleted: setup.startPrefill()

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }
        onMovementStarted: root.forceActiveFocus() // scrolling puts the keyboard away

        Column {
            id: column
            width: Math.min(page.width - 40, 560)
            x: (page.width - width) / 2
            spacing: 16
            topPadding: 20

            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: Lang.t("Welcome to Tamsor AI", "أهلًا بك في تامسور")
                font.pixelSize: 30
                font.weight: Font.Black
                color: Ink.ink
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: Lang.t("A few quick answers and Tamsor fits itself to you. Change them any time in the menu.",
                             "إجابات سريعة ويتكيّف تامسور معك. غيّرها متى شئت من القائمة.")
                font.pixelSize: 15
                color: Ink.ink2
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }

            SetupStep {
                width: parent.width
                number: "1"
                title: Lang.t("Language", "اللغة")
                Segmented {
                    objectName: "languagePicker"
                    width: parent.width
                    names: ["English", "العربية"]
                    chosen: Store.lang === "ar" ? 1 : 0
                    Accessible.name: Lang.t("Language", "اللغة")
                    onPicked: index => Store.lang = index === 1 ? "ar" : "en"
                }
            }

            SetupStep {
                width: parent.width
                number: "2"
                title: Lang.t("What will you mostly use Tamsor for? Pick any", "لماذا ستستخدم تامسور غالبًا؟ اختر ما يناسبك")
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: setup.options
                        delegate: Button {
                            id: chip
                            required property var modelData
                            readonly property bool chosen: setup.uses.indexOf(modelData.key) >= 0
                            objectName: "use-" + modelData.key
                            checkable: false
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: 9
                            bottomPadding: 9
                            Accessible.name: modelData.name
                            Accessible.checkable: true
                            Accessible.checked: chosen
                            onClicked: setup.toggleUse(modelData.key)
                            background: Rectangle {
                                radius: height / 2
                                color: chip.chosen ? Ink.indigo : Ink.paper
                                border.width: chip.visualFocus ? 2 : 0
                                border.color: Ink.indigo
                            }
                            contentItem: Row {
                                spacing: 6
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: chip.modelData.icon
                                    size: 14
                                    bold: true
                                    color: chip.chosen ? Ink.paper : Ink.ink
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData.name
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: chip.chosen ? Ink.paper : Ink.ink
                                }
                            }
                        }
                    }
                }
            }

            SetupStep {
                width: parent.width
                number: "3"
                title: Lang.t("Show me prompts for", "اعرض لي طلبات")
                Segmented {
                    objectName: "audiencePicker"
                    width: parent.width
                    names: [Lang.t("Everyone", "الجميع"), Lang.t("Men", "الرجال"), Lang.t("Women", "النساء")]
                    chosen: setup.forWhom === "m" ? 1 : setup.forWhom === "f" ? 2 : 0
                    Accessible.name: Lang.t("Show me prompts for", "اعرض لي طلبات")
                    onPicked: index => setup.forWhom = ["", "m", "f"][index]
                }
            }

            SetupStep {
                width: parent.width
                number: "4"
                title: Lang.t("Where do you live?", "أين تعيش؟")
                ComboBox {
                    id: countryMenu
                    objectName: "countryMenu"
                    width: parent.width
                    implicitHeight: 48
                    model: setup.countries
                    textRole: "name"
                    valueRole: "code"
                    currentIndex: indexOfValue(setup.country)
                    Accessible.name: Lang.t("Choose your country", "اختر بلدك")
                    // The cover sits above the overlay's popups; the list opens above the cover.
                    popup.z: 100
                    // Names as plain text ("&" is a letter here, not a mnemonic).
                    delegate: T.ItemDelegate {
                        id: countryRow
                        required property int index
                        width: ListView.view ? ListView.view.width : implicitWidth
                        implicitHeight: 36
                        highlighted: countryMenu.highlightedIndex === index
                        text: countryMenu.textAt(index)
                        // The list lives in the window's overlay, outside the mirrored cover.
                        LayoutMirroring.enabled: Lang.arabic
                        LayoutMirroring.childrenInherit: true
                        Accessible.name: text
                        contentItem: Text {
                            leftPadding: 12
                            rightPadding: 12
                            text: countryRow.text
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: countryMenu.currentIndex === countryRow.index ? Font.DemiBold : Font.Normal
                            color: Ink.ink
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            color: countryRow.highlighted ? Ink.indigoSoft : "transparent"
                        }
                    }
                    onActivated: setup.country = currentValue
                    background: Rectangle {
                        radius: 12
                        color: Ink.paper
                        border.width: countryMenu.visualFocus ? 2 : 0
                        border.color: Ink.indigo
                    }
                    indicator: Symbol {
                        x: countryMenu.mirrored ? 12 : countryMenu.width - width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.up.chevron.down"
                        size: 12
                        bold: true
                        color: Ink.ink3
                    }
                    contentItem: Row {
                        leftPadding: 12
                        spacing: 10
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "globe"
                            color: Ink.indigo
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: setup.country === "" ? Lang.t("Choose your country", "اختر بلدك") : setup.countryName
                            font.pixelSize: 16
                            color: setup.country === "" ? Ink.ink3 : Ink.ink
                        }
                    }
                }
                SetupField {
                    objectName: "cityField"
                    width: parent.width
                    title: Lang.t("City or area", "المدينة أو المنطقة")
                    icon: "mappin.and.ellipse"
                    text: setup.city
                    onEdited: text => setup.city = text
                }
            }

            SetupStep {
                width: parent.width
                number: "5"
                title: Lang.t("Your businesses, if you have any", "أعمالك التجارية إن وُجدت")
                Repeater {
                    model: setup.businesses
                    delegate: Column {
                        id: biz
                        required property string id
                        required property string name
                        required property string site
                        required property bool last
                        width: parent.width
                        spacing: 8
                        Row {
                            width: parent.width
                            spacing: 8
                            SetupField {
                                objectName: "businessName"
                                width: parent.width - (remove.visible ? remove.width + 8 : 0)
                                title: Lang.t("Business name", "اسم العمل")
                                icon: "storefront"
                                text: biz.name
                                onEdited: text => setup.businesses.setName(biz.id, text)
                            }
                            ToolButton {
                                id: remove
                                objectName: "removeBusiness"
                                visible: setup.businesses.count >= 2
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.name: Lang.t("Remove", "أزل")
                                onClicked: setup.businesses.remove(biz.id)
                                contentItem: Symbol {
                                    name: "xmark.circle.fill"
                                    size: 20
                                    color: Ink.ink3
                                }
                                background: null
                            }
                        }
                        SetupField {
                            objectName: "businessSite"
                            width: parent.width
                            title: Lang.t("Website (optional)", "الموقع (اختياري)")
                            icon: "link"
                            webAddress: true
                            text: biz.site
                            onEdited: text => setup.businesses.setSite(biz.id, text)
                        }
                        Button {
                            objectName: "findOnMaps"
                            // On the leading side, as the fields above start (the right in Arabic).
                            anchors.left: parent.left
                            visible: biz.name.trim() !== "" && biz.site === ""
                            flat: true
                            leftPadding: Lang.arabic ? 6 : 0
                            rightPadding: Lang.arabic ? 0 : 6
                            Accessible.name: text
                            text: Lang.t("No website? Find it on Google", "لا موقع؟ ابحث عنه في Google")
                            onClicked: {
                                const url = setup.mapsUrl(biz.name)
                                if (url.toString() !== "")
                                    root.web = url
                            }
                            contentItem: Row {
                                spacing: 6
                                Symbol {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "magnifyingglass"
                                    size: 13
                                    bold: true
                                    color: Ink.indigo
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: Lang.t("No website? Find it on Google", "لا موقع؟ ابحث عنه في Google")
                                    font.pixelSize: 13
                                    font.bold: true
                                    color: Ink.indigo
                                }
                            }
                            background: null
                        }
                        Rectangle {
                            objectName: "businessDivider"
                            visible: !biz.last
                            width: parent.width
                            height: 9
                            color: "transparent"
                            Rectangle {
                                anchors.centerIn: parent
                                width: parent.width
                                height: 1
                                color: Ink.rule
                            }
                        }
                    }
                }
                Button {
                    objectName: "addBusiness"
                    // On the leading side, as the fields above start (the right in Arabic).
                    anchors.left: parent.left
                    flat: true
                    leftPadding: Lang.arabic ? 6 : 0
                    rightPadding: Lang.arabic ? 0 : 6
                    topPadding: 2
                    Accessible.name: Lang.t("Add another business", "أضف عملًا آخر")
                    onClicked: setup.businesses.add()
                    contentItem: Row {
                        spacing: 6
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "plus.circle.fill"
                            size: 14
                            bold: true
                            color: Ink.indigo
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.t("Add another business", "أضف عملًا آخر")
                            font.pixelSize: 14
                            font.bold: true
                            color: Ink.indigo
                        }
                    }
                    background: null
                }
            }

            Button {
                id: start
                objectName: "start"
                width: parent.width
                height: 56
                enabled: !setup.saving
                Accessible.name: setup.saving ? Lang.t("Saving…", "يحفظ…") : Lang.t("Start", "ابدأ")
                onClicked: setup.startFinish()
                background: Rectangle {
                    radius: height / 2
                    color: Ink.indigo
                    opacity: start.enabled ? 1 : 0.6
                    border.width: start.visualFocus ? 2 : 0
                    border.color: Ink.ink
                }
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "sparkles"
                            size: 17
                            bold: true
                            color: Ink.paper
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: start.Accessible.name
                            font.pixelSize: 17
                            font.weight: Font.Black
                            color: Ink.paper
                        }
                    }
                }
            }
            Button {
                id: skip
                objectName: "skip"
                width: parent.width
                flat: true
                Accessible.name: Lang.t("Skip", "تخطَّ")
                onClicked: setup.skip()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: skip.Accessible.name
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 14
                    font.bold: true
                    color: Ink.ink3
                }
                background: null
            }
        }
    }

    // The maps search, in the in-app browser over everything (it reads its address once).
    Loader {
        anchors.fill: parent
        z: 2
        active: root.web.toString() !== ""
        onActiveChanged: if (active) setSource(Modules.file("Tamsor.Shell", "InAppBrowser.qml"), {url: root.web})
        // The browser takes the keyboard (its Escape closes it, not onboarding) and gives it back.
        onLoaded: {
            item.done.connect(() => {
                root.web = ""
                root.forceActiveFocus()
            })
            item.forceActiveFocus()
        }
    }
}
