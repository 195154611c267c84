#pragma once
// The rules behind the result screen's actions: which buttons the dock shows after a failure,
// the "Not right?" sheet's ready reasons and placeholder, what a follow-up sends, and what
// goes to another assistant. The views bind to these and keep no rules of their own.
#include "Job.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class ResultActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The dock's two buttons after a failure.
    enum First { ChangeWords, BestAI, RetryIcon };
    Q_ENUM(First)
    enum Second { PictureNow, TryAgain };
    Q_ENUM(Second)

    // A video that was not made ("limit" or "gone", exactly) is offered as a picture instead.
    [[nodiscard]] static bool pictureFallback(const QString &made, const std::optional<QString> &errorCode);
    [[nodiscard]] static First firstButton(const Job &job, const QString &made);
    [[nodiscard]] static Second secondButton(const Job &job, const QString &made);

    // The sheet's four ready reasons and its placeholder, by the kind of output, in the
    // language in force.
    [[nodiscard]] static QStringList reasonsFor(const QString &made);
    [[nodiscard]] static QString hintFor(const QString &made);
    // What "Fix and run again" sends for what was typed.
    [[nodiscard]] static QString reasonToSend(const QString &reason);

    // The follow-up to send: blanks and line breaks trimmed from both ends ("" sends nothing).
    [[nodiscard]] static QString followToSend(const QString &typed);
    // Whether the send button looks ready: only spaces and tabs are trimmed for it.
    [[nodiscard]] static bool followLooksReady(const QString &typed);

    // Whether the save row offers "Save" and "Copy": a picture (not a video or a song) in a
    // local file that the picture cache can show.
    [[nodiscard]] static bool pictureActions(const QString &kind, const QUrl &url);

    // What goes to another assistant: the job's prompt when it has one, else its brief.
    [[nodiscard]] static QString handoffText(const Job &job);

    // What the user is told after saving a copy (a Share::Saved): "Saved", or why not.
    [[nodiscard]] static QString savedSentence(int saved);
    // What the user is told when nothing on this computer opened url: no browser for a web
    // address, no app for the kind of file ("PDF files") otherwise.
    [[nodiscard]] static QString notOpenedSentence(const QUrl &url);

    // QML forms (a missing job gives the neutral answer).
    Q_INVOKABLE ResultActions::First first(Job *job, const QString &made) const;
    Q_INVOKABLE ResultActions::Second second(Job *job, const QString &made) const;
    Q_INVOKABLE QStringList reasons(const QString &made) const { return reasonsFor(made); }
    Q_INVOKABLE QString hint(const QString &made) const { return hintFor(made); }
    Q_INVOKABLE QString reasonText(const QString &reason) const { return reasonToSend(reason); }
    Q_INVOKABLE QString followText(const QString &typed) const { return followToSend(typed); }
    Q_INVOKABLE bool followReady(const QString &typed) const { return followLooksReady(typed); }
    Q_INVOKABLE bool picture(const QString &kind, const QUrl &url) const { return pictureActions(kind, url); }
    Q_INVOKABLE QString handoff(Job *job) const { return job ? handoffText(*job) : QString(); }
    Q_INVOKABLE QString saved(int outcome) const { return savedSentence(outcome); }
    Q_INVOKABLE QString notOpened(const QUrl &url) const { return notOpenedSentence(url); }

    static ResultActions *create(QQmlEngine *, QJSEngine *);

private:
    ResultActions() = default;
};
