#pragma once
// The app's one copy of the service's studio catalogue for the current profile and language:
// the studios and their groups, the profiles, today's suggestions, the trending prompt cards,
// the size of the prompt library, and the order and rules that route typed text to a studio.
// It starts from the last answer kept for the language, so screens have studios before the
// network answers, and load() replaces everything with a fresh answer.
//
// The pictures and colours of studios and prompt cards are fixed tables that need no
// catalogue data: the static hue(), picture() and picture(cat, id).
#include "Lib46Card.h"
#include "StudioInfo.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class Catalogue : public QObject
{
    Q_OBJECT
    // Every studio of the profile, in the service's order.
    Q_PROPERTY(QList<StudioInfo> studios READ studios NOTIFY studiosChanged)
    // Groups for the filter chips, names in the interface language.
    Q_PROPERTY(QList<StudioGroup> groups READ groups NOTIFY groupsChanged)
    // Profiles offered in the profile menu.
    Q_PROPERTY(QList<StudioProfile> profiles READ profiles NOTIFY profilesChanged)
    // Name of the current profile (empty before the first answer).
    Q_PROPERTY(QString profileName READ profileName NOTIFY profileNameChanged)
    // Symbol name of the current profile's icon.
    Q_PROPERTY(QString profileIcon READ profileIcon NOTIFY profileIconChanged)
    // The profile's suggestions for today.
    Q_PROPERTY(QList<TodayCard> today READ today NOTIFY todayChanged)
    // Trending prompt cards of the library, shown on the home screen.
    Q_PROPERTY(QList<Lib46Card> trending READ trending NOTIFY trendingChanged)
    // How many prompts the library holds; the library screen starts its count from it.
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)

public:
    // The one instance the app uses, made on first use. Tests may make their own.
    static Catalogue &shared();
    static Catalogue *create(QQmlEngine *, QJSEngine *);

    // Starts from the initial values, then applies the answer kept for the language in force.
    explicit Catalogue(QObject *parent = nullptr);

    [[nodiscard]] const QList<StudioInfo> &studios() const { return m_studios; }
    [[nodiscard]] const QList<StudioGroup> &groups() const { return m_groups; }
    [[nodiscard]] const QList<StudioProfile> &profiles() const { return m_profiles; }
    [[nodiscard]] QString profileName() const { return m_profileName; }
    [[nodiscard]] QString profileIcon() const { return m_profileIcon; }
    [[nodiscard]] const QList<TodayCard> &today() const { return m_today; }
    [[nodiscard]] const QList<Lib46Card> &trending() const { return m_trending; }
    [[nodiscard]] qint64 total() const { return m_total; }
    // A load() of this run has brought the service's answer (the kept copy alone does not count).
    [[nodiscard]] bool loaded() const { return m_loaded; }

    // For the request router only: studio keys in the order their rules are tried, and one
    // compiled rule per studio whose pattern was usable.
    [[nodiscard]] const QStringList &order() const { return m_order; }
    [[nodiscard]] const QHash<QString, QRegularExpression> &rules() const { return m_rules; }

    // The router's walk over order and rules for the typed text: the first key whose rule
    // finds a match anywhere in the trimmed text decides. Its studio, or nothing when that key
    // has no studio record (the walk does not go on) or no rule matched. A rule that gives up
    // (the engine's match limit) counts as no match.
    [[nodiscard]] std::optional<StudioInfo> studioFor(const QString &typed) const;
    // The walk itself: the first key of order whose rule matches the trimmed text.
    [[nodiscard]] static std::optional<QString> firstMatch(const QStringList &order,
                                                           const QHash<QString, QRegularExpression> &rules,
                                                           const QString &typed);

    // The first studio with exactly this key.
    [[nodiscard]] std::optional<StudioInfo> info(const QString &key) const;
    // The same for QML: the studio, or undefined.
    Q_INVOKABLE QVariant studio(const QString &key) const;

    // Fetches the catalogue for the stored profile and the language in force, applies it and
    // keeps it for that language. Never throws; a failure changes nothing.
    QCoro::Task<> load();
    // Stores the profile key, then loads. The key stays even when the load fails.
    QCoro::Task<> switchTo(QString profile);
    // Starting points for QML, which cannot await.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void switchProfile(const QString &profile);

    // The colour of a studio group (exact, case-sensitive key).
    Q_INVOKABLE static QColor hue(const QString &group);
    // A picture key for a text by its keywords.
    Q_INVOKABLE static QString picture(const QString &text);
    // A picture key for a prompt card's category and id; the same pair always gives the same key.
    Q_INVOKABLE static QString picture(const QString &cat, const QString &id);
    // Where the picture "img-<key>" lives among the app's resources.
    Q_INVOKABLE static QUrl pictureUrl(const QString &key);
    // Every picture key the functions above can give.
    [[nodiscard]] static QStringList pictureKeys();
    // The 16-bit hash of an identifier over its Unicode scalars.
    [[nodiscard]] static quint16 hash16(const QString &id);

    // Compiles the service's pattern the way rules are kept; invalid when it does not compile.
    [[nodiscard]] static QRegularExpression compileRule(const QString &pattern);

    // Where answers come from. The app asks the service; a test may put its own source in.
    using Source = std::function<QCoro::Task<QJsonObject>(QString profile, QString lang)>;
    void setSourceForTesting(Source source) { m_source = std::move(source); }

Q_SIGNALS:
    void studiosChanged();
    void groupsChanged();
    void profilesChanged();
    void profileNameChanged();
    void profileIconChanged();
    void todayChanged();
    void trendingChanged();
    void totalChanged();

private:
    void take(const QJsonObject &answer);
    QCoro::Task<QJsonObject> fetch(QString profile, QString lang);

    QList<StudioInfo> m_studios;
    QList<StudioGroup> m_groups;
    QList<StudioProfile> m_profiles;
    QString m_profileName;
    QString m_profileIcon = QStringLiteral("person.fill");
    QList<TodayCard> m_today;
    QList<Lib46Card> m_trending;
    qint64 m_total = 46149;
    QStringList m_order;
    QHash<QString, QRegularExpression> m_rules;
    Source m_source;
    bool m_loaded = false;
};

// QML's Catalogue is the app's one instance. Qt 6.4 builds a singleton with a public default
// constructor by itself and only falls back to create(), so the factory sits on this stand-in.
struct CatalogueSingleton
{
    Q_GADGET
    QML_FOREIGN(Catalogue)
    QML_NAMED_ELEMENT(Catalogue)
    QML_SINGLETON
public:
    static Catalogue *create(QQmlEngine *engine, QJSEngine *js) { return Catalogue::create(engine, js); }
};
