import QtQuick

// Stands in for the personal-context sheet until the account sheets are part of the app.
Placeholder {
    typeName: "ContextSheet"
}
