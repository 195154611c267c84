import QtQuick

// Where a barcode reader would show its camera. This desktop has no barcode reader: the view
// shows nothing and `found` never comes, so no screen offers it.
Item {
    // A code was read (the characters the barcode holds).
    signal found(string code)
}
