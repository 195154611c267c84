import QtQuick
import Tamsor.Home
import Tamsor.Mine
import Tamsor.Pages as P

// The Mine tab of the home screen (built by ScreenHost).
MineScreen {
    required property Home home
    objectName: "MineScreen"
    pageStore: P.Pages
    onOpen: creation => home.mineOpen(creation)
    onOpenPage: saved => home.mineOpenPage(saved)
    onOpenProject: project => home.mineOpenProject(project)
    onStart: home.mineStart()
}
