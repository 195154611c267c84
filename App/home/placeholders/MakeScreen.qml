import QtQuick

// Stands in for the page screen until pages are part of the app.
Placeholder {
    // The page shown; the screen's own state.
    property var page
    signal back()
    signal open(string key, string words)
    signal makeMedia(string kind, string words)
    signal say(string message)
    signal attachTo(string text, var photos, var files)

    typeName: "MakeScreen"
    detail: page && page.studio && page.studio.name ? page.studio.name : ""
    backable: true
    onBackClicked: back()
}
