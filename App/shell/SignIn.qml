import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tamsor.Service
import Tamsor.Shell

// The welcome screen shown while signed out: the product, the providers the service has
// switched on, and three ways in (an e-mail code, a review password, the account signed in on
// Tamsor Bar). Built anew with every language, so its state starts empty each time.
Item {
    id: screen

    // The state of the form and its operations.
    readonly property SignInModel model: SignInModel {
        id: signIn
        onFocusCode: {
            if (codeForm.item)
                codeForm.item.first.forceActiveFocus()
        }
        // The field to type into comes with its form (made once this change has been taken).
        onFormChanged: Qt.callLater(screen.focusForm)
    }

    // Puts the keyboard in the first field of the form shown (none for the bar's offer).
    function focusForm() {
        const shown = signIn.form === SignInModel.Email ? emailForm
                    : signIn.form === SignInModel.Password ? passwordForm : null
        if (shown && shown.item)
            shown.item.first.forceActiveFocus()
    }

    // One of the forms: made while it is the one shown (the others cost the first frame
    // nothing).
    component FormLoader: Loader {
        property int shows
        active: signIn.form === shows
        visible: active
        width: form.width
    }
    Component.onCompleted: Qt.callLater(focusForm)

    Aura {
        anchors.fill: parent
        color: Ink.indigo
    }

    // The primary button: a full-width capsule, a spinner before the title while busy.
    component Go: T.Button {
        id: go
        property bool ready: true
        width: parent ? parent.width : implicitWidth
        implicitHeight: 58
        enabled: ready && !signIn.busy
        opacity: ready ? 1 : 0.5
        focusPolicy: Qt.StrongFocus
        background: Rectangle {
            radius: height / 2
            color: Ink.ink
            border.width: go.visualFocus ? 2 : 0
            border.color: Ink.indigo
        }
        contentItem: Item {
            implicitHeight: title.implicitHeight
            Row {
                anchors.centerIn: parent
                spacing: 8
                Spinner {
                    id: spinner
                    visible: signIn.busy
                    color: Ink.paper
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    id: title
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: go.text
                    font.pixelSize: 16
                    font.weight: Font.Bold
                    color: Ink.paper
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, go.width - 48 - (spinner.visible ? 28 : 0))
                }
            }
        }
        Accessible.name: text
    }

    // The screen's text field: a lifted capsule on the card colour.
    component Field: T.TextField {
        id: field
        width: parent ? parent.width : implicitWidth
        implicitHeight: 58
        leftPadding: 22
        rightPadding: 22
        font.pixelSize: 17
        font.weight: Font.Medium
        color: Ink.ink
        selectionColor: Ink.indigo
        selectedTextColor: Ink.paper
        placeholderTextColor: Ink.ink3
        verticalAlignment: TextInput.AlignVCenter
        // The leading edge: mirrored to the right in Arabic.
        horizontalAlignment: TextInput.AlignLeft
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        selectByMouse: true
        background: Item {
            Lift {
                anchors.fill: parent
                radius: height / 2
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Ink.card
                border.width: field.activeFocus ? 1.5 : 1
                border.color: field.activeFocus ? Ink.indigo : Ink.rule
            }
        }
        // The placeholder, drawn where the text will be.
        Text {
            textFormat: Text.PlainText
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            height: field.height
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            text: field.placeholderText
            font: field.font
            color: field.placeholderTextColor
            visible: field.length === 0 && field.preeditText.length === 0
            elide: Text.ElideRight
        }
    }

    // A secondary button: plain text, in the accent colour unless told otherwise.
    component Plain: T.AbstractButton {
        id: plain
        property color color: Ink.indigo
        property int size: 14
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        implicitWidth: label.implicitWidth + 8
        implicitHeight: label.implicitHeight + 8
        focusPolicy: Qt.StrongFocus
        contentItem: Text {
            id: label
            textFormat: Text.PlainText
            text: plain.text
            font.pixelSize: plain.size
            font.weight: Font.DemiBold
            font.underline: plain.visualFocus
            color: plain.color
            opacity: plain.pressed ? 0.6 : (plain.hovered ? 0.8 : 1)
            horizontalAlignment: Text.AlignHCenter
        }
        Accessible.name: text
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(560, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 40
            spacing: 22

            // The brand and the language button.
            Item {
                width: column.width
                height: 40
                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Orb {
                        size: 34
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Tamsor AI"
                        font.pixelSize: 20
                        font.weight: Font.Black
                        color: Ink.ink
                    }
                }
                T.AbstractButton {
                    id: language
                    objectName: "languageButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    focusPolicy: Qt.StrongFocus
                    text: Store.lang === "ar" ? "EN" : "ع"
                    Accessible.name: Lang.t("Switch to Arabic", "التبديل إلى الإنجليزية")
                    background: Item {
                        Lift {
                            anchors.fill: parent
                            radius: 20
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 20
                            color: Ink.card
                            border.width: language.visualFocus ? 2 : 0
                            border.color: Ink.indigo
                        }
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: language.text
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: Ink.indigo
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: signIn.switchLanguage()
                }
            }

            Text {
                textFormat: Text.PlainText
                // 30 points more above the eyebrow than between the other items.
                width: column.width
                topPadding: 30
                text: Lang.t("The first prompt-driven AI", "أول ذكاء اصطناعي يقوده الطلب").toUpperCase()
                font.pixelSize: 12
                font.weight: Font.Bold
                font.letterSpacing: Lang.arabic ? 0 : 1.4
                color: Ink.mint
            }

            Column {
                width: column.width
                spacing: -4
                Repeater {
                    model: [Lang.t("Every AI.", "كل الذكاء الاصطناعي."), Lang.t("One line.", "في سطر واحد.")]
                    Text {
                        textFormat: Text.PlainText
                        required property string modelData
                        required property int index
                        width: column.width
                        text: modelData
                        font.pixelSize: 48
                        font.weight: Font.Black
                        color: index === 0 ? Ink.ink : Ink.indigo
                        wrapMode: Text.WordWrap
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                width: column.width
                text: Lang.t("Say what you want in any language. Tamsor AI picks the best AI, writes the prompt, checks the answer and fixes it.",
                             "قل ما تريد بأي لغة. تامسور يختار أفضل ذكاء اصطناعي، يكتب الطلب، يراجع الجواب ويصلحه.")
                font.pixelSize: 17
                color: Ink.ink2
                wrapMode: Text.WordWrap
                lineHeight: 1.15
            }

            Row {
                objectName: "providerRow"
                width: column.width
                spacing: 14
                Repeater {
                    model: signIn.on
                    Maker {
                        required property string modelData
                        provider: modelData
                        size: 26
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: Lang.t("and more, in one place", "وغيرها، في مكان واحد")
                    font.pixelSize: 13
                    color: Ink.ink3
                }
            }

            // The form: one of four states, then the error line.
            Column {
                id: form
                objectName: "form"
                width: column.width
                spacing: 10
                topPadding: 8

                // Tamsor Bar's account is offered.
                FormLoader {
                    id: barForm
                    shows: SignInModel.BarOffer
                    sourceComponent: Column {
                        objectName: "barOffer"
                        width: form.width
                        spacing: 10
                        Go {
                            objectName: "continueWithBar"
                            text: Lang.t("Continue as ", "المتابعة باسم ") + signIn.barLabel
                            onClicked: signIn.signInWithBar()
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: form.width
                            horizontalAlignment: Text.AlignHCenter
                            text: Lang.t("Signed in on Tamsor Bar as ", "مسجّل في شريط تامسور باسم ") + signIn.barEmail
                            font.pixelSize: 13
                            color: Ink.ink3
                            wrapMode: Text.Wrap
                        }
                        Plain {
                            objectName: "useAnotherAccount"
                            text: Lang.t("Use another account", "استخدم حساباً آخر")
                            onClicked: signIn.useAnotherAccount()
                        }
                    }
                }

                // A review password.
                FormLoader {
                    id: passwordForm
                    shows: SignInModel.Password
                    sourceComponent: Column {
                        // The field the keyboard goes to when the form shows.
                        property Item first: passwordEmailField
                        objectName: "passwordEntry"
                        width: form.width
                        spacing: 10
                        Field {
                            id: passwordEmailField
                            objectName: "passwordEmailField"
                            placeholderText: Lang.t("Your email", "بريدك الإلكتروني")
                            text: signIn.email
                            onTextEdited: signIn.email = text
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        }
                        Field {
                            id: passwordField
                            objectName: "passwordField"
                            placeholderText: Lang.t("Password", "كلمة المرور")
                            text: signIn.password
                            onTextEdited: signIn.password = text
                            echoMode: TextInput.Password
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                            EnterKey.type: Qt.EnterKeyGo
                            onAccepted: signIn.signInWithPassword()
                        }
                        Go {
                            objectName: "passwordSignIn"
                            text: Lang.t("Sign in", "دخول")
                            ready: signIn.canSignInWithPassword
                            onClicked: signIn.signInWithPassword()
                        }
                        Plain {
                            objectName: "useCodeInstead"
                            text: Lang.t("Use an email code instead", "استخدم رمز البريد بدلاً من ذلك")
                            onClicked: signIn.useCodeInstead()
                        }
                    }
                }

                // The address a code goes to.
                FormLoader {
                    id: emailForm
                    shows: SignInModel.Email
                    sourceComponent: Column {
                        // The field the keyboard goes to when the form shows.
                        property Item first: emailField
                        objectName: "emailEntry"
                        width: form.width
                        spacing: 10
                        Field {
                            id: emailField
                            objectName: "emailField"
                            placeholderText: Lang.t("Your email", "بريدك الإلكتروني")
                            text: signIn.email
                            onTextEdited: signIn.email = text
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                            EnterKey.type: Qt.EnterKeySend
                            onAccepted: signIn.emailReturn()
                        }
                        Go {
                            objectName: "sendCode"
                            text: Lang.t("Send me a code", "أرسل لي رمزاً")
                            ready: signIn.canSend
                            onClicked: signIn.sendCode()
                        }
                        Plain {
                            objectName: "choosePassword"
                            size: 13
                            color: Ink.ink3
                            text: Lang.t("Have a review password? Sign in with it", "لديك كلمة مرور مراجعة؟ ادخل بها")
                            onClicked: signIn.choosePassword()
                        }
                    }
                }

                // The code from the e-mail.
                FormLoader {
                    id: codeForm
                    shows: SignInModel.Code
                    sourceComponent: Column {
                        // The field the keyboard goes to when the form shows.
                        property Item first: codeField
                        objectName: "codeEntry"
                        width: form.width
                        spacing: 10
                        Text {
                            textFormat: Text.PlainText
                            objectName: "sentLine"
                            width: form.width
                            horizontalAlignment: Text.AlignHCenter
                            text: signIn.sent === undefined ? "" : signIn.sent
                            font.pixelSize: 15
                            color: Ink.ink2
                            wrapMode: Text.Wrap
                        }
                        Field {
                            id: codeField
                            objectName: "codeField"
                            placeholderText: Lang.t("6-digit code", "الرمز من 6 أرقام")
                            text: signIn.code
                            onTextEdited: signIn.code = text
                            inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        }
                        Go {
                            objectName: "verify"
                            text: Lang.t("Sign in", "دخول")
                            ready: signIn.canVerify
                            onClicked: signIn.checkCode()
                        }
                        Plain {
                            objectName: "useAnotherEmail"
                            text: Lang.t("Use another email", "استخدم بريداً آخر")
                            onClicked: signIn.useAnotherEmail()
                        }
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "errorLine"
                    visible: signIn.error !== undefined
                    width: form.width
                    horizontalAlignment: Text.AlignHCenter
                    text: signIn.error === undefined ? "" : signIn.error
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Ink.red
                    wrapMode: Text.Wrap
                }
            }

            Text {
                textFormat: Text.PlainText
                width: column.width
                text: Lang.t("New here? You start with 500 free points.", "جديد؟ تبدأ بـ ٥٠٠ نقطة مجاناً.")
                font.pixelSize: 13
                color: Ink.ink3
                wrapMode: Text.Wrap
            }
        }
    }
}
