import QtQuick
import Tamsor.Service
import Tamsor.Shell

// One MCP app's card: its row, and while expanded: connected with Disconnect; the token steps
// with the token box; or the sign-in with "Use a token instead".
HubCard {
    id: root
    required property var hub
    // The app (an appInfo value).
    required property var app

    readonly property string url: root.app.url
    readonly property bool expanded: root.hub.open === root.url
    // Follows the device list: isOn reads it.
    readonly property bool on: { root.hub.phone; return root.hub.isOn(root.app) }
    readonly property bool tokenSteps: root.app.tokenOnly || root.hub.tokenMode.indexOf(root.url) >= 0
    readonly property string typedToken: root.hub.typed[root.url] !== undefined ? root.hub.typed[root.url] : ""
    readonly property string error: root.hub.errs[root.url] !== undefined ? root.hub.errs[root.url] : ""
    // The token page's host when it has one, else the site.
    readonly property string tokenSite: {
        const m = /^[a-zA-Z][a-zA-Z0-9+.-]*:\/\/(?:[^\/?#@]*@)?([^\/?#:]+)/.exec(root.app.token)
        return root.app.hasToken && m ? m[1] : root.app.site
    }

    objectName: "app-" + root.url

    HubRow {
        width: parent.width
        hub: root.hub
        cardId: root.url
        name: root.app.name
        what: root.app.what
        site: root.app.site
        connected: root.on
    }

    // Connected.
    Item {
        objectName: "connectedRow"
        visible: root.expanded && root.on
        width: parent.width
        height: 32
        TintedIcon {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            symbol: "checkmark.seal.fill"
            color: Ink.mint
            text: Lang.t("Connected", "متصل")
            font.pixelSize: 14
            font.weight: Font.Bold
            textColor: Ink.mint
        }
        LinkButton {
            objectName: "disconnect"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: Lang.t("Disconnect", "افصل")
            tint: Ink.red
            onClicked: root.hub.startDisconnect(root.app)
        }
    }
    ErrorLine {
        visible: text !== "" && root.expanded && root.on
        text: root.error
    }

    // The token steps.
    Text {
        objectName: "tokenHeading"
        visible: root.expanded && !root.on && root.tokenSteps && root.app.tokenOnly
        width: parent.width
        text: Lang.t(root.app.name + " connects with a token. Three quick steps:",
                     "يتصل " + root.app.name + " برمز. ثلاث خطوات سريعة:")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 14
        color: Ink.ink2
    }
    NumberedSteps {
        visible: root.expanded && !root.on && root.tokenSteps
        hub: root.hub
        open: root.app.hasToken ? root.app.token : "https://" + root.app.site
        site: root.tokenSite
        steps: [Lang.t("Make a token (name it Tamsor) with only what Tamsor needs.",
                       "أنشئ رمزًا باسم Tamsor بالصلاحيات التي يحتاجها فقط."),
                Lang.t("Copy it, come back and tap Paste below.", "انسخه، ارجع واضغط لصق أدناه.")]
    }
    KeyBox {
        visible: root.expanded && !root.on && root.tokenSteps
        hub: root.hub
        boxId: root.url
        keptHere: true
        placeholder: Lang.t("Paste the token", "الصق الرمز")
        check: root.typedToken === "" ? undefined
             : root.typedToken.trim().length < 16
               ? { ok: false, say: Lang.t("That looks too short: copy the whole token", "قصير جدًا: انسخ الرمز كاملًا") }
               : { ok: true, say: Lang.t("Looks like a full token", "يبدو رمزًا كاملًا") }
        onSave: root.hub.addToken(root.app, root.typedToken)
    }

    // The sign-in.
    WideButton {
        objectName: "signIn"
        visible: root.expanded && !root.on && !root.tokenSteps
        enabled: root.hub.busy === ""
        symbol: "person.badge.key.fill"
        label: root.hub.busy === root.url ? Lang.t("Opening " + root.app.name + "…", "يفتح " + root.app.name + "…")
                                          : Lang.t("Sign in with " + root.app.name, "سجّل الدخول بـ " + root.app.name)
        onClicked: root.hub.startConnect(root.app, "")
    }
    ErrorLine {
        visible: text !== "" && root.expanded && !root.on && !root.tokenSteps
        text: root.error
    }
    LinkButton {
        objectName: "useToken"
        anchors.left: parent.left
        visible: root.expanded && !root.on && !root.tokenSteps
        symbol: "key"
        label: Lang.t("Use a token instead", "استخدم رمزًا بدلًا من ذلك")
        onClicked: root.hub.setTokenMode(root.url, true)
    }
}
