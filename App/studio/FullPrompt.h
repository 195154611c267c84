#pragma once
// The studio screen's full-prompt request ("write"): the service writes the prompt for the
// studio's brief and the answer becomes the draft the draft card shows. One request per call;
// the screen allows one at a time. Main thread only.
#include "Route.h"

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <optional>

class FullPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FullPrompt(QObject *parent = nullptr);

    // Asks for the full prompt; route is the studio's (a route value or undefined).
    Q_INVOKABLE void write(const QString &brief, const QString &kind, const QString &lang, const QVariant &route);

    // The draft made from a write answer: id, brief, prompt (the brief when the answer has
    // none), score (a whole number or undefined), before (undefined), added, kind, route
    // (or undefined) and target (undefined).
    [[nodiscard]] static QVariantMap draftFrom(const QJsonObject &answer, const QString &brief, const QString &kind,
                                               const QVariant &route);

Q_SIGNALS:
    void written(const QVariantMap &draft);
    // The request failed; the message is for the user.
    void failed(const QString &message);
};
