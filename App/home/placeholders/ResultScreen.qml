import QtQuick
import Tamsor.Service

// Stands in for the result screen until it is part of the app.
Placeholder {
    // The job shown.
    property Job job
    signal fixIt(var job, string text)
    signal back()
    signal notRight(string reason)
    signal retry(bool bestAI)
    signal next(var job, int step)
    signal instead(var job, string kind)
    signal edit()
    signal followUp(var job, string question)
    signal say(string message)

    typeName: "ResultScreen"
    detail: job ? (job.title !== "" ? job.title : job.brief) + (job.text !== "" ? "\n\n" + job.text : "") : ""
    backable: true
    onBackClicked: back()
}
