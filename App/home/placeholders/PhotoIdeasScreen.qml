import QtQuick

// Stands in for the photo-ideas screen until photo ideas are part of the app.
Placeholder {
    // The photo ideas shown.
    property var ideas
    signal back()
    signal pick(string title, string text, string kind)
    signal answer(string question)
    signal retry()

    typeName: "PhotoIdeasScreen"
    backable: true
    onBackClicked: back()
}
