#pragma once
// The studio screen's "more options" request for one question: asks the service for further
// suggested answers and hands back those not already shown. One request per call; the screen
// allows one at a time. Failures are silent (failed). Main thread only.
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

class MoreOptions : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MoreOptions(QObject *parent = nullptr);

    // Asks for more options for the question whose key is given; shown: every option the
    // card shows now; brief: the studio's words, else its title.
    Q_INVOKABLE void ask(const QString &key, const QString &question, const QStringList &shown, const QString &brief);

    // The answer's options, in its order, less those already shown; repeats inside the
    // answer stay.
    [[nodiscard]] static QStringList fresh(const QStringList &answered, const QStringList &shown);

Q_SIGNALS:
    // The new options for the question (possibly none).
    void done(const QString &key, const QStringList &options);
    // The request failed; nothing is added.
    void failed(const QString &key);
};
