import QtQuick

// Stands in for the studio screen until guided studios are part of the app.
Placeholder {
    // The studio shown.
    property var studio
    signal back()
    signal run(string brief, var prompt, var model)
    signal say(string message)

    typeName: "StudioScreen"
    detail: studio ? studio.title : ""
    backable: true
    onBackClicked: back()
}
