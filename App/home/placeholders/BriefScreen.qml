import QtQuick

// Stands in for the brief screen until the website builder is part of the app.
Placeholder {
    // The brief shown.
    property var brief
    signal back()
    signal done(bool skip)
    signal say(string message)

    typeName: "BriefScreen"
    detail: brief && brief.text ? brief.text : ""
    backable: true
    onBackClicked: back()
}
