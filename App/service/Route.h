#pragma once
// The service's choice of model for a request. Read from the route dictionary, where every
// key has a default, so a route is never refused: the "route" event, routes the screens build
// themselves and jobs rebuilt from Mine all read it the same way.
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>

struct Route
{
    Q_GADGET
    QML_VALUE_TYPE(route)
    // The kind of result asked for ("general", "image", "video", ...).
    Q_PROPERTY(QString kind MEMBER kind)
    // The model's id at the service.
    Q_PROPERTY(QString model MEMBER model)
    // The model's name as shown to the user.
    Q_PROPERTY(QString name MEMBER name)
    // The provider's id ("anthropic", "openai", "google", ...).
    Q_PROPERTY(QString provider MEMBER provider)
    // Why this model was chosen, for the user.
    Q_PROPERTY(QString why MEMBER why)
    // Points the request costs on this route.
    Q_PROPERTY(int points MEMBER points)
    // Whether the web is searched.
    Q_PROPERTY(bool web MEMBER web)

public:
    QString kind = QStringLiteral("general");
    QString model;
    QString name = QStringLiteral("Tamsor AI");
    QString provider = QStringLiteral("anthropic");
    QString why;
    int points = 0;
    bool web = false;

    // Each key with a type test; a missing or mistyped key takes its default, other keys are
    // ignored. Numbers are cut toward zero.
    [[nodiscard]] static Route from(const QJsonObject &dictionary);
    // The route dictionary again, every key written.
    [[nodiscard]] QJsonObject dictionary() const;

    friend bool operator==(const Route &, const Route &) = default;
};
Q_DECLARE_METATYPE(Route)
