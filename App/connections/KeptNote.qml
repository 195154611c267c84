import QtQuick
import Tamsor.Service
import Tamsor.Shell

// Says how long what is connected here is kept when it is not for good: with only the session
// keyring taking it (the login keyring refused or is locked) the apps, their tokens and the
// sign-in last until the user logs out of the computer; with no keyring taking it, until the
// app quits. Hidden while the login keyring keeps them.
Row {
    id: root
    required property var hub
    // The short form, under a box where a token is pasted.
    property bool compact: false
    readonly property bool untilLogout: root.hub.keptUntil === "logout"
    visible: root.hub.keptUntil !== ""
    width: parent ? parent.width : implicitWidth
    spacing: 6
    Symbol {
        name: "info.circle.fill"
        size: 13
        color: Ink.amber
    }
    Text {
        width: root.width - 24
        text: root.untilLogout
              ? (root.compact
                 ? Lang.t("Kept until you log out: the login keyring didn't take it.",
                          "محفوظ حتى تسجّل الخروج: لم تقبله سلسلة مفاتيح الدخول.")
                 : Lang.t("The login keyring didn't take them, so the apps you connect here and your sign-in are kept only until you log out of this computer.",
                          "لم تقبلها سلسلة مفاتيح الدخول، لذا تبقى التطبيقات التي تربطها هنا وتسجيل دخولك محفوظة حتى تسجّل الخروج من هذا الحاسوب فقط."))
              : (root.compact
                 ? Lang.t("Kept until you quit: no keyring is available.",
                          "محفوظ حتى تُغلق التطبيق: لا تتوفر سلسلة مفاتيح.")
                 : Lang.t("No keyring is available on this computer, so the apps you connect here and your sign-in are kept only until you quit Tamsor.",
                          "لا تتوفر سلسلة مفاتيح على هذا الحاسوب، لذا تبقى التطبيقات التي تربطها هنا وتسجيل دخولك محفوظة حتى تُغلق تامسور فقط."))
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Ink.ink2
    }
}
