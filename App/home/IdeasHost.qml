import QtQuick
import Tamsor.Catalogue
import Tamsor.Home

// The photo-ideas screen of the home stack (built by ScreenHost).
PhotoIdeasScreen {
    required property Home home
    objectName: "PhotoIdeasScreen"
    ideas: home.ideas
    onBack: home.ideasBack()
    onPick: (title, text, kind) => home.ideasPick(title, text, kind)
    onAnswer: question => home.ideasAnswer(question)
    onRetry: home.ideasRetry()
}
