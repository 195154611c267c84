import QtQuick
import Tamsor.Catalogue
import Tamsor.Home

// The library tab of the home screen (built by ScreenHost).
Library46Screen {
    required property Home home
    objectName: "Library46Screen"
    onUse: card => home.libraryUse(card)
}
