/*
 * Turns the service's home answer into the trending cards, categories and total that Home holds,
 * and gives the view its greeting, library line and studio list. Home::loadHome waits for the
 * catalogue, then asks for the feed unless trending cards are already there. HomeFeed keeps no
 * copies: its getters read Home, the shared catalogue, the store and the clock when called, and
 * its signals tell the view to ask again. Its presses are handed to Home and do nothing while none
 * is set.
 */
#include "Feed.h"

#include "API.h"
#include "Catalogue.h"
#include "Json.h"
#include "Lang.h"
#include "Store.h"

#include <QJSValue>
#include <QJsonArray>
#include <QTime>
#include <limits>

namespace {

// A JSON number cut toward zero; true and false are 1 and 0; anything else is absent.
std::optional<qint64> wholeNumber(const QJsonObject &o, QLatin1StringView key)
{
    // A missing key reads as undefined, which is neither bool nor double, so it ends up absent
    // just like a string such as "12".
    const auto v = o.value(key);
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (v.isDouble())
        return Json::truncate(v.toDouble());
    return std::nullopt;
}

// The objects of an array, or nothing at all when the array holds anything else.
QList<QJsonObject> objectsOnly(const QJsonObject &o, QLatin1StringView key)
{
    return Json::allObjects(o, key).value_or(QList<QJsonObject>());
}

} // namespace

// Kind and picture fall back to fixed names, while why and score stay empty when missing, so that
// toMap can leave them out.
LibCard::LibCard(const QJsonObject &o, bool arabic)
    // A card's numbers are JSON numbers only (true and false count as absent here).
    : id(Json::integer(o, QLatin1StringView("id")))
    , title(Json::str(o, QLatin1StringView("title")))
    , summary(Json::str(o, QLatin1StringView("summary")))
    , cat(Json::str(o, QLatin1StringView("cat")))
    , kind(Json::str(o, QLatin1StringView("kind"), QStringLiteral("writing")))
    , picture(Json::str(o, QLatin1StringView("picture"), QStringLiteral("sunset")))
    , why(Json::optStr(o, QLatin1StringView("why")))
    , score(Json::optInteger(o, QLatin1StringView("score")))
{
    // Without a titleAr the card keeps its ordinary title in Arabic too.
    if (arabic)
        if (const auto ar = Json::optStr(o, QLatin1StringView("titleAr")))
            title = *ar;
}

QVariantMap LibCard::toMap() const
{
    QVariantMap map{{QStringLiteral("id"), id},
                    {QStringLiteral("title"), title},
                    {QStringLiteral("summary"), summary},
                    {QStringLiteral("cat"), cat},
                    {QStringLiteral("kind"), kind},
                    {QStringLiteral("picture"), picture}};
    // An absent why or score gets no key at all, so a reader can tell a missing score from a score
    // of 0.
    if (why)
        map.insert(QStringLiteral("why"), *why);
    if (score)
        map.insert(QStringLiteral("score"), *score);
    return map;
}

namespace Feed {

QVariantMap Category::toMap() const
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("count"), count}, {QStringLiteral("picture"), picture}};
}

// The two lists are read independently: one stray null among the trending cards empties that list,
// but the categories and the total still come through.
Answer Answer::read(const QJsonObject &answer, bool arabic)
{
    Answer a;
    for (const auto &o : objectsOnly(answer, QLatin1StringView("trending")))
        a.trending << LibCard(o, arabic);
    for (const auto &o : objectsOnly(answer, QLatin1StringView("categories"))) {
        Category c;
        c.name = Json::str(o, QLatin1StringView("name"));
        // Unlike a card's numbers, this accepts true as 1; a missing count becomes 0.
        c.count = wholeNumber(o, QLatin1StringView("count")).value_or(0);
        c.picture = Json::str(o, QLatin1StringView("picture"), QStringLiteral("sunset"));
        a.cats << c;
    }
    a.total = wholeNumber(answer, QLatin1StringView("total")).value_or(0);
    return a;
}

QString hello(int hour, bool arabic, const std::optional<QString> &name)
{
    // Hours 0 to 11 are morning, 12 to 17 afternoon and the rest evening. Arabic uses one greeting
    // for the last two.
    QString greeting;
    if (hour < 12)
        greeting = arabic ? QStringLiteral("صباح الخير") : QStringLiteral("Good morning");
    else if (hour < 18)
        greeting = arabic ? QStringLiteral("مساء الخير") : QStringLiteral("Good afternoon");
    else
        greeting = arabic ? QStringLiteral("مساء الخير") : QStringLiteral("Good evening");
    if (!name)
        return greeting;
    // Only the first word of the name is used. Skipping empty parts keeps a leading space from
    // being taken as that word.
    const auto words = name->split(u' ', Qt::SkipEmptyParts);
    // Arabic writes its own comma (U+060C), not the Latin one.
    return greeting + (arabic ? QStringLiteral("، ") : QStringLiteral(", ")) + (words.isEmpty() ? QString() : words.first());
}

QString libraryLine(qint64 total, bool arabic, const QLocale &device)
{
    // The digits and grouping follow the device's locale while the words follow the app's
    // language: 12500 on a US English device reads "12,500 prompts that work".
    return device.toString(total) + (arabic ? QStringLiteral(" طلبًا ينجح") : QStringLiteral(" prompts that work"));
}

