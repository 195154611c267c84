import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Publishing
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Shell
import Tamsor.Result

// The Ship tab: where the site is on Tamsor's hosting (copy, share, the custom domain), the
// database tables it needs, the user's own accounts with deploy and push, the last failure and
// the published versions. A view of the session only: it calls the session's operations and
// shows the fields they write. One sheet: a connect sheet or an outside page.
Item {
    id: root
    objectName: "ShipPanel"
    property var session
    // What the sheet shows (a shipModal value), undefined when none.
    property var modal: undefined
    // The site's address was copied since the panel was made.
    property bool copied: false
    // A short notice for the screen (from the share menu).
    signal say(string text)

    readonly property bool hasSite: session !== undefined && session !== null && session.siteURL !== undefined
    readonly property var domain: session ? session.domain : undefined
    // Share gives the live domain's address when there is one, else the site's.
    readonly property url shareAddress: domain !== undefined && domain.live && domain.url !== undefined
                                        ? domain.url : (hasSite ? session.siteURL : "")
    readonly property var tables: session && session.schema !== undefined ? session.schema.tables : []

    // The sheet follows `modal`; closing it (Escape, Done, Cancel) clears `modal`.
    onModalChanged: modal !== undefined ? sheet.open() : sheet.close()
    function connectTo(raw) { modal = Publish.connectModal(raw) }
    function openPage(address) { modal = Publish.webModal(address) }
    function copyLink() {
        Pasteboard.setAddress(session.siteURL)
        copied = true
    }
    function tablesText(n) {
        return n === 1 ? Lang.t("It needs 1 table in your database", "يحتاج جدولًا واحدًا في قاعدة بياناتك")
                       : Lang.t("It needs ", "يحتاج ") + n + Lang.t(" tables in your database", " جداول في قاعدة بياناتك")
    }

    component Section: Text {
        textFormat: Text.PlainText
        Layout.topMargin: 6
        font.pixelSize: 13
        font.weight: Font.Black
        font.capitalization: Font.AllUppercase
        color: Ink.ink3
    }

    Flickable {
        id: flick
        objectName: "shipScroll"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: T.ScrollBar {
            policy: T.ScrollBar.AsNeeded
            contentItem: Rectangle { implicitWidth: 4; radius: 2; color: Ink.rule }
        }

        ColumnLayout {
            id: column
            width: Math.min(flick.width - 36, 720)
            x: (flick.width - width) / 2
            spacing: 14

            // 1. Tamsor hosting.
            Card {
                objectName: "hosting"
                Layout.fillWidth: true
                radius: 20
                padding: 14
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Rectangle {
                            implicitWidth: 38
                            implicitHeight: 38
                            radius: 12
                            color: Ink.mint
                            Symbol { anchors.centerIn: parent; name: "globe"; size: 16; bold: true; color: "white" }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            Text {
                                textFormat: Text.PlainText
                                text: Lang.t("Tamsor hosting", "استضافة تامسور")
                                font.pixelSize: 15
                                font.weight: Font.Bold
                                color: Ink.ink
                            }
                            Text {
                                objectName: "siteLine"
                                Layout.fillWidth: true
                                text: root.session && root.session.slug !== undefined ? root.session.siteDisplay
                                      : Lang.t("Publishes when the build finishes", "يُنشر عند انتهاء البناء")
                                textFormat: Text.PlainText
                                font.family: "monospace"
                                font.pixelSize: 12
                                color: Ink.ink3
                                wrapMode: Text.WrapAnywhere
                                horizontalAlignment: Text.AlignLeft
                                maximumLineCount: 4
                                elide: Text.ElideRight
                            }
                        }
                    }
                    RowLayout {
                        visible: root.hasSite
                        Layout.fillWidth: true
                        spacing: 8
                        Capsule {
                            objectName: "copyLink"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 38
                            symbol: root.copied ? "checkmark" : "link"
                            label: root.copied ? Lang.t("Copied", "نُسخ") : Lang.t("Copy link", "انسخ الرابط")
                            onClicked: root.copyLink()
                        }
                        Capsule {
                            objectName: "share"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 38
                            symbol: "square.and.arrow.up"
                            label: Lang.t("Share", "شارك")
                            fill: Ink.indigo
                            ink: "white"
                            onClicked: shareMenu.open()
                            ActivityView {
                                id: shareMenu
                                objectName: "shareMenu"
                                anchors.fill: parent
                                url: root.shareAddress
                                onSay: text => root.say(text)
                            }
                        }
                    }
                    Rectangle {
                        visible: domainBox.visible
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        Layout.bottomMargin: 2
                        implicitHeight: 1
                        color: Ink.rule
                    }
                    // The block springs to its new size when the domain changes.
                    Item {
                        id: domainBox
                        visible: root.hasSite && root.session.domainsOn
                        Layout.fillWidth: true
                        implicitHeight: domainBlock.implicitHeight
                        Layout.preferredHeight: height
                        height: domainBlock.implicitHeight
                        clip: true
                        Behavior on height { SpringAnimation { spring: 5; damping: 0.45; epsilon: 0.5 } }
                        DomainBlock {
                            id: domainBlock
                            width: parent.width
                            session: root.session
                            onOpen: address => root.openPage(address)
                        }
                    }
                }
            }

            // 2. The tables the site needs.
            Card {
                objectName: "tables"
                visible: root.tables.length > 0
                Layout.fillWidth: true
                radius: 20
                padding: 14
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Symbol { name: "cylinder.split.1x2.fill"; size: 14; bold: true; color: "#1F9D63" }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "tablesTitle"
                            Layout.fillWidth: true
                            text: root.tablesText(root.tables.length)
                            font.pixelSize: 14
                            font.weight: Font.Black
                            color: "#1F9D63"
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignLeft
                        }
                    }
                    Text {
                        objectName: "tableNames"
                        Layout.fillWidth: true
                        text: root.tables.join(" · ")
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: Ink.ink2
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    Capsule {
                        objectName: "tablesButton"
                        readonly property bool linked: root.session && root.session.connections["supabase"] !== undefined
                        Layout.fillWidth: true
                        implicitHeight: 42
                        fontSize: 14
                        fill: Ink.indigo
                        ink: "white"
                        label: linked ? Lang.t("Add them to my database", "أضفها لقاعدة بياناتي")
                                      : Lang.t("Connect Supabase first", "اربط Supabase أولًا")
                        busy: linked && root.session.shipping === "db"
                        enabled: !linked || root.session.shipping === undefined
                        onClicked: linked ? root.session.startApplyTables() : root.connectTo("supabase")
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Lang.t("Row level security is on: visitors can only do what the site needs.",
                                     "أمان الصفوف مفعّل: لا يفعل الزوار إلا ما يحتاجه الموقع.")
                        font.pixelSize: 12
                        color: Ink.ink3
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }

            // 3. SQL to paste by hand.
            Card {
                objectName: "paste"
                visible: root.session && root.session.pasteSQL !== undefined
                Layout.fillWidth: true
                radius: 20
                padding: 14
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Lang.t("Paste this in your Supabase SQL editor", "الصق هذا في محرر SQL في Supabase")
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        color: Ink.ink
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: Lang.t("Add an access token to your Supabase connection and Tamsor does this for you next time.",
                                     "أضف رمز وصول لربط Supabase وسيفعلها تامسور عنك في المرة القادمة.")
                        font.pixelSize: 12
                        color: Ink.ink3
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignLeft
                    }
                    Rectangle {
                        objectName: "sqlBox"
                        Layout.fillWidth: true
                        implicitHeight: Math.min(160, sql.implicitHeight + 20)
                        radius: 12
                        color: Ink.paper
                        LayoutMirroring.enabled: false
                        LayoutMirroring.childrenInherit: true
                        Flickable {
                            id: sqlFlick
                            anchors.fill: parent
                            anchors.margins: 10
                            contentHeight: sql.implicitHeight
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            T.ScrollBar.vertical: T.ScrollBar {
                                policy: T.ScrollBar.AsNeeded
                                contentItem: Rectangle { implicitWidth: 3; radius: 1.5; color: Ink.rule }
                            }
                            TextEdit {
                                id: sql
                                objectName: "sql"
                                width: sqlFlick.width
                                text: root.session && root.session.pasteSQL !== undefined ? root.session.pasteSQL : ""
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                horizontalAlignment: TextEdit.AlignLeft
                                font.family: "monospace"
                                font.pixelSize: 11
                                color: Ink.ink
                                selectionColor: Ink.indigo
                                selectedTextColor: Ink.paper
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        Capsule {
                            objectName: "copySQL"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 38
                            symbol: "doc.on.doc"
                            label: Lang.t("Copy", "انسخ")
                            onClicked: Pasteboard.setText(root.session.pasteSQL)
                        }
                        Capsule {
                            objectName: "openSQL"
                            visible: root.session && root.session.pasteLink !== undefined
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 38
                            label: Lang.t("Open SQL editor", "افتح محرر SQL")
                            fill: Ink.indigo
                            ink: "white"
                            onClicked: root.openPage(root.session.pasteLink)
                        }
                    }
                }
            }

            // 4, 5. The user's own accounts.
            Section { text: Lang.t("Your own accounts", "حساباتك الخاصة") }
            Repeater {
                model: Publish.kinds
                delegate: TargetRow {
                    required property var modelData
                    Layout.fillWidth: true
                    session: root.session
                    kind: modelData
                    onConnectAsked: root.connectTo(modelData.raw)
                    onOpen: address => root.openPage(address)
                }
            }

            // 6. The last publishing failure.
            Text {
                objectName: "shipError"
                visible: root.session && root.session.shipError !== undefined
                Layout.fillWidth: true
                text: visible ? root.session.shipError : ""
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Ink.red
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }

            // 7. Versions.
            Section {
                objectName: "versionsTitle"
                visible: root.session && root.session.versions.length > 0
                text: Lang.t("Versions", "النسخ")
            }
            VersionsCard {
                visible: root.session && root.session.versions.length > 0
                Layout.fillWidth: true
                session: root.session
            }
        }
    }

    // The one sheet: the connect sheet of a target, or an outside page.
    T.Popup {
        id: sheet
        objectName: "shipSheet"
        parent: T.Overlay.overlay
        modal: true
        dim: true
        focus: true
        // Escape and Ctrl+W close it (a page's browser through its Done while it has the keyboard).
        closePolicy: T.Popup.CloseOnEscape
        anchors.centerIn: parent
        readonly property bool web: root.modal !== undefined && root.modal.connect === ""
        width: parent ? (web ? Math.min(parent.width - 48, 1100) : Math.min(parent.width - 48, 560)) : 0
        height: parent ? (web ? parent.height - 48 : Math.min(parent.height - 48, 640)) : 0
        padding: web ? 10 : 0
        onClosed: root.modal = undefined
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Ink.dark ? 0.55 : 0.3) }
        background: Item {
            Lift { anchors.fill: parent; radius: 18 }
            Rectangle { anchors.fill: parent; radius: 18; color: Ink.paper }
        }
        contentItem: Item {
            clip: true
            Loader {
                id: sheetContent
                objectName: "sheetContent"
                anchors.fill: parent
                // Made afresh for each item: a new connect sheet starts empty.
                property string key: root.modal !== undefined ? root.modal.id : ""
                // The item it shows, kept while the sheet closes.
                property var shown
                onKeyChanged: {
                    active = false
                    if (key !== "")
                        shown = root.modal
                    active = key !== ""
                }
                active: false
                sourceComponent: shown !== undefined && shown.connect === "" ? browser : connect
            }
        }
    }
    Component {
        id: connect
        ConnectSheet {
            session: root.session
            kind: Publish.kind(sheetContent.shown.connect)
            focus: true
            onDone: root.modal = undefined
        }
    }
    Component {
        id: browser
        InAppBrowser {
            url: sheetContent.shown.web
            onDone: root.modal = undefined
        }
    }
}
