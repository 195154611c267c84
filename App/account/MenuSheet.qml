import QtQuick
import QtQuick.Controls
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Account

// The menu: the wallet, the personal context, the Connect screen (pushed inside the sheet),
// set-up again, the language, the e-mail and signing out.
Item {
    id: root
    // Another sheet in this one's place, by its raw value ("wallet", "context").
    signal open(string sheet)
    // The sheet closes itself.
    signal dismiss()

    readonly property alias stack: stack

    StackView {
        id: stack
        anchors.fill: parent
        clip: true // pages slide within the sheet
        initialItem: menu
    }

    Component {
        id: menu
        Item {
            SheetBar {
                id: bar
                title: "Tamsor AI"
                onDone: root.dismiss()
            }
            Flickable {
                anchors.top: bar.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                contentHeight: sections.implicitHeight + 24
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: sections
                    x: 16
                    width: parent.width - 32
                    spacing: 14

                    Card {
                        width: parent.width
                        radius: 16
                        padding: 6
                        Column {
                            width: parent.width
                            MenuRow {
                                objectName: "walletRow"
                                text: Lang.t("Points and plan", "النقاط والخطة")
                                symbol: "circle.hexagongrid.fill"
                                onClicked: root.open("wallet")
                            }
                            MenuRow {
                                objectName: "contextRow"
                                text: Lang.t("What Tamsor knows", "ما يعرفه تامسور")
                                symbol: "brain.head.profile"
                                onClicked: root.open("context")
                            }
                            MenuRow {
                                objectName: "connectRow"
                                text: Lang.t("Connect apps and AI", "اربط التطبيقات والذكاء")
                                symbol: "point.3.connected.trianglepath.dotted"
                                onClicked: stack.push(connect)
                            }
                        }
                    }
                    Card {
                        width: parent.width
                        radius: 16
                        padding: 6
                        MenuRow {
                            objectName: "setUpAgain"
                            text: Lang.t("Set up again", "أعد الإعداد")
                            symbol: "arrow.counterclockwise"
                            onClicked: {
                                MenuActions.setUpAgain()
                                root.dismiss()
                            }
                        }
                    }
                    Card {
                        width: parent.width
                        radius: 16
                        padding: 12
                        Column {
                            width: parent.width
                            spacing: 8
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                text: Lang.t("Language", "اللغة")
                                font.pixelSize: 13
                                color: Ink.ink3
                            }
                            Segmented {
                                objectName: "menuLanguage"
                                width: parent.width
                                names: ["English", "العربية"]
                                chosen: Store.lang === "ar" ? 1 : 0
                                Accessible.name: Lang.t("Language", "اللغة")
                                onPicked: index => Store.lang = index === 1 ? "ar" : "en"
                            }
                        }
                    }
                    Card {
                        width: parent.width
                        radius: 16
                        padding: 6
                        Column {
                            width: parent.width
                            Text {
                                textFormat: Text.PlainText
                                objectName: "email"
                                visible: Store.email !== undefined && Store.email !== null && Store.email !== ""
                                x: 12
                                width: parent.width - 24
                                height: visible ? 40 : 0
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignLeft // the reading side in Arabic
                                elide: Text.ElideRight
                                text: visible ? Store.email : ""
                                font.pixelSize: 15
                                color: Ink.ink3
                            }
                            MenuRow {
                                objectName: "signOut"
                                text: Lang.t("Sign out", "تسجيل الخروج")
                                tint: Ink.red
                                onClicked: {
                                    root.dismiss()
                                    Store.startSignOut()
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The Connect screen, loaded from its own module when it is pushed.
    Component {
        id: connect
        // A focus scope, so the keyboard the stack gives the page reaches the screen (whose
        // Escape steps back to the menu).
        FocusScope {
            objectName: "connectPage"
            Loader {
                id: hub
                anchors.fill: parent
                focus: true
                source: Modules.file("Tamsor.Connections", "ConnectScreen.qml")
                onLoaded: {
                    item.showBack = true
                    item.back.connect(() => stack.pop())
                    item.forceActiveFocus()
                }
            }
        }
    }
}
