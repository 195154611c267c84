import QtQuick
import Tamsor.Account
import Tamsor.Home

// Onboarding over the home screen (built by its cover when first shown); it closes through
// its done, and by Escape only when it was opened again from the menu.
SetupView {
    required property Home home
    objectName: "SetupView"
    closable: home.setupAgain
    onDone: home.setupViewDone()
}
