import QtQuick

// The small progress spinner of a busy button: three quarters of a ring turning once a second.
// Most spinners wait hidden in their buttons; the ring is made when one is first shown.
Item {
    id: root
    // Colour of the ring.
    property color color: "#FFFFFF"
    // Diameter in points.
    property real size: 18

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation

    Loader {
        anchors.fill: parent
        active: root.visible
        source: "SpinnerRing.qml"
        onLoaded: {
            item.color = Qt.binding(() => root.color)
            item.size = Qt.binding(() => root.size)
        }
    }
}
