import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Studio

// The run dock at the foot of the studio screen: which AI runs it ("Best AI" leaves it to
// the service; unavailable ones say why when tapped) and the Run button, mint when the studio
// is ready, amber when something is still missing.
Item {
    id: dock
    property Studio studio
    // The chosen AI, and the note of an unavailable one (undefined when none).
    property string target: "here"
    property var offNote
    // The store's model availability (id → available).
    property var available: ({})
    // A run pressed here waits for the service: the Run button is off meanwhile.
    property bool busy: false

    signal pick(string target)
    signal pickOff(string why)
    signal runNow()

    readonly property string kind: studio ? studio.kind : "general"
    readonly property var route: studio ? studio.route : undefined
    readonly property var targets: RunDock.targets(kind, available)
    readonly property var offTargets: RunDock.offTargets(kind, available)
    readonly property bool ready: studio !== null && studio.ready

    implicitHeight: column.implicitHeight + 20

    // The desktop has no frosted material in this Qt: a solid backing, so the prompt scrolling
    // beneath never shows through the chips and the Run button; a fine rule marks its top.
    Rectangle {
        objectName: "dockBacking"
        anchors.fill: parent
        color: Ink.paper
        Rectangle {
            width: parent.width
            height: 1
            color: Ink.rule
        }
    }

    ColumnLayout {
        id: column
        width: Math.min(parent.width - 36, 640)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        spacing: 10

        Flickable {
            objectName: "pickerRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            visible: dock.targets.length > 1 || dock.offTargets.length > 0
            contentWidth: picker.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: picker
                spacing: 8
                height: 32
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Lang.t("Run with", "شغّله بـ")
                    font.pixelSize: 12
                    font.bold: true
                    color: Ink.ink3
                }
                Repeater {
                    model: dock.targets
                    T.AbstractButton {
                        required property string modelData
                        objectName: "target-" + modelData
                        readonly property bool chosen: dock.target === modelData
                        implicitHeight: 32
                        implicitWidth: label.implicitWidth + 24
                        text: modelData === "here" ? Lang.t("Best AI", "الأفضل") : modelData
                        Accessible.name: text
                        Accessible.checkable: true
                        Accessible.checked: chosen
                        background: Rectangle { radius: height / 2; color: parent.chosen ? Ink.indigo : Ink.card }
                        contentItem: Text {
                            id: label
                            textFormat: Text.PlainText
                            text: parent.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 12
                            font.bold: true
                            color: parent.chosen ? Ink.paper : Ink.ink
                        }
                        onClicked: {
                            Haptics.selection()
                            dock.pick(modelData)
                        }
                    }
                }
                Repeater {
                    model: dock.offTargets
                    T.AbstractButton {
                        required property var modelData
                        objectName: "off-" + modelData.name
                        implicitHeight: 32
                        implicitWidth: offRow.implicitWidth + 24
                        text: modelData.name
                        Accessible.name: text
                        background: Rectangle { radius: height / 2; color: Qt.rgba(Ink.card.r, Ink.card.g, Ink.card.b, 0.6) }
                        contentItem: Item {
                            Row {
                                id: offRow
                                anchors.centerIn: parent
                                spacing: 4
                                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "slash.circle"; size: 12; bold: true; color: Ink.ink3 }
                                Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: modelData.name; font.pixelSize: 12; font.bold: true; color: Ink.ink3 }
                            }
                        }
                        onClicked: dock.pickOff(modelData.why)
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "offNote"
            Layout.fillWidth: true
            visible: dock.offNote !== undefined
            horizontalAlignment: Text.AlignLeft
            text: dock.offNote !== undefined ? dock.offNote : ""
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Ink.amber
        }

        T.AbstractButton {
            id: runButton
            objectName: "runButton"
            Layout.fillWidth: true
            implicitHeight: 64
            enabled: !dock.busy
            opacity: enabled ? 1 : 0.6
            readonly property color textColor: Qt.rgba(12 / 255, 13 / 255, 20 / 255, 1)
            text: dock.ready ? Lang.t("Run it", "شغّله") : Lang.t("Run anyway", "شغّله على أي حال")
            Accessible.name: text + ", " + subtitle.text
            background: Rectangle { radius: height / 2; color: dock.ready ? Ink.mint : Ink.amber }
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    Layout.leftMargin: 12
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: "white"
                    Maker {
                        anchors.centerIn: parent
                        provider: RunDock.runProvider(dock.target, dock.route)
                        size: 24
                        onLight: true
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Text {
                        textFormat: Text.PlainText
                        objectName: "runTitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: runButton.text
                        font.pixelSize: 17
                        font.weight: Font.Black
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 13
                        color: runButton.textColor
                    }
                    Text {
                        id: subtitle
                        objectName: "runSubtitle"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: RunDock.subtitle(dock.target, dock.kind, dock.route)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        opacity: 0.7
                        color: runButton.textColor
                    }
                }
                Rectangle {
                    Layout.rightMargin: 10
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    radius: 22
                    color: Qt.rgba(0, 0, 0, 0.85)
                    Symbol { anchors.centerIn: parent; name: Lang.arabic ? "arrow.left" : "arrow.right"; size: 18; bold: true; color: "white" }
                }
            }
            onClicked: dock.runNow()
            Press {}
        }
    }
}
