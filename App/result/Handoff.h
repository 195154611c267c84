#pragma once
// Taking a prompt to another assistant's web app: the whole text goes to the clipboard, and
// as much of it as fits into the address that opens a new conversation there. The web apps'
// origins are settings ("handoff.claude", "handoff.chatgpt").
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

class Handoff : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Target { Claude, ChatGPT };
    Q_ENUM(Target)

    // At most this many user-perceived characters travel in the address.
    static constexpr qsizetype limit = 1800;

    // The address that opens a new conversation with text; empty when none can be made (an
    // origin setting that is not a web address).
    [[nodiscard]] static QUrl address(Target target, const QString &text);
    // Copies text whole, then opens the address in the user's browser: the ticket of Share's
    // opener (Share.opened tells whether a browser took it), or 0 when no address could be made
    // (the clipboard holds the text whatever happens).
    static int open(Target target, const QString &text);

    Q_INVOKABLE int send(Handoff::Target target, const QString &text) const { return open(target, text); }

    static Handoff *create(QQmlEngine *, QJSEngine *);

private:
    Handoff() = default;
};
