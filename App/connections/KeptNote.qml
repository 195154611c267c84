import QtQuick
import Tamsor.Service
import Tamsor.Shell

// Says that no keyring keeps what is connected here: without a secret service the apps, their
// tokens and the sign-in live in memory until the app quits. Hidden while a keyring answers.
Row {
    id: root
    required property var hub
    // The short form, under a box where a token is pasted.
    property bool compact: false
    visible: root.hub.noKeyring
    width: parent ? parent.width : implicitWidth
    spacing: 6
    Symbol {
        name: "info.circle.fill"
        size: 13
        color: Ink.amber
    }
    Text {
        width: root.width - 24
        text: root.compact
              ? Lang.t("Kept until you quit: no keyring is available.",
                       "محفوظ حتى تُغلق التطبيق: لا تتوفر سلسلة مفاتيح.")
              : Lang.t("No keyring is available on this computer, so the apps you connect here and your sign-in are kept only until you quit Tamsor.",
                       "لا تتوفر سلسلة مفاتيح على هذا الحاسوب، لذا تبقى التطبيقات التي تربطها هنا وتسجيل دخولك محفوظة حتى تُغلق تامسور فقط.")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Ink.ink2
    }
}
