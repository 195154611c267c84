import QtQuick
import QtQuick.Layouts
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// The build screen's header: back, the build mark, the title with its status line, and the
// share button while the site has an address.
RowLayout {
    id: root
    // The build session shown.
    property var session
    // The back button was pressed.
    signal back()
    // The project's title.
    readonly property Item titleItem: titleText
    // A short notice for the screen's toast.
    signal say(string text)

    // The status row that applies first: an open permission request, a running build, a
    // published site, else ready.
    readonly property string status: {
        if (!session)
            return "ready"
        if (session.steps.asking)
            return "waiting"
        if (session.running)
            return "working"
        if (session.slug !== undefined && session.slug !== null)
            return "live"
        return "ready"
    }
    readonly property string statusText: ({
        waiting: Lang.t("Waiting for you", "ينتظرك"),
        working: Lang.t("Working in its cloud computer", "يعمل في حاسوبه السحابي"),
        live: Lang.t("Live on Tamsor hosting", "منشور على استضافة تامسور"),
        ready: Lang.t("Ready", "جاهز")
    })[status]
    readonly property bool shareable: !!session && session.siteURL !== undefined && session.siteURL !== null

    spacing: 10

    BackButton {
        objectName: "backButton"
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.back()
    }
    Rectangle {
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 34
        implicitHeight: 34
        radius: 11
        color: "#2563EB"
        Symbol {
            anchors.centerIn: parent
            name: "hammer.fill"
            size: 15
            bold: true
            color: "white"
        }
    }
    Column {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 1
        Text {
            id: titleText
            textFormat: Text.PlainText
            objectName: "title"
            width: parent.width
            text: root.session && root.session.title !== "" ? root.session.title : Lang.t("New build", "بناء جديد")
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Ink.ink
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Row {
            objectName: "status"
            anchors.left: parent.left
            spacing: 5
            Accessible.role: Accessible.StaticText
            Accessible.name: root.statusText
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: root.status === "waiting" ? Ink.amber : root.status === "working" ? Ink.mint : Ink.ink3
            }
            Text {
                textFormat: Text.PlainText
                objectName: "statusText"
                text: root.statusText
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: root.status === "waiting" ? Ink.amber : Ink.ink3
            }
        }
    }
    PressButton {
        id: share
        objectName: "shareButton"
        visible: root.shareable
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: 36
        implicitHeight: 36
        Accessible.name: Lang.t("Share", "شارك")
        background: Rectangle { radius: 18; color: Ink.card }
        contentItem: Item {
            Symbol { anchors.centerIn: parent; name: "square.and.arrow.up"; size: 15; bold: true; color: Ink.ink }
        }
        onClicked: shareMenu.open()
        ActivityView {
            id: shareMenu
            url: root.shareable ? root.session.siteURL : ""
            subject: root.session ? root.session.title : ""
            onSay: text => root.say(text)
        }
    }
}
