import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Connections

// The Connect screen: the user's own AI-provider keys, MCP apps and servers by address. It
// makes a fresh hub each time it is made and draws only from it; loading, the search and the
// balance poll start when it is shown and end with it. Refresh (the button or F5) loads again.
Rectangle {
    id: screen
    // The screen's hub.
    property ConnectHub hub: ConnectHub {}
    // Whether the header shows a back button (when pushed on a stack).
    property bool showBack: true
    // Back was pressed.
    signal back()

    color: Ink.paper
    focus: true
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: hub.start()
    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_F5) {
            screen.hub.startLoadAll()
            event.accepted = true
        }
    }
    // Pushed on a stack (the menu sheet's), Escape and Ctrl+W step back to what is under it.
    Keyboard.closes: screen.showBack
    Keyboard.onClose: screen.back()

    component Header: Column {
        property string title
        property string subtitle
        width: parent ? parent.width : 0
        topPadding: 6
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: parent.title
            font.pixelSize: 20
            font.weight: Font.Black
            color: Ink.ink
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: parent.subtitle
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 13
            color: Ink.ink3
        }
    }

    // Title bar.
    Item {
        id: bar
        width: parent.width
        height: 64
        BackButton {
            id: backButton
            visible: screen.showBack
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            onClicked: screen.back()
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Lang.t("Connect", "الاتصال")
            font.pixelSize: 18
            font.weight: Font.Bold
            color: Ink.ink
            Accessible.role: Accessible.Heading
        }
        PressButton {
            id: refresh
            objectName: "refresh"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            enabled: !screen.hub.loading
            focusPolicy: Qt.StrongFocus
            Accessible.name: Lang.t("Refresh", "تحديث")
            onClicked: screen.hub.startLoadAll()
            background: Rectangle {
                radius: width / 2
                color: Ink.card
                border.width: refresh.visualFocus ? 2 : 0
                border.color: Ink.indigo
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    visible: !screen.hub.loading
                    name: "arrow.clockwise"
                    size: 16
                    bold: true
                    color: Ink.ink
                }
                Spinner {
                    anchors.centerIn: parent
                    visible: screen.hub.loading
                    color: Ink.indigo
                    size: 16
                }
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: T.ScrollBar {
            id: scrollBar
            width: 8
            policy: T.ScrollBar.AsNeeded
            contentItem: Rectangle {
                visible: scrollBar.size < 1.0
                implicitWidth: 4
                radius: 2
                color: Ink.ink3
                opacity: scrollBar.active ? 0.6 : 0.25
            }
        }

        Column {
            id: column
            objectName: "content"
            x: (parent.width - width) / 2
            width: Math.min(scroller.width - 32, 680)
            spacing: 18

            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: Lang.t("Connect your apps and AI. Tap one, sign in, done.",
                             "اربط تطبيقاتك وذكاءك الاصطناعي. اضغط، سجّل الدخول، انتهى.")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 15
                color: Ink.ink2
            }

            // Search.
            Rectangle {
                width: parent.width
                height: 50
                radius: 16
                color: Ink.card
                Symbol {
                    id: glass
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 16
                    color: Ink.ink3
                }
                T.TextField {
                    id: searchField
                    objectName: "search"
                    anchors.left: glass.right
                    anchors.leftMargin: 10
                    anchors.right: clear.visible ? clear.left : parent.right
                    anchors.rightMargin: clear.visible ? 10 : 14
                    anchors.verticalCenter: parent.verticalCenter
                    height: 40
                    verticalAlignment: TextInput.AlignVCenter
                    text: screen.hub.q
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    font.pixelSize: 16
                    color: Ink.ink
                    selectionColor: Ink.indigo
                    selectedTextColor: Ink.paper
                    Accessible.name: Lang.t("Search", "بحث")
                    onTextEdited: screen.hub.q = text
                    Text {
                        textFormat: Text.PlainText
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: searchField.text === ""
                        text: Lang.t("Search Notion, Canva, Google, GitHub…", "ابحث: Notion، Canva، Google، GitHub…")
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        font: searchField.font
                        color: Ink.ink3
                    }
                }
                PressButton {
                    id: clear
                    objectName: "clearSearch"
                    visible: screen.hub.q !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    Accessible.name: Lang.t("Clear", "امسح")
                    onClicked: screen.hub.q = ""
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "xmark.circle.fill"
                            size: 16
                            color: Ink.ink3
                        }
                    }
                }
            }

            // What is connected.
            Flickable {
                id: strip
                objectName: "strip"
                visible: screen.hub.connectedNames.length > 0
                width: parent.width
                height: 34
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    // Starts at the reading edge.
                    x: Lang.arabic ? Math.max(0, strip.width - width) : 0
                    spacing: 8
                    Repeater {
                        model: screen.hub.connectedNames
                        Rectangle {
                            required property string modelData
                            height: 34
                            width: chip.implicitWidth + 24
                            radius: 17
                            color: Ink.mintSoft
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData
                            TintedIcon {
                                id: chip
                                anchors.centerIn: parent
                                symbol: "checkmark.circle.fill"
                                color: Ink.mint
                                text: modelData
                                font.pixelSize: 13
                                font.weight: Font.Bold
                                textColor: Ink.mint
                            }
                        }
                    }
                }
            }

            KeptNote {
                objectName: "noKeyring"
                hub: screen.hub
            }

            // AI companies.
            Header {
                objectName: "companiesHeader"
                visible: screen.hub.shownCompanies.length > 0
                title: Lang.t("AI companies", "شركات الذكاء الاصطناعي")
                subtitle: Lang.t("Your own account: those jobs use no Tamsor points", "حسابك الخاص: لا تُخصم نقاط تامسور")
            }
            Repeater {
                model: screen.hub.shownCompanies
                CompanyCard {
                    required property var modelData
                    hub: screen.hub
                    company: modelData
                }
            }

            // Apps.
            Header {
                objectName: "appsHeader"
                title: Lang.t("Apps", "التطبيقات")
                subtitle: screen.hub.q.length === 0 ? Lang.t("Tamsor uses them while he works", "يستخدمها تامسور أثناء عمله")
                                                    : Lang.t("From Tamsor's list and the MCP registry", "من قائمة تامسور وسجل MCP")
            }
            ErrorLine {
                objectName: "phoneUnreadable"
                text: screen.hub.phoneUnreadable
                      ? Lang.t("The apps saved on this device couldn't be read. They stay as they were until you connect or disconnect one here.",
                               "تعذّرت قراءة التطبيقات المحفوظة على هذا الجهاز. ستبقى كما هي حتى تصل تطبيقًا أو تفصله هنا.")
                      : ""
            }
            Item {
                objectName: "searchSpinner"
                visible: screen.hub.searching && screen.hub.apps.length === 0
                width: parent.width
                height: 44
                Spinner {
                    anchors.centerIn: parent
                    visible: parent.visible
                    color: Ink.ink3
                    size: 22
                }
            }
            Repeater {
                model: screen.hub.apps
                AppCard {
                    required property var modelData
                    hub: screen.hub
                    app: modelData
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "nothingFound"
                visible: !screen.hub.searching && screen.hub.apps.length === 0 && screen.hub.q !== ""
                width: parent.width
                text: Lang.t("Nothing found. Paste its address below.", "لا نتائج. الصق عنوانه أدناه.")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 14
                color: Ink.ink3
            }
            CustomCard {
                hub: screen.hub
            }
        }
    }

    WebLink {
        url: screen.hub.web
        onDismissed: screen.hub.web = ""
    }
    SignInWindow {
        objectName: "signInWindow"
        hub: screen.hub
    }
}
