import QtQuick
import Tamsor.Shell

// A card's icon: the app's own mark (padded 7), else the site's icon from the favicon lookup
// (padded 8); the stand-in symbol shows while it loads and when it cannot be had.
Item {
    id: root
    // The name of one of the kit's marks, or empty.
    property string logo
    // The host whose icon is shown without a logo.
    property string site
    // The ConnectHub that knows the lookup.
    required property var hub

    implicitWidth: 44
    implicitHeight: 44
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.92)
    }
    Image {
        id: mark
        anchors.fill: parent
        anchors.margins: root.logo !== "" ? 7 : 8
        // A site's icon only once it is here: a failed load never reaches the Image.
        source: root.logo !== "" ? Symbols.mark(root.logo) : (root.hub.favicons, root.hub.faviconShown(root.site))
        sourceSize: Qt.size(64, 64)
        asynchronous: root.logo === ""
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: status === Image.Ready
    }
    Symbol {
        anchors.centerIn: parent
        visible: mark.status !== Image.Ready
        name: "app.connected.to.app.below.fill"
        size: 20
        color: Ink.indigo
    }
}
