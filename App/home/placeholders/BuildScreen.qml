import QtQuick

// Stands in for the build screen until the website builder is part of the app.
Placeholder {
    // The build session shown; the screen's own state.
    property var session
    // The first message of a new build; undefined when there is none.
    property var first
    // Files handed to a new build.
    property var firstFiles: []
    signal back()

    typeName: "BuildScreen"
    detail: session && session.title ? session.title : (first !== undefined ? first : "")
    backable: true
    onBackClicked: back()
}
