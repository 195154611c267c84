#pragma once
// Hands a message to the user's own mail app, to be finished and sent there: first through
// the desktop's e-mail portal (which also takes the attachment), else by running xdg-email
// with an argument list, else by opening a mailto: address (no attachment that way).
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>

class Mail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Whether a mail app can be reached here (the e-mail portal or xdg-email is present).
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    enum class Way { Portal, Program, Link, None };
    Q_ENUM(Way)

    struct Message
    {
        QString subject;
        // Plain text.
        QString body;
        // A local file to attach; empty for none. A file that cannot be read is left out.
        QUrl attachment;
    };

    // Hands the message over; which way reached a mail app, or None when none did.
    static QCoro::Task<Way> hand(Message message);
    [[nodiscard]] static bool available();

    // The arguments xdg-email is run with (never through a shell).
    [[nodiscard]] static QStringList programArguments(const Message &message);
    // The mailto: address for the message: subject and body encoded as query components.
    [[nodiscard]] static QUrl link(const Message &message);

    // QML: hands the message over and reports handed() or failed().
    Q_INVOKABLE void compose(const QString &subject, const QString &body, const QUrl &attachment = QUrl());

    static Mail *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void handed();
    void failed();

private:
    Mail() = default;
};
