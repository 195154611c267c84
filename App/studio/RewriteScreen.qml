import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Tamsor.Platform
import Tamsor.Service
import Tamsor.Shell
import Tamsor.Studio

// The prompt rewriter (the rewrite tab): paste a prompt, pick the AI it is for, and get back a
// rewritten prompt with its strength before and after and what was added; edit it, copy it,
// run it here with that AI, or rewrite another. It reports through runHere and say.
Item {
    id: screen
    // The titles of the screen, which the home screen's toast never covers.
    readonly property var titles: [screenTitle]
    // Run the rewritten prompt: the prompt, a kind or undefined, a model id or undefined.
    signal runHere(string prompt, var kind, var model)
    signal say(string message)

    // --- View state ---
    property string text
    property string target: "ChatGPT"
    property bool busy: false
    // The service's answer on screen; undefined shows the input face.
    property var out
    property string edited

    readonly property var shown: out !== undefined ? rewriter.readAnswer(out, text) : undefined

    // The rewrite and the run cost points: each goes out once per press (see Spend).
    function go() {
        if (busy || text.trim() === "")
            return
        rewriting.run(() => {
            field.focus = false
            busy = true
            rewriter.go(text, target, Store.lang)
        })
    }
    function chooseTarget(name) {
        target = name
        out = undefined
    }
    function copy() {
        Pasteboard.setText(edited)
        screen.say(Lang.t("Copied", "نُسخ"))
    }
    function runIt() {
        running.run(() => {
            const run = rewriter.runFor(target, out)
            screen.runHere(edited, run.kind, run.model)
        })
    }

    Spend { id: rewriting; objectName: "rewriteSpend" }
    Spend { id: running; objectName: "runSpend" }

    Rewriter {
        id: rewriter
        onAnswered: answer => {
            screen.edited = rewriter.readAnswer(answer, screen.text).prompt
            screen.out = answer
        }
        onFailed: message => screen.say(message)
        onSettled: screen.busy = false
    }

    Controls.ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        Controls.ScrollBar.horizontal.policy: Controls.ScrollBar.AlwaysOff

        Item {
            width: scroller.availableWidth
            implicitHeight: column.implicitHeight + 130 + 14

            ColumnLayout {
                id: column
                y: 14
                width: Math.min(parent.width - 36, 640)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14

                Text {
                    id: screenTitle
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Lang.t("Rewrite my prompt", "أعد كتابة طلبي")
                    font.pixelSize: 30
                    font.weight: Font.Black
                    color: Ink.ink
                    wrapMode: Text.Wrap
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: Lang.t("Paste any prompt, or a chat that went wrong. Get one that works first time.",
                                 "الصق أي طلب، أو محادثة لم تنجح. واحصل على طلب ينجح من أول مرة.")
                    font.pixelSize: 14
                    color: Ink.ink3
                    wrapMode: Text.Wrap
                }

                Card {
                    Layout.fillWidth: true
                    radius: 24
                    padding: 16
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignLeft
                            text: Lang.t("Yours", "طلبك")
                            font.pixelSize: 12
                            font.bold: true
                            color: Ink.ink3
                        }
                        EditBox {
                            id: field
                            objectName: "rewriteField"
                            Layout.fillWidth: true
                            maximumLines: 10
                            Layout.preferredHeight: Math.min(Math.max(contentHeight, 3 * lineHeight), maximumLinesHeight)
                            text: screen.text
                            placeholderText: Lang.t("Paste it here", "الصقه هنا")
                            font.pixelSize: 16
                            Accessible.name: placeholderText
                            onTextChanged: if (text !== screen.text) screen.text = text
                        }
                    }
                }

                Flickable {
                    objectName: "targetRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: -18
                    Layout.rightMargin: -18
                    Layout.preferredHeight: 36
                    contentWidth: targetRow.implicitWidth + 36
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Row {
                        id: targetRow
                        x: 18
                        spacing: 8
                        height: 36
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Lang.t("For", "لـ")
                            font.pixelSize: 12
                            font.bold: true
                            color: Ink.ink3
                        }
                        Repeater {
                            model: rewriter.targets
                            T.AbstractButton {
                                required property string modelData
                                objectName: "target-" + modelData
                                readonly property bool chosen: screen.target === modelData
                                implicitHeight: 36
                                implicitWidth: chipText.implicitWidth + 28
                                // Another target while a rewrite runs would mislabel its answer.
                                enabled: !screen.busy
                                opacity: enabled ? 1 : 0.6
                                text: modelData
                                Accessible.name: text
                                Accessible.checkable: true
                                Accessible.checked: chosen
                                background: Rectangle { radius: height / 2; color: parent.chosen ? Ink.indigo : Ink.card }
                                contentItem: Text {
                                    id: chipText
                                    textFormat: Text.PlainText
                                    text: parent.text
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    font.pixelSize: 13
                                    font.bold: true
                                    color: parent.chosen ? Ink.paper : Ink.ink
                                }
                                onClicked: screen.chooseTarget(modelData)
                            }
                        }
                    }
                }

                // The result.
                ColumnLayout {
                    objectName: "result"
                    Layout.fillWidth: true
                    spacing: 12
                    visible: screen.out !== undefined

                    Card {
                        Layout.fillWidth: true
                        radius: 24
                        padding: 16
                        ColumnLayout {
                            width: parent.width
                            spacing: 10
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "beforeScore"
                                    visible: screen.shown !== undefined && screen.shown.before !== undefined
                                    text: visible ? screen.shown.before : ""
                                    font.pixelSize: 15
                                    font.bold: true
                                    font.strikeout: true
                                    color: Ink.ink3
                                }
                                Symbol {
                                    objectName: "scoreArrow"
                                    name: Lang.arabic ? "arrow.left" : "arrow.right"
                                    size: 13
                                    bold: true
                                    color: Ink.ink3
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "afterScore"
                                    text: screen.shown !== undefined ? screen.shown.after : ""
                                    font.pixelSize: 34
                                    font.weight: Font.Black
                                    color: Ink.mint
                                }
                                Item { Layout.fillWidth: true }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "forTarget"
                                    text: Lang.t("for ", "لـ ") + screen.target
                                    font.pixelSize: 12
                                    font.bold: true
                                    color: Ink.ink3
                                }
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                Layout.preferredHeight: Math.max(180, Math.min(360, editor.contentHeight + 20))
                                radius: 16
                                color: Ink.paper
                                EditBox {
                                    id: editor
                                    objectName: "rewrittenEditor"
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    text: screen.edited
                                    font.family: "monospace"
                                    font.pixelSize: 13
                                    Accessible.name: Lang.t("Rewrite my prompt", "أعد كتابة طلبي")
                                    onTextChanged: if (text !== screen.edited) screen.edited = text
                                    // An editor of the whole prompt: Tab types a tab, Ctrl+Tab moves on.
                                    Keyboard.typesTabs: true
                                }
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 6
                                visible: screen.shown !== undefined && screen.shown.added.length > 0
                                Repeater {
                                    model: screen.shown !== undefined ? screen.shown.added : []
                                    Rectangle {
                                        required property string modelData
                                        implicitWidth: addedText.implicitWidth + 20
                                        implicitHeight: 26
                                        radius: height / 2
                                        color: Ink.mintSoft
                                        Text {
                                            id: addedText
                                            anchors.centerIn: parent
                                            text: "+ " + parent.modelData
                                            textFormat: Text.PlainText
                                            font.pixelSize: 12
                                            font.bold: true
                                            color: Ink.mint
                                        }
                                    }
                                }
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        T.AbstractButton {
                            objectName: "copyRewrite"
                            implicitWidth: 52
                            implicitHeight: 52
                            Accessible.name: Lang.t("Copy", "نسخ")
                            background: Rectangle { radius: width / 2; color: Ink.card }
                            contentItem: Item { Symbol { anchors.centerIn: parent; name: "doc.on.doc"; size: 16; bold: true; color: Ink.ink } }
                            onClicked: screen.copy()
                            Press {}
                        }
                        T.AbstractButton {
                            id: runWith
                            objectName: "runWith"
                            Layout.fillWidth: true
                            implicitHeight: 52
                            enabled: !running.busy
                            opacity: enabled ? 1 : 0.6
                            text: Lang.t("Run it with ", "شغّله بـ ") + screen.target
                            Accessible.name: text
                            background: Rectangle { radius: height / 2; color: Ink.indigo }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                text: runWith.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                fontSizeMode: Text.Fit
                                minimumPixelSize: 12
                                font.pixelSize: 15
                                font.weight: Font.Black
                                color: Ink.paper
                            }
                            onClicked: screen.runIt()
                            Press {}
                        }
                    }
                    T.AbstractButton {
                        objectName: "rewriteAnother"
                        implicitHeight: anotherText.implicitHeight + 8
                        implicitWidth: anotherText.implicitWidth
                        text: Lang.t("Rewrite another", "أعد كتابة طلب آخر")
                        Accessible.name: text
                        contentItem: Text { id: anotherText; textFormat: Text.PlainText; text: parent.text; font.pixelSize: 14; font.bold: true; color: Ink.indigo }
                        onClicked: screen.out = undefined
                    }
                }

                // The rewrite button.
                T.AbstractButton {
                    id: rewriteButton
                    objectName: "rewriteButton"
                    Layout.fillWidth: true
                    implicitHeight: 58
                    visible: screen.out === undefined
                    enabled: !screen.busy && !rewriting.busy && screen.text.trim() !== ""
                    opacity: enabled || screen.busy ? 1 : 0.5
                    text: screen.busy ? Lang.t("Rewriting…", "يعيد الكتابة…") : Lang.t("Rewrite it", "أعد كتابته")
                    Accessible.name: text
                    background: Rectangle { radius: height / 2; color: Ink.indigo }
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            Spinner { anchors.verticalCenter: parent.verticalCenter; visible: screen.busy; color: Ink.paper }
                            Symbol { anchors.verticalCenter: parent.verticalCenter; visible: !screen.busy; name: "wand.and.stars"; size: 16; bold: true; color: Ink.paper }
                            Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: rewriteButton.text; font.pixelSize: 16; font.weight: Font.Black; color: Ink.paper }
                        }
                    }
                    onClicked: screen.go()
                    Press {}
                }
            }
        }
    }
}
