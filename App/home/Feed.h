#pragma once
// The home feed of the Create tab: the greeting, "Ready for you", the studios with their group
// chips, "Keep going", "Trending for you" and the library card. Its sections show the
// catalogue's own lists; the home request ("home" action) only fills the home screen's
// trending, categories and total, once per home screen while it brings trending cards.
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <optional>

#include "Home.h"
#include "StudioInfo.h"

// A prompt card of the home answer.
struct LibCard
{
    qint64 id = 0;
    QString title;
    QString summary;
    QString cat;
    QString kind = QStringLiteral("writing");
    QString picture = QStringLiteral("sunset");
    std::optional<QString> why;
    std::optional<qint64> score;

    LibCard() = default;
    // Never fails; with arabic the "titleAr" text, when there is one, is the title.
    LibCard(const QJsonObject &o, bool arabic);
    // The card as the home screen holds it (undefined optional fields left out).
    [[nodiscard]] QVariantMap toMap() const;

    friend bool operator==(const LibCard &, const LibCard &) = default;
};

namespace Feed {

// One category of the home answer.
struct Category
{
    QString name;
    qint64 count = 0;
    QString picture = QStringLiteral("sunset");
    [[nodiscard]] QVariantMap toMap() const;
    friend bool operator==(const Category &, const Category &) = default;
};

// The home answer as the home screen keeps it. A list that holds anything but objects is empty
// as a whole; numbers are cut toward zero and true and false count as 1 and 0.
struct Answer
{
    QList<LibCard> trending;
    QList<Category> cats;
    qint64 total = 0;
    [[nodiscard]] static Answer read(const QJsonObject &answer, bool arabic);
};

// "Good morning" (0-11), "Good afternoon" (12-17) or "Good evening" (18-23), then ", " ("، " in
// Arabic) and the first word of the name when a name is stored.
[[nodiscard]] QString hello(int hour, bool arabic, const std::optional<QString> &name);
// The library card's first line: the total grouped the device's way, then " prompts that work".
[[nodiscard]] QString libraryLine(qint64 total, bool arabic, const QLocale &device = QLocale::system());
// The studios of the grid: with all off, the first 8; with all on, those of the group (every
// studio when the group is empty), in catalogue order.
[[nodiscard]] QList<StudioInfo> shownStudios(const QList<StudioInfo> &studios, bool all, const QString &group);

} // namespace Feed

// The feed's view model for CreateTab.qml: what the sections show, worked out from the home
// screen, the catalogue and the store, and what their taps lead to.
class HomeFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The home screen whose feed this is.
    Q_PROPERTY(Home *home READ home WRITE setHome NOTIFY homeChanged)
    // The studios of the grid (studioInfo records).
    Q_PROPERTY(QList<StudioInfo> studios READ studios NOTIFY studiosChanged)
    // The library card's first line.
    Q_PROPERTY(QString libraryLine READ libraryLine NOTIFY libraryLineChanged)

public:
    explicit HomeFeed(QObject *parent = nullptr);

    [[nodiscard]] Home *home() const { return m_home; }
    void setHome(Home *home);
    [[nodiscard]] QList<StudioInfo> studios() const;
    [[nodiscard]] QString libraryLine() const;

    // The greeting for the time it is asked at.
    Q_INVOKABLE QString hello() const;
    // A "Ready for you" card's colour, icon and second line: its studio's, or indigo,
    // "sparkles" and nothing when the catalogue has no such studio.
    Q_INVOKABLE QVariantMap todayLook(const QString &studioKey) const;

    // The taps.
    Q_INVOKABLE void openToday(const QString &studioKey, const QString &words);
    Q_INVOKABLE void openStudio(const QString &key);
    Q_INVOKABLE void toggleAllStudios();
    Q_INVOKABLE void chooseGroup(const QString &key);
    Q_INVOKABLE void openTrending(const QVariant &card);
    Q_INVOKABLE void openCreation(const QVariant &creation);
    Q_INVOKABLE void showLibrary();
    Q_INVOKABLE void showMine();

Q_SIGNALS:
    void homeChanged();
    void studiosChanged();
    void libraryLineChanged();

private:
    QPointer<Home> m_home;
};
