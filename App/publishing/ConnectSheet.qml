import QtQuick
import QtQuick.Layouts
import Tamsor.Publishing
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Shell

// The form in which the user hands one account's credential to the service. Made afresh for
// every opening; the credential lives only here and goes once, in the connect request.
FocusScope {
    id: root
    property var session
    // A shipKind value.
    property var kind
    // Cancel, or the service accepted the credential.
    signal done()

    // View state, fresh on every opening.
    property url web
    property string url: ""
    property string anon: ""
    property string token: ""
    property string team: ""
    property string account: ""
    property string site: ""
    property var keyName: undefined
    property bool busy: false
    property var error: undefined

    readonly property string raw: kind ? kind.raw : ""
    // Empty means no characters at all: blanks count and nothing is trimmed.
    readonly property bool ready: raw === "supabase" ? (url.length > 0 && anon.length > 0) : token.length > 0
    readonly property url helpPage: raw === "supabase" && url.length > 0 ? Publish.supabaseTokens() : kind.help

    objectName: "connectSheet"
    implicitWidth: 520
    implicitHeight: 600

    function fields() {
        return { url: url, anon: anon, token: token, team: team, account: account, site: site }
    }
    function connect() {
        if (busy || !ready)
            return
        busy = true
        session.startConnect(raw, fields())
    }
    // The file importer's answer: a key file, or the sentence that it is none.
    function takeKeyFile(file) {
        const key = Publish.readKey(file)
        if (!key.ok) {
            error = key.error
            return
        }
        token = key.token
        keyName = key.project
        error = undefined
    }
    function cancel() { root.done() }

    Connections {
        target: root.session
        function onConnectFinished(kind, error) {
            if (!root.busy || kind !== root.raw)
                return
            root.error = error
            root.busy = false
            if (error === undefined)
                root.done()
        }
    }
    Component.onDestruction: {
        token = ""
        anon = ""
    }
    Keys.onEscapePressed: cancel()

    component Heading: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 6
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.capitalization: Font.AllUppercase
        color: Ink.ink3
    }
    component Footer: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        font.pixelSize: 12
        color: Ink.ink3
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    component Field: Rectangle {
        id: box
        property alias text: input.text
        property string placeholder
        property bool secret: false
        property bool address: false
        signal edited(string text)
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 12
        color: Ink.card
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Ink.indigo : Ink.rule
        TextInput {
            id: input
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            font.pixelSize: 14
            color: Ink.ink
            selectByMouse: true
            echoMode: box.secret ? TextInput.Password : TextInput.Normal
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                              | (box.secret ? Qt.ImhSensitiveData | Qt.ImhHiddenText : 0)
                              | (box.address ? Qt.ImhUrlCharactersOnly : 0)
            activeFocusOnTab: true
            Accessible.name: box.placeholder
            onTextEdited: box.edited(text)
            onAccepted: root.connect()
            Text {
                textFormat: Text.PlainText
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: input.text === ""
                text: box.placeholder
                font.pixelSize: 14
                color: Ink.ink3
                elide: Text.ElideRight
            }
        }
    }
    component Steps: ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: root.kind.steps
            delegate: RowLayout {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                spacing: 8
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 20
                    implicitHeight: 20
                    radius: 10
                    color: root.kind.color
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: index + 1
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: "white"
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: modelData
                    font.pixelSize: 13
                    color: Ink.ink2
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        Footer {
            Layout.topMargin: 4
            text: Lang.t("Kept encrypted on Tamsor's server. It never goes into your site or to the AI.",
                         "يُحفظ مشفّرًا على خادم تامسور. لا يدخل موقعك ولا يصل للذكاء الاصطناعي.")
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ink.paper
        radius: 18
    }

    // Toolbar: Cancel, the title, Connect.
    RowLayout {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 14
        spacing: 10
        Capsule {
            objectName: "cancel"
            label: Lang.t("Cancel", "إلغاء")
            fill: "transparent"
            ink: Ink.indigo
            implicitHeight: 34
            onClicked: root.cancel()
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Lang.t("Connect ", "اربط ") + root.kind.name
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Ink.ink
            elide: Text.ElideRight
        }
        Capsule {
            objectName: "connectButton"
            label: root.busy ? "" : Lang.t("Connect", "اربط")
            Accessible.name: Lang.t("Connect", "اربط")
            busy: root.busy
            fill: Ink.indigo
            ink: "white"
            implicitHeight: 34
            enabled: !root.busy && root.ready
            onClicked: root.connect()
        }
    }

    Flickable {
        id: flick
        anchors.top: bar.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            x: 18
            width: flick.width - 36
            spacing: 10

            // Header: the tile and what the target is for.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 13
                    color: root.kind.color
                    Symbol { anchors.centerIn: parent; name: root.kind.symbol; size: 18; bold: true; color: "white" }
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: root.kind.role
                    font.pixelSize: 14
                    color: Ink.ink2
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }

            // Supabase: the project, then the optional access token.
            ColumnLayout {
                visible: root.raw === "supabase"
                Layout.fillWidth: true
                spacing: 8
                Heading { text: Lang.t("Project", "المشروع") }
                Field {
                    objectName: "urlField"
                    placeholder: "https://abcdefgh.supabase.co"
                    address: true
                    LayoutMirroring.enabled: false
                    text: root.url
                    onEdited: text => root.url = text
                }
                Field {
                    objectName: "anonField"
                    placeholder: Lang.t("Public key (anon / publishable)", "المفتاح العام (anon)")
                    text: root.anon
                    onEdited: text => root.anon = text
                }
                Footer {
                    text: Lang.t("Project Settings, then API. These are made to be public: your site uses them in the browser.",
                                 "إعدادات المشروع، ثم API. هذه عامة بطبيعتها: يستخدمها موقعك في المتصفح.")
                }
                Heading { text: Lang.t("Access token (optional)", "رمز الوصول (اختياري)") }
                Field {
                    objectName: "supabaseToken"
                    placeholder: "sbp_…"
                    secret: true
                    text: root.token
                    onEdited: text => root.token = text
                }
                Footer {
                    text: Lang.t("Lets Tamsor add the tables your site needs when you tap Add. Without it you paste the SQL yourself.",
                                 "يتيح لتامسور إضافة الجداول عند الضغط على أضف. بدونه تلصق SQL بنفسك.")
                }
            }

            // A token, and the team or account where the target has one.
            ColumnLayout {
                visible: ["github", "vercel", "netlify", "cloudflare"].indexOf(root.raw) >= 0
                Layout.fillWidth: true
                spacing: 8
                Field {
                    objectName: "tokenField"
                    placeholder: Lang.t("Token", "الرمز")
                    secret: true
                    text: root.token
                    onEdited: text => root.token = text
                }
                Field {
                    objectName: "teamField"
                    visible: root.raw === "vercel"
                    placeholder: Lang.t("Team ID (optional)", "معرّف الفريق (اختياري)")
                    text: root.team
                    onEdited: text => root.team = text
                }
                Field {
                    objectName: "accountField"
                    visible: root.raw === "cloudflare"
                    placeholder: Lang.t("Account ID (optional)", "معرّف الحساب (اختياري)")
                    text: root.account
                    onEdited: text => root.account = text
                }
                Footer {
                    visible: root.raw !== "cloudflare"
                    text: root.raw === "github"
                        ? Lang.t("A fine-grained token with Contents and Administration (to make the repo) for read and write.",
                                 "رمز دقيق بصلاحيات Contents وAdministration للقراءة والكتابة.")
                        : Lang.t("Kept encrypted on Tamsor's server. It never goes into your site or to the AI.",
                                 "يُحفظ مشفّرًا على خادم تامسور. لا يدخل موقعك ولا يصل للذكاء الاصطناعي.")
                }
                Loader {
                    Layout.fillWidth: true
                    active: root.raw === "cloudflare"
                    visible: active
                    sourceComponent: Steps {}
                }
            }

            // Firebase: the service-account key file.
            ColumnLayout {
                visible: root.raw === "firebase"
                Layout.fillWidth: true
                spacing: 8
                Capsule {
                    objectName: "keyFile"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    fill: Ink.card
                    ink: Ink.indigo
                    symbol: root.keyName !== undefined ? "checkmark.seal.fill" : "doc.badge.plus"
                    label: root.keyName !== undefined ? Lang.t("Key for ", "مفتاح ") + root.keyName
                                                      : Lang.t("Choose the key file (.json)", "اختر ملف المفتاح (\u200E.json)")
                    onClicked: picker.open()
                }
                Field {
                    objectName: "siteField"
                    placeholder: Lang.t("Site ID (optional, the main site if empty)", "معرّف الموقع (اختياري)")
                    text: root.site
                    onEdited: text => root.site = text
                }
                Loader {
                    Layout.fillWidth: true
                    active: root.raw === "firebase"
                    visible: active
                    sourceComponent: Steps {}
                }
            }

            Capsule {
                objectName: "help"
                Layout.topMargin: 4
                symbol: "questionmark.circle"
                label: Lang.t("Where do I find this?", "أين أجد هذا؟")
                fill: "transparent"
                ink: Ink.indigo
                onClicked: root.web = root.helpPage
            }

            Text {
                objectName: "error"
                visible: root.error !== undefined
                Layout.fillWidth: true
                text: root.error !== undefined ? root.error : ""
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Ink.red
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    FileChoice {
        id: picker
        title: Lang.t("Choose the key file (.json)", "اختر ملف المفتاح (\u200E.json)")
        currentFolder: Places.documents()
        nameFilters: [Lang.t("Key files (*.json)", "ملفات المفاتيح (*.json)")]
        onChosen: files => root.takeKeyFile(files[0])
    }

    WebLink {
        url: root.web
        onDismissed: root.web = ""
    }
}
