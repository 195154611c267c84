import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T

// What the plain-text check must and must not flag. Each line marked "flag" is a fault.
Column {
    Text { text: someName }                                     // flag
    Text { textFormat: Text.PlainText; text: someName }
    Controls.Label {                                            // flag
        text: "{ not a brace }"
    }
    Label {
        // textFormat: Text.PlainText  (a comment does not count)
        text: someName
        textFormat: Text.PlainText
    }
    Controls.MenuItem { text: modelData }                       // flag
    Controls.MenuItem { text: Lang.t("Copy", "نسخ") + "…" }
    Controls.Button {
        text: someName
        contentItem: Text { textFormat: Text.PlainText; text: parent.text }
    }
    T.Button { text: someName }
    Item { Controls.ToolTip.text: someName }                    // flag
    Rectangle {
        Text {                                                  // flag
            text: "a"
            Rectangle { property int textFormat: 1 }
        }
    }
    component Button: T.AbstractButton { property string label }
    Button { text: someName }
}
