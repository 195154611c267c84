import QtQuick
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell

// An outside page inside the app: a bar with Done, back, forward, reload, the page's address
// and a button that opens it in the user's own browser, over the page itself. It shows the
// address it was created with; later changes of `url` are not applied. Only http and https
// addresses are shown; anything else gets a sentence instead of a page. When no browser on this
// computer takes the page, a note under the bar says so (the sheet covers the window's toast).
Item {
    id: root
    // The page to show, read once when the browser is created.
    property url url
    // Done was pressed.
    signal done()

    // Whether an address may be shown here: http or https with a host.
    function allowed(address) {
        const text = address === undefined || address === null ? "" : address.toString()
        const match = /^([a-zA-Z][a-zA-Z0-9+.-]*):\/\/([^\/?#]+)/.exec(text)
        if (!match)
            return false
        const scheme = match[1].toLowerCase()
        return (scheme === "http" || scheme === "https") && match[2].replace(/^.*@/, "").length > 0
    }
    // The host of an address, for the address bar.
    function host(address) {
        const match = /^[a-zA-Z][a-zA-Z0-9+.-]*:\/\/(?:[^\/?#@]*@)?([^\/?#:]+)/.exec(address.toString())
        return match ? match[1] : address.toString()
    }

    readonly property url start: _start
    property url _start
    readonly property bool refused: !allowed(_start)
    readonly property var page: pane.item
    readonly property url current: page && page.url.toString() !== "" ? page.url : _start
    Component.onCompleted: _start = url

    // Hands the page shown to the user's own browser; what came of it is told by `notice`.
    function openOutside() {
        if (root._ticket !== 0)
            return
        root.notice = ""
        root._ticket = Share.openExternally(root.current)
    }
    // Why the page did not open in the user's browser; empty while there is nothing to tell.
    property string notice
    property int _ticket: 0
    Connections {
        target: Share
        function onOpened(ticket, outcome) {
            if (ticket !== root._ticket)
                return
            root._ticket = 0
            if (outcome === Share.NoApp)
                root.notice = Lang.t("No web browser is set up on this computer.",
                                     "لا يوجد متصفح ويب مُعدّ على هذا الحاسوب.")
            else if (outcome !== Share.Handed)
                root.notice = Lang.t("Couldn't open it.", "تعذّر فتحه.")
        }
    }

    // Escape and Ctrl+W close the page, as Done does, while the keyboard is in it.
    Keyboard.closes: true
    Keyboard.onClose: root.done()

    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        radius: 12
        color: Ink.card

        Row {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            PressButton {
                id: doneButton
                height: 36
                leftPadding: 14
                rightPadding: 14
                Accessible.name: label.text
                contentItem: Text {
                    id: label
                    textFormat: Text.PlainText
                    text: Lang.t("Done", "تم")
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Ink.indigo
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: height / 2
                    color: Ink.indigoSoft
                }
                onClicked: root.done()
            }
            Item { width: 6; height: 1 }
            Repeater {
                model: [
                    { symbol: "chevron.backward", en: "Back", ar: "رجوع", act: "back" },
                    { symbol: "chevron.forward", en: "Forward", ar: "للأمام", act: "forward" },
                    { symbol: "arrow.clockwise", en: "Reload", ar: "إعادة التحميل", act: "reload" }
                ]
                PressButton {
                    required property var modelData
                    width: 36
                    height: 36
                    enabled: root.page !== null && (modelData.act === "back" ? root.page.canGoBack
                                                    : modelData.act === "forward" ? root.page.canGoForward : true)
                    opacity: enabled ? 1 : 0.35
                    Accessible.name: Lang.t(modelData.en, modelData.ar)
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: modelData.symbol
                            size: 15
                            bold: true
                            color: Ink.ink
                        }
                    }
                    onClicked: {
                        if (modelData.act === "back") root.page.goBack()
                        else if (modelData.act === "forward") root.page.goForward()
                        else root.page.reload()
                    }
                }
            }
        }

        // The address, always visible: a lock for https, the host, and the full address on hover.
        Rectangle {
            anchors.left: leading.right
            anchors.right: trailing.left
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: 36
            radius: 18
            color: Ink.paper
            Row {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 24)
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.current.toString().toLowerCase().startsWith("https:") ? "lock.fill"
                                                                                     : "exclamationmark.triangle"
                    visible: !root.refused
                    size: 12
                    color: Ink.ink3
                }
                Text {
                    id: address
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.parent.width - 48)
                    text: root.refused ? root.start.toString() : root.host(root.current)
                    elide: Text.ElideMiddle
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ink.ink
                }
            }
        }

        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            PressButton {
                objectName: "openOutside"
                height: 36
                leftPadding: 12
                rightPadding: 12
                enabled: !root.refused
                opacity: enabled ? 1 : 0.35
                Accessible.name: openLabel.text
                contentItem: TintedIcon {
                    id: openLabel
                    symbol: "arrow.up.forward.app"
                    color: Ink.indigo
                    text: Lang.t("Open in your browser", "افتح في متصفحك")
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    textColor: Ink.ink
                }
                background: Rectangle {
                    radius: height / 2
                    color: Ink.paper
                }
                onClicked: root.openOutside()
            }
        }

        // Loading progress along the bar's lower edge.
        Rectangle {
            anchors.bottom: parent.bottom
            height: 2
            width: root.page && root.page.loading ? parent.width * root.page.loadProgress / 100 : 0
            color: Ink.indigo
            visible: width > 0
        }
    }

    Loader {
        id: pane
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: !root.refused && root.visible && root._start.toString() !== ""
        source: active ? Modules.webView(Qt.resolvedUrl("WebPane.qml")) : ""
        onLoaded: {
            item.allow = root.allowed
            item.home = root._start
            item.url = root._start
        }
    }

    // What came of "Open in your browser", over the top of the page for as long as a toast of
    // its length would stay.
    Rectangle {
        id: noticeCapsule
        objectName: "openNotice"
        visible: root.notice !== ""
        anchors.top: bar.bottom
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(noticeText.implicitWidth, root.width - 72) + 36
        height: noticeText.height + 24
        radius: Math.min(height / 2, 22)
        color: Ink.ink
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.notice
        Text {
            id: noticeText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, root.width - 72)
            text: root.notice
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            font.weight: Font.Bold
            color: Ink.paper
        }
        Timer {
            running: noticeCapsule.visible
            interval: 5000
            onTriggered: root.notice = ""
        }
    }

    Column {
        visible: root.refused
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 10
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "slash.circle"
            size: 30
            color: Ink.ink3
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Lang.t("Only web addresses (http or https) open here.",
                         "لا تُفتح هنا إلا عناوين الويب (http أو https).")
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Ink.ink2
        }
    }
}
