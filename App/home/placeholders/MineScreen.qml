import QtQuick

// Stands in for the Mine tab until creations and sync are part of the app.
Placeholder {
    signal open(var creation)
    signal openPage(var saved)
    signal openProject(var project)
    signal start()

    typeName: "MineScreen"
}
