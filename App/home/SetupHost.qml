import QtQuick
import Tamsor.Account
import Tamsor.Home

// Onboarding over the home screen (built by its cover when first shown); it closes only
// through its done.
SetupView {
    required property Home home
    objectName: "SetupView"
    onDone: home.setupViewDone()
}
