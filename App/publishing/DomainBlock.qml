import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Shell

// The site at the user's own domain: add one, the DNS records to set with their state and
// "Check now", or the live link; removal takes two taps within a short wait.
ColumnLayout {
    id: root
    property var session
    // Shows a page (the panel's in-app browser).
    signal open(url address)

    // View state.
    property bool adding: false
    property string typed: ""
    property bool confirmRemove: false
    property string copiedValue: ""
    property bool anyCopied: false
    // How long a first tap on Remove waits for the second (tests shorten it).
    property int removeWait: 4000

    readonly property var domain: session ? session.domain : undefined
    readonly property bool hasDomain: domain !== undefined && domain !== null
    readonly property var shipping: session ? session.shipping : undefined
    readonly property bool busy: shipping !== undefined
    // The Add button's rule, which Return follows too: some text besides blanks, nothing in flight.
    readonly property bool canAdd: typed.replace(/^[ \t]+|[ \t]+$/g, "") !== "" && !busy

    objectName: "domainBlock"
    spacing: 10

    function add() {
        if (!canAdd)
            return
        root.session.startAddDomain(root.typed)
    }
    function startAdding() {
        adding = true
        Qt.callLater(() => { if (field.visible) field.forceActiveFocus() })
    }
    function cancelAdding() {
        adding = false
        session.clearDomainError()
    }
    function tapRemove() {
        if (!confirmRemove) {
            confirmRemove = true
            waits.createObject(root)
            return
        }
        confirmRemove = false
        session.startRemoveDomain()
    }
    function copyValue(value) {
        Pasteboard.setText(value)
        copiedValue = value
        anyCopied = true
        Haptics.light()
    }

    Connections {
        // null, not undefined, until there is a session: an undefined target falls back to
        // the Connections' parent, which has no such signal.
        target: root.session ? root.session : null
        function onDomainAdded(ok) {
            if (ok) {
                root.adding = false
                root.typed = ""
            }
        }
    }
    // Each first tap waits on its own; whichever wait ends first clears the confirmation.
    Component {
        id: waits
        Timer {
            interval: root.removeWait
            running: true
            onTriggered: {
                root.confirmRemove = false
                destroy()
            }
        }
    }

    // Header.
    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            implicitWidth: 38
            implicitHeight: 38
            radius: 12
            gradient: Gradient {
                orientation: Gradient.Vertical
                GradientStop { position: 0; color: Ink.indigo }
                GradientStop { position: 1; color: Ink.mint }
            }
            Symbol { anchors.centerIn: parent; name: "scope"; size: 16; bold: true; color: "white" }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            Text {
                textFormat: Text.PlainText
                text: Lang.t("Your own domain", "نطاقك الخاص")
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Ink.ink
            }
            Text {
                objectName: "domainName"
                Layout.fillWidth: true
                text: root.hasDomain ? root.domain.name : Lang.t("Show this site at your own address", "اعرض هذا الموقع على عنوانك الخاص")
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.family: root.hasDomain ? "monospace" : Qt.application.font.family
                color: Ink.ink3
                wrapMode: Text.WrapAnywhere
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 4
                elide: Text.ElideRight
            }
        }
        Rectangle {
            id: pill
            objectName: "pill"
            visible: root.hasDomain
            readonly property bool live: root.hasDomain && root.domain.live
            readonly property color tone: live ? Ink.mint : Ink.amber
            implicitWidth: pillRow.implicitWidth + 20
            implicitHeight: pillRow.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.16)
            RowLayout {
                id: pillRow
                anchors.centerIn: parent
                spacing: 5
                Rectangle {
                    implicitWidth: 6
                    implicitHeight: 6
                    radius: 3
                    color: pill.tone
                    SequentialAnimation on opacity {
                        running: !pill.live && pill.visible && Window.visibility !== Window.Hidden
                                 && Window.visibility !== Window.Minimized
                        loops: Animation.Infinite
                        alwaysRunToEnd: true
                        NumberAnimation { to: 0.25; duration: 700; easing.type: Easing.InOutQuad }
                        NumberAnimation { to: 1; duration: 700; easing.type: Easing.InOutQuad }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "pillText"
                    text: pill.live ? Lang.t("Live", "يعمل") : Lang.t("Waiting", "بانتظار")
                    font.pixelSize: 12
                    font.weight: Font.Black
                    color: pill.tone
                }
            }
        }
    }

    // The last domain failure.
    Text {
        objectName: "domainError"
        Layout.fillWidth: true
        visible: opacity > 0
        opacity: root.session && root.session.domainError !== undefined ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180 } }
        text: root.session && root.session.domainError !== undefined ? root.session.domainError : ""
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Ink.red
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }

    // No domain: the button, or the add form.
    Capsule {
        objectName: "addYourDomain"
        visible: !root.hasDomain && !root.adding
        Layout.fillWidth: true
        symbol: "plus"
        label: Lang.t("Add your domain", "أضف نطاقك")
        onClicked: root.startAdding()
    }
    ColumnLayout {
        visible: !root.hasDomain && root.adding
        Layout.fillWidth: true
        spacing: 10
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 44
            radius: 12
            color: Ink.paper
            border.width: field.activeFocus ? 2 : 0
            border.color: Ink.indigo
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            TextInput {
                id: field
                objectName: "domainField"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                verticalAlignment: TextInput.AlignVCenter
                horizontalAlignment: TextInput.AlignLeft
                clip: true
                text: root.typed
                onTextEdited: root.typed = text
                font.family: "monospace"
                font.pixelSize: 15
                color: Ink.ink
                selectByMouse: true
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                Accessible.name: Lang.t("Your domain", "نطاقك")
                onAccepted: root.add()
                Text {
                    textFormat: Text.PlainText
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: field.text === ""
                    text: "example.com"
                    font: field.font
                    color: Ink.ink3
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: Lang.t("A domain you own, or a sub-domain like", "نطاق تملكه، أو نطاق فرعي مثل") + " shop.example.com."
            font.pixelSize: 12
            color: Ink.ink3
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Capsule {
                objectName: "cancelAdd"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: Lang.t("Cancel", "إلغاء")
                onClicked: root.cancelAdding()
            }
            Capsule {
                objectName: "addDomain"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: Lang.t("Add domain", "أضف النطاق")
                fill: Ink.indigo
                ink: "white"
                busy: root.shipping === "dom"
                enabled: root.canAdd
                onClicked: root.add()
            }
        }
    }

    // A domain: the live link, the records, or the lookup still running.
    ColumnLayout {
        visible: root.hasDomain
        Layout.fillWidth: true
        spacing: 10
        readonly property bool linked: root.hasDomain && root.domain.live && root.domain.url !== undefined
        readonly property bool hasRecords: root.hasDomain && root.domain.records !== undefined

        PressButton {
            objectName: "liveLink"
            visible: parent.linked
            Layout.fillWidth: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: root.hasDomain ? root.domain.name : ""
            contentItem: TrailingIcon {
                text: root.hasDomain ? root.domain.name : ""
                symbol: "arrow.up.right"
                mono: true
                bold: true
                color: Ink.indigo
            }
            onClicked: root.open(root.domain.url)
        }
        Text {
            textFormat: Text.PlainText
            visible: parent.linked
            Layout.fillWidth: true
            text: Lang.t("The padlock (https) can take a few minutes the first time.", "قد يستغرق القفل (https) بضع دقائق في المرة الأولى.")
            font.pixelSize: 12
            color: Ink.ink3
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            textFormat: Text.PlainText
            objectName: "instructions"
            visible: !parent.linked && parent.hasRecords
            Layout.fillWidth: true
            text: Lang.t("Add these at the company where you bought the domain (DNS settings), then tap Check. It can take a few minutes to an hour.",
                         "أضف هذه في الشركة التي اشتريت منها النطاق (إعدادات DNS)، ثم اضغط افحص. قد يستغرق من دقائق إلى ساعة.")
            font.pixelSize: 12
            color: Ink.ink3
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: !parent.linked && parent.hasRecords ? root.domain.records : []
            delegate: RecordCard {
                required property var modelData
                Layout.fillWidth: true
                record: modelData
                copiedValue: root.copiedValue
                anyCopied: root.anyCopied
                onCopy: value => root.copyValue(value)
            }
        }
        RowLayout {
            objectName: "lookingUp"
            visible: !parent.linked && !parent.hasRecords
            spacing: 8
            Spinner { size: 14; color: Ink.ink3 }
            Text {
                textFormat: Text.PlainText
                text: Lang.t("Looking up your domain…", "نبحث عن نطاقك…")
                font.pixelSize: 13
                color: Ink.ink3
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Capsule {
                objectName: "checkNow"
                visible: root.hasDomain && !root.domain.live
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: root.shipping === "domchk" ? Lang.t("Looking…", "يبحث…") : Lang.t("Check now", "افحص الآن")
                busy: root.shipping === "domchk"
                fill: Ink.indigo
                ink: "white"
                enabled: !root.busy
                onClicked: root.session.startCheckDomain()
            }
            Capsule {
                objectName: "remove"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: root.confirmRemove ? Lang.t("Tap again to remove", "اضغط مجددًا للإزالة") : Lang.t("Remove", "أزل")
                ink: root.confirmRemove ? Ink.red : Ink.ink
                busy: root.shipping === "domrm"
                enabled: !root.busy
                onClicked: root.tapRemove()
            }
        }
    }
}
