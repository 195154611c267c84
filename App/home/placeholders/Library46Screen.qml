import QtQuick

// Stands in for the prompt library until it is part of the app.
Placeholder {
    signal use(var card)

    typeName: "Library46Screen"
}
