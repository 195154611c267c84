import QtQuick
import Tamsor.Service
import Tamsor.Platform
import Tamsor.Result

// Takes a text to another assistant's web app ("claude" or "chatgpt"): all of it to the
// clipboard, as much as fits into the address that opens a new conversation there; says so
// when no browser on this computer took the address.
QtObject {
    id: root
    signal say(string text)

    property int _ticket: 0

    function send(target, text) {
        _ticket = Handoff.send(target === "claude" ? Handoff.Claude : Handoff.ChatGPT, text)
    }

    property Connections _opened: Connections {
        target: Share
        function onOpened(ticket, outcome) {
            if (ticket !== root._ticket)
                return
            root._ticket = 0
            if (outcome !== Share.Handed)
                root.say(ResultActions.notOpened("https://"))
        }
    }
}
