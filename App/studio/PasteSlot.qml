import QtQuick

// Where the attachments' paste button (Tamsor.Inputs PasteInto) stands in the studio's
// own-answer field: it is loaded when that module has it, and what it pastes comes out of
// `put`. Until then the slot is empty.
Item {
    id: slot
    signal put(string text)

    implicitWidth: loader.item ? loader.item.implicitWidth : 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        anchors.fill: parent
        Component.onCompleted: {
            const component = Qt.createComponent("qrc:/qt/qml/Tamsor/Inputs/PasteInto.qml", Component.PreferSynchronous)
            if (component.status === Component.Ready)
                sourceComponent = component
        }
        onLoaded: {
            // A signal put(text), or a callback field put.
            if (item.put && item.put.connect)
                item.put.connect(text => slot.put(text))
            else
                item.put = text => slot.put(text)
        }
    }
}
