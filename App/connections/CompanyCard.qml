import QtQuick
import Tamsor.Service
import Tamsor.Shell

// One AI provider's card: its row, and while expanded the saved key with Remove, or the steps
// and the key box; Higgsfield first shows its account and offers its key box on request.
HubCard {
    id: root
    required property var hub
    // The provider (a company value: id, name, what, site, url, steps, logo).
    required property var company

    readonly property string cid: root.company.id
    readonly property bool isHiggsfield: root.cid === "higgsfield"
    readonly property bool expanded: root.hub.open === root.cid
    readonly property var hint: root.hub.keys[root.cid]
    readonly property bool saved: root.hint !== undefined
    readonly property bool keyEntry: !root.saved && (!root.isHiggsfield || root.hub.tokenMode.indexOf("higgsfield") >= 0)

    objectName: "company-" + root.cid

    HubRow {
        width: parent.width
        hub: root.hub
        cardId: root.cid
        name: root.company.name
        what: root.company.what
        logo: root.company.logo
        site: root.company.site
        connected: root.saved || (root.isHiggsfield && root.hub.hfConnected)
    }

    HiggsfieldAccount {
        visible: root.expanded && root.isHiggsfield
        hub: root.hub
    }

    // The saved key.
    Item {
        objectName: "savedRow"
        visible: root.expanded && root.saved
        width: parent.width
        height: 32
        TintedIcon {
            anchors.left: parent.left
            anchors.right: remove.left
            anchors.verticalCenter: parent.verticalCenter
            symbol: "key.fill"
            color: Ink.mint
            text: root.saved ? Lang.t("Your key " + root.hint + " is saved", "مفتاحك " + root.hint + " محفوظ") : ""
            font.pixelSize: 14
            font.weight: Font.DemiBold
            textColor: Ink.mint
        }
        LinkButton {
            id: remove
            objectName: "remove"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            label: Lang.t("Remove", "أزل")
            tint: Ink.red
            // One operation at a time: a removal racing another save could lose to an older answer.
            enabled: root.hub.busy === ""
            opacity: enabled ? 1 : 0.4
            onClicked: root.hub.startSaveKey(root.cid, "")
        }
    }

    // The steps and the key box.
    NumberedSteps {
        visible: root.expanded && root.keyEntry
        hub: root.hub
        open: root.company.url
        site: root.company.site
        steps: root.company.steps
    }
    KeyBox {
        visible: root.expanded && root.keyEntry
        hub: root.hub
        boxId: root.cid
        placeholder: root.isHiggsfield ? "KeyID:Secret" : Lang.t("Your " + root.company.name + " key", "مفتاح " + root.company.name)
        check: root.hub.typed[root.cid] ? root.hub.verdict(root.cid) : undefined
        onSave: root.hub.startSaveKey(root.cid, root.hub.typed[root.cid] !== undefined ? root.hub.typed[root.cid] : "")
    }

    // Higgsfield without a saved key: its key box on request.
    LinkButton {
        objectName: "useKey"
        anchors.left: parent.left
        visible: root.expanded && root.isHiggsfield && !root.saved && !root.keyEntry
        symbol: "key"
        label: Lang.t("Use an API key instead", "استخدم مفتاح API بدلًا من ذلك")
        onClicked: root.hub.setTokenMode("higgsfield", true)
    }
}