QList<StudioInfo> shownStudios(const QList<StudioInfo> &studios, bool all, const QString &group)
{
    // The folded list ignores the group and shows the first eight; mid copes with a shorter list.
    if (!all)
        return studios.mid(0, 8);
    if (group.isEmpty())
        return studios;
    QList<StudioInfo> shown;
    for (const auto &studio : studios)
        if (studio.group == group)
            shown << studio;
    return shown;
}

} // namespace Feed

// --- Loading the feed ---

QCoro::Task<> Home::loadHome()
{
    QPointer<Home> self(this);
    // The catalogue is awaited on every call, even when the feed is already there. The trending
    // test comes after it, so it sees cards that arrived during the wait.
    co_await m_catalogue->load();
    if (!self || !m_trending.isEmpty())
        co_return;
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(QStringLiteral("api/ai?action=home"), QStringLiteral("GET"));
    } catch (...) {
        // The feed stays as it is; the next home screen asks again.
        co_return;
    }
    if (!self)
        co_return;
    // Titles are settled here in the current language and stored as plain text, so a later change
    // of language does not alter cards already read.
    const auto read = Feed::Answer::read(answer, Lang::arabic());
    QVariantList trending;
    for (const auto &card : read.trending)
        trending << card.toMap();
    QVariantList cats;
    for (const auto &cat : read.cats)
        cats << cat.toMap();
    setTrending(trending);
    setCats(cats);
    // Clamped before the cast to int: a total of 3,000,000,000 is held as 2,147,483,647 and
    // doesn't turn negative.
    setTotal(int(std::clamp<qint64>(read.total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

// --- The view model ---

HomeFeed::HomeFeed(QObject *parent)
    : QObject(parent)
{
    // These connections are to the shared catalogue and last as long as this object; setHome swaps
    // only those to Home.
    connect(&Catalogue::shared(), &Catalogue::studiosChanged, this, &HomeFeed::studiosChanged);
    connect(&Catalogue::shared(), &Catalogue::totalChanged, this, &HomeFeed::libraryLineChanged);
}

void HomeFeed::setHome(Home *home)
{
    if (m_home == home)
        return;
    if (m_home)
        disconnect(m_home, nullptr, this, nullptr);
    m_home = home;
    if (m_home) {
        connect(m_home, &Home::allStudiosChanged, this, &HomeFeed::studiosChanged);
        connect(m_home, &Home::groupChanged, this, &HomeFeed::studiosChanged);
    }
    Q_EMIT homeChanged();
    // The list depends on Home's own catalogue, fold state and group, so another Home, or none,
    // means another list.
    Q_EMIT studiosChanged();
}

QList<StudioInfo> HomeFeed::studios() const
{
    if (!m_home)
        return {};
    return Feed::shownStudios(m_home->catalogue()->studios(), m_home->allStudios(), m_home->group());
}

QString HomeFeed::libraryLine() const
{
    return Feed::libraryLine(Catalogue::shared().total(), Lang::arabic());
}

QString HomeFeed::hello() const
{
    return Feed::hello(QTime::currentTime().hour(), Lang::arabic(), Store::shared().name());
}

QVariantMap HomeFeed::todayLook(const QString &studioKey) const
{
    const auto studio = Catalogue::shared().info(studioKey);
    // An unknown key still gives an icon and an empty name to draw, but no color; found tells the
    // two cases apart.
    if (!studio)
        return {{QStringLiteral("found"), false}, {QStringLiteral("icon"), QStringLiteral("sparkles")},
                {QStringLiteral("second"), QString()}};
    return {{QStringLiteral("found"), true},
            {QStringLiteral("color"), Catalogue::hue(studio->group)},
            {QStringLiteral("icon"), studio->icon},
            {QStringLiteral("second"), studio->name}};
}

// With a key the catalogue doesn't know, openStudioKey sends the words as an ordinary question.
void HomeFeed::openToday(const QString &studioKey, const QString &words)
{
    if (m_home)
        m_home->openStudioKey(studioKey, words);
}

void HomeFeed::openStudio(const QString &key)
{
    if (m_home)
        m_home->openStudioKey(key, QString());
}

void HomeFeed::toggleAllStudios()
{
    if (!m_home)
        return;
    // The group is cleared in both directions, so unfolding starts with all studios and not with
    // an earlier filter.
    m_home->setAllStudios(!m_home->allStudios());
    m_home->setGroup(QString());
}

void HomeFeed::chooseGroup(const QString &key)
{
    // The choice shows only while the list is unfolded, as shownStudios ignores the group
    // otherwise.
    if (m_home)
        m_home->setGroup(key);
}

void HomeFeed::openTrending(const QVariant &card)
{
    // The card becomes a studio with its title, picture and library id.
    if (m_home)
        m_home->libraryUse(card);
}

void HomeFeed::openCreation(const QVariant &creation)
{
    if (m_home)
        m_home->mineOpen(creation);
}

void HomeFeed::showLibrary()
{
    if (m_home)
        m_home->setTab(Home::Tab::Library);
}

void HomeFeed::showMine()
{
    if (m_home)
        m_home->setTab(Home::Tab::Mine);
}
