#pragma once
// The small records of the studio catalogue, built from the service's JSON with a default for
// every missing or mistyped field. Plain values: equal when every field is equal.
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// One studio: a ready-made request type the home screen opens as a guided studio, a page or a
// direct job. Names arrive in the language that was asked for; there are no Arabic twins.
struct StudioInfo
{
    Q_GADGET
    QML_VALUE_TYPE(studioInfo)
    // Identity of the studio, also what the matching order lists.
    Q_PROPERTY(QString key MEMBER key)
    // Group key; picks the studio's colour.
    Q_PROPERTY(QString group MEMBER group)
    // Symbol name of the studio's icon.
    Q_PROPERTY(QString icon MEMBER icon)
    // Name shown under the tile.
    Q_PROPERTY(QString name MEMBER name)
    // Output kind ("web", "image", "marketing", "quick"); undefined for a page studio.
    Q_PROPERTY(QVariant media READ mediaValue)
    // What the studio needs from the user ("photo"); undefined when nothing.
    Q_PROPERTY(QVariant needs READ needsValue)
    // Input tiles the make screen offers.
    Q_PROPERTY(QStringList inputs MEMBER inputs)

public:
    QString key;
    QString group = QStringLiteral("make");
    QString icon = QStringLiteral("sparkles");
    QString name;
    std::optional<QString> media;
    std::optional<QString> needs;
    QString match; // the service's matching pattern; compiled by the catalogue
    QStringList inputs;

    StudioInfo() = default;
    explicit StudioInfo(const QJsonObject &o);

    [[nodiscard]] QVariant mediaValue() const { return media ? QVariant(*media) : QVariant(); }
    [[nodiscard]] QVariant needsValue() const { return needs ? QVariant(*needs) : QVariant(); }

    friend bool operator==(const StudioInfo &, const StudioInfo &) = default;
};
size_t qHash(const StudioInfo &s, size_t seed = 0) noexcept;

// One suggestion of the profile for today: a title and the words that open a studio.
struct TodayCard
{
    Q_GADGET
    QML_VALUE_TYPE(todayCard)
    // Text of the suggestion button.
    Q_PROPERTY(QString title MEMBER title)
    // Key of the studio it opens.
    Q_PROPERTY(QString studio MEMBER studio)
    // Words handed to that studio.
    Q_PROPERTY(QString text MEMBER text)

public:
    QString title;
    QString studio = QStringLiteral("ask");
    QString text;

    TodayCard() = default;
    explicit TodayCard(const QJsonObject &o);

    friend bool operator==(const TodayCard &, const TodayCard &) = default;
};
size_t qHash(const TodayCard &c, size_t seed = 0) noexcept;

// A group a studio can be filed under, its name already in the interface language.
struct StudioGroup
{
    Q_GADGET
    QML_VALUE_TYPE(studioGroup)
    // Group key, as studios name it.
    Q_PROPERTY(QString key MEMBER key)
    // Name on the filter chip.
    Q_PROPERTY(QString name MEMBER name)

public:
    QString key;
    QString name;

    StudioGroup() = default;
    // Reads "key" and the name in the language in force ("ar", else "en").
    explicit StudioGroup(const QJsonObject &o);

    friend bool operator==(const StudioGroup &, const StudioGroup &) = default;
};

// A profile the user can switch the catalogue to.
struct StudioProfile
{
    Q_GADGET
    QML_VALUE_TYPE(studioProfile)
    // Profile key, stored under the "profile" setting when chosen.
    Q_PROPERTY(QString key MEMBER key)
    // Name in the profile menu.
    Q_PROPERTY(QString name MEMBER name)
    // Symbol name of its icon.
    Q_PROPERTY(QString icon MEMBER icon)

public:
    QString key;
    QString name;
    QString icon = QStringLiteral("person.fill");

    StudioProfile() = default;
    explicit StudioProfile(const QJsonObject &o);

    friend bool operator==(const StudioProfile &, const StudioProfile &) = default;
};
