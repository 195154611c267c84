import QtQuick

// Stands in for the voice conversation until it is part of the app.
Placeholder {
    // The request the conversation settled on.
    signal run(string text)
    // The conversation closes itself.
    signal dismiss()

    typeName: "Talk"
    backable: true
    onBackClicked: dismiss()
}
