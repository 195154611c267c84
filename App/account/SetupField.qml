import QtQuick
import QtQuick.Controls
import Tamsor.Shell

// One input row of onboarding: an icon, the field with its title as placeholder, and the
// paste button (from Tamsor.Inputs, when that module is there) that replaces the text.
Rectangle {
    id: row
    property string title
    property string icon
    property bool webAddress: false
    property alias text: field.text
    readonly property alias field: field
    signal edited(string text)

    implicitHeight: Math.max(field.implicitHeight, 32) + 24
    radius: 12
    color: Ink.paper

    Row {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10
        Item {
            width: 20
            height: parent.height
            Symbol {
                anchors.centerIn: parent
                name: row.icon
                color: Ink.ink3
            }
        }
        TextField {
            id: field
            width: parent.width - 30 - paste.width - 10
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: row.title
            font.pixelSize: 16
            color: Ink.ink
            placeholderTextColor: Ink.ink3
            background: null
            leftPadding: 0
            rightPadding: 0
            horizontalAlignment: TextInput.AlignLeft
            inputMethodHints: row.webAddress ? (Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText)
                                             : Qt.ImhNone
            Accessible.name: row.title
            onTextEdited: row.edited(text)
        }
        Loader {
            id: paste
            anchors.verticalCenter: parent.verticalCenter
            source: Modules.file("Tamsor.Inputs", "PasteInto.qml")
            onLoaded: item.put.connect(text => {
                field.text = text
                row.edited(text)
            })
        }
    }
}
