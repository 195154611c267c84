import QtQuick
import Tamsor.Home
import Tamsor.Result

// The result screen of the home stack (built by ScreenHost). A job run again keeps the screen
// and its own state; only the job changes.
ResultScreen {
    required property Home home
    objectName: "ResultScreen"
    job: home.job
    onFixIt: (job, text) => home.resultFixIt(job, text)
    onBack: home.resultBack()
    onNotRight: reason => home.resultNotRight(reason)
    onRetry: bestAI => home.resultRetry(bestAI)
    onNext: (job, step) => home.resultNext(job, step)
    onInstead: (job, kind) => home.resultInstead(job, kind)
    onEdit: home.resultEdit()
    onFollowUp: (job, question) => home.resultFollowUp(job, question)
    onSay: message => home.resultSay(message)
}
