import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Window
import Tamsor.Builder
import Tamsor.Catalogue
import Tamsor.Home
import Tamsor.Inputs
import Tamsor.Mine
import Tamsor.Pages as P
import Tamsor.Result
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Studio

// The window's content while the user is signed in: the background, the tabs or one pushed
// screen, the tab bar, the toast, the edge strip, the sheet and the two covers. Everything it
// shows comes from `home`; every other screen reports back through its callbacks (signals),
// each connected to the handler of the same name on `home`.
Item {
    id: root

    // The state of this home screen; a new screen starts from a new one.
    property Home home: Home {}

    // Compact or regular width, for the layouts that differ by width.
    readonly property bool regular: width >= 700
    readonly property bool mirrored: Store.lang === "ar"

    Component.onCompleted: home.start()

    // The colour behind the screen.
    function backdrop() {
        switch (home.screen) {
        case Home.Make:
            return home.page && home.page.studio ? Catalogue.hue(home.page.studio.group) : Ink.indigo
        case Home.Tabs:
            return Ink.aura(undefined)
        default:
            if (home.studio)
                return Ink.aura(home.studio.kind)
            if (home.job && home.job.route)
                return Ink.aura(home.job.route.kind)
            return Ink.aura(undefined)
        }
    }

    // What an edge swipe uncovers.
    Rectangle {
        anchors.fill: parent
        color: Ink.paper
    }

    // The whole stack, background included, moved sideways by the edge swipe.
    Item {
        id: stack
        width: root.width
        height: root.height
        x: home.swipe
        Behavior on x {
            enabled: home.swipeSpringsBack && !home.swiping
            Spring {
                response: 0.3
            }
        }

        Aura {
            anchors.fill: parent
            color: root.backdrop()
        }

        ScreenLayer {
            id: tabsLayer
            objectName: "tabsLayer"
            anchors.fill: parent
            pushed: false
            mirrored: root.mirrored
            shown: home.screen === Home.Tabs

            TabLayer {
                id: createTab
                anchors.fill: parent
                shown: home.tab === Home.Create
                parentLive: tabsLayer.live
                Loader {
                    anchors.fill: parent
                    active: createTab.live
                    sourceComponent: CreateTab {
                        home: root.home
                        regular: root.regular
                        barRoom: tabBar.height + 12
                    }
                }
            }
            TabLayer {
                id: libraryTab
                anchors.fill: parent
                shown: home.tab === Home.Library
                parentLive: tabsLayer.live
                Loader {
                    anchors.fill: parent
                    active: libraryTab.live
                    sourceComponent: Library46Screen {
                        objectName: "Library46Screen"
                        onUse: card => home.libraryUse(card)
                    }
                }
            }
            TabLayer {
                id: rewriteTab
                anchors.fill: parent
                shown: home.tab === Home.Rewrite
                parentLive: tabsLayer.live
                Loader {
                    anchors.fill: parent
                    active: rewriteTab.live
                    sourceComponent: RewriteScreen {
                        objectName: "RewriteScreen"
                        onRunHere: (prompt, kind, model) => home.rewriteRunHere(prompt, kind, model)
                        onSay: message => home.rewriteSay(message)
                    }
                }
            }
            TabLayer {
                id: mineTab
                anchors.fill: parent
                shown: home.tab === Home.Mine
                parentLive: tabsLayer.live
                Loader {
                    anchors.fill: parent
                    active: mineTab.live
                    sourceComponent: MineScreen {
                        objectName: "MineScreen"
                        pageStore: P.Pages
                        onOpen: creation => home.mineOpen(creation)
                        onOpenPage: saved => home.mineOpenPage(saved)
                        onOpenProject: project => home.mineOpenProject(project)
                        onStart: home.mineStart()
                    }
                }
            }
        }

        ScreenLayer {
            id: studioLayer
            objectName: "studioLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Studio
            Loader {
                anchors.fill: parent
                active: studioLayer.live && home.studio !== null
                sourceComponent: StudioScreen {
                    objectName: "StudioScreen"
                    studio: home.studio
                    onBack: home.studioBack()
                    onRun: (brief, prompt, model) => home.studioRun(brief, prompt, model)
                    onSay: message => home.studioSay(message)
                }
            }
        }

        ScreenLayer {
            id: resultLayer
            objectName: "resultLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Result
            // A job run again keeps the screen and its own state; only the job changes.
            Loader {
                anchors.fill: parent
                active: resultLayer.live && home.job !== null
                sourceComponent: ResultScreen {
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
            }
        }

        ScreenLayer {
            id: makeLayer
            objectName: "makeLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Make
            // Another page object gets a new screen with fresh state.
            Repeater {
                model: makeLayer.live && home.page ? [home.page] : []
                delegate: P.MakeScreen {
                    objectName: "MakeScreen"
                    required property var modelData
                    width: makeLayer.width
                    height: makeLayer.height
                    page: modelData
                    onBack: home.makeBack()
                    onOpen: (key, words) => home.makeOpen(key, words)
                    onMakeMedia: (kind, words) => home.makeMakeMedia(kind, words)
                    onSay: message => home.makeSay(message)
                    onAttachTo: (text, photos, files) => home.makeAttachTo(text, photos, files)
                }
            }
        }

        ScreenLayer {
            id: buildLayer
            objectName: "buildLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Build
            // Another build session gets a new screen with fresh state.
            Repeater {
                model: buildLayer.live && home.building ? [home.building] : []
                delegate: BuildScreen {
                    objectName: "BuildScreen"
                    required property var modelData
                    width: buildLayer.width
                    height: buildLayer.height
                    session: modelData
                    first: home.buildFirst
                    firstFiles: home.buildFiles
                    onBack: home.buildBack()
                    onSay: message => home.buildSay(message)
                }
            }
        }

        ScreenLayer {
            id: briefLayer
            objectName: "briefLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Brief
            Loader {
                anchors.fill: parent
                active: briefLayer.live && home.brief !== null
                sourceComponent: BriefScreen {
                    objectName: "BriefScreen"
                    brief: home.brief
                    onBack: home.briefBack()
                    onDone: skip => home.briefDone(skip)
                    onSay: message => home.briefSay(message)
                }
            }
        }

        ScreenLayer {
            id: ideasLayer
            objectName: "ideasLayer"
            anchors.fill: parent
            mirrored: root.mirrored
            shown: home.screen === Home.Ideas
            Loader {
                anchors.fill: parent
                active: ideasLayer.live && home.ideas !== null
                sourceComponent: PhotoIdeasScreen {
                    objectName: "PhotoIdeasScreen"
                    ideas: home.ideas
                    onBack: home.ideasBack()
                    onPick: (title, text, kind) => home.ideasPick(title, text, kind)
                    onAnswer: question => home.ideasAnswer(question)
                    onRetry: home.ideasRetry()
                }
            }
        }

        TabBar {
            id: tabBar
            objectName: "tabBar"
            home: root.home
            visible: home.screen === Home.Tabs && !home.keyboardUp
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.bottomMargin: 6
        }

        Toast {
            objectName: "toast"
            message: home.toast
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    // Along the leading edge, above every pushed screen: a drag from here steps back.
    EdgeStrip {
        objectName: "edgeStrip"
        home: root.home
        area: root
        visible: home.screen !== Home.Tabs
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
    }

    // The desktop's ways back: Escape, the Back key (Alt+Left) and a mouse's back button.
    readonly property bool nothingOver: home.sheet === "" && !home.settingUp && !home.talking
    // A popup with the keyboard (a menu, a dialog) takes Escape for itself.
    readonly property bool popupHasKeys: {
        for (let item = Window.activeFocusItem; item; item = item.parent)
            if (item === Controls.Overlay.overlay)
                return true
        return false
    }
    Shortcut {
        sequences: [StandardKey.Back, "Back", "Escape"]
        enabled: root.nothingOver && home.screen !== Home.Tabs && !root.popupHasKeys
        onActivated: home.back()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        enabled: root.nothingOver
        onTapped: home.back()
    }

    // The sheet: the menu, the wallet or the personal context, one at a time.
    Controls.Popup {
        id: sheet
        objectName: "sheet"
        parent: Controls.Overlay.overlay
        modal: true
        focus: true
        anchors.centerIn: parent
        width: Math.min(560, root.width - 48)
        height: Math.min(640, root.height - 48)
        padding: 0
        background: Rectangle {
            radius: 22
            color: Ink.paper
        }
        contentItem: Loader {
            LayoutMirroring.enabled: root.mirrored
            LayoutMirroring.childrenInherit: true
            // Ctrl+W closes the sheet (Escape does too); inside it, as the sheet is modal.
            Shortcut {
                sequences: [StandardKey.Close]
                enabled: sheet.opened
                onActivated: sheet.close()
            }
            sourceComponent: home.sheet === "menu" ? menuSheet
                           : home.sheet === "wallet" ? walletSheet
                           : home.sheet === "context" ? contextSheet : null
        }
        onClosed: home.sheetDismissed()

        Connections {
            target: root.home
            function onSheetChanged() {
                if (root.home.sheet === "")
                    sheet.close()
                else
                    sheet.open()
            }
        }
    }
    Component {
        id: menuSheet
        MenuSheet {
            objectName: "MenuSheet"
            onOpen: which => home.menuOpen(which)
            onDismiss: sheet.close()
        }
    }
    Component {
        id: walletSheet
        WalletSheet {
            objectName: "WalletSheet"
        }
    }
    Component {
        id: contextSheet
        ContextSheet {
            objectName: "ContextSheet"
        }
    }

    // Onboarding, over the whole window; it closes only through its done.
    Cover {
        objectName: "setupCover"
        parent: Controls.Overlay.overlay
        anchors.fill: parent
        z: 10
        LayoutMirroring.enabled: root.mirrored
        LayoutMirroring.childrenInherit: true
        shown: home.settingUp
        sourceComponent: SetupView {
            objectName: "SetupView"
            onDone: home.setupViewDone()
        }
    }

    // The voice conversation, over the whole window.
    Cover {
        objectName: "talkCover"
        parent: Controls.Overlay.overlay
        anchors.fill: parent
        z: 10
        LayoutMirroring.enabled: root.mirrored
        LayoutMirroring.childrenInherit: true
        shown: home.talking
        sourceComponent: Talk {
            objectName: "Talk"
            onRun: text => home.talkRun(text)
            onDismiss: home.talking = false
        }
    }
}
