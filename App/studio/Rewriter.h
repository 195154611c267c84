#pragma once
// The prompt rewriter's service side: the six target AIs (display name, model id, kind), the
// "rewrite" request, and the answer read with its defaults. After a rewrite the points are
// refreshed before the request counts as over. Main thread only.
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Rewriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The targets' display names, in order.
    Q_PROPERTY(QStringList targets READ targetNames CONSTANT)

public:
    struct Target
    {
        QString name;
        QString model;
        std::optional<QString> kind;
    };
    // What the screen shows of an answer.
    struct Answer
    {
        QString prompt;
        std::optional<int> before;
        int after = 0;
        QStringList added;
        std::optional<QString> kind;
    };

    explicit Rewriter(QObject *parent = nullptr);

    [[nodiscard]] static const QList<Target> &table();
    [[nodiscard]] static QStringList targetNames();
    // The kind of the target with that exact name; none without a row or a kind.
    [[nodiscard]] static std::optional<QString> kindOf(const QString &name);
    // The model id of the target with that exact name.
    [[nodiscard]] static std::optional<QString> model(const QString &name);
    // The answer with its defaults; text is the user's prompt, the prompt when none came back.
    [[nodiscard]] static Answer read(const QJsonObject &answer, const QString &text);

    Q_INVOKABLE QVariant kindFor(const QString &name) const;
    Q_INVOKABLE QVariant modelFor(const QString &name) const;
    // The answer as the screen reads it: prompt, before (or undefined), after, added, kind (or undefined).
    Q_INVOKABLE QVariantMap readAnswer(const QVariantMap &answer, const QString &text) const;
    // What "Run it with" hands over: the target's kind, else the answer's; the target's model.
    Q_INVOKABLE QVariantMap runFor(const QString &target, const QVariantMap &answer) const;

    // Sends the rewrite; answered, then (after the points are refreshed) settled; or failed,
    // then settled.
    Q_INVOKABLE void go(const QString &text, const QString &target, const QString &lang);

Q_SIGNALS:
    void answered(const QVariantMap &answer);
    void failed(const QString &message);
    void settled();
};
