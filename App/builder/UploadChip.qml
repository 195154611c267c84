import QtQuick
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Result

// One photo or document given as an answer: its picture (or a document mark), its name and a
// button that removes it.
Rectangle {
    id: root
    property string name
    property bool isPhoto: false
    // The photo as drawn (a QImage); unused for a document.
    property var preview
    signal remove()

    implicitWidth: row.implicitWidth + 4 + 10
    implicitHeight: 38
    radius: height / 2
    color: Ink.paper
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 4
        spacing: 8

        Item {
            width: 30
            height: 30
            anchors.verticalCenter: parent.verticalCenter
            RoundedPicture {
                anchors.fill: parent
                visible: root.isPhoto
                radius: 8
                image: root.isPhoto ? root.preview : undefined
            }
            Symbol {
                anchors.centerIn: parent
                visible: !root.isPhoto
                name: "doc.text.fill"
                size: 16
                color: Ink.indigo
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 120)
            text: root.name
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: Ink.ink
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
        T.AbstractButton {
            id: remove
            objectName: "removeUpload"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 22
            implicitHeight: 22
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: Lang.t("Remove", "أزل")
            background: Rectangle {
                radius: width / 2
                color: "transparent"
                border.width: remove.visualFocus ? 2 : 0
                border.color: Ink.indigo
            }
            contentItem: Item {
                Symbol { anchors.centerIn: parent; name: "xmark"; size: 10; bold: true; color: Ink.ink }
            }
            onClicked: root.remove()
        }
    }
}
