import QtQuick

// Stands in for the prompt rewriter until it is part of the app.
Placeholder {
    signal runHere(string prompt, var kind, var model)
    signal say(string message)

    typeName: "RewriteScreen"
}
