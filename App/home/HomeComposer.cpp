/*
 * Works out what the composer offers for the text being typed (sending, a studio chip, an improved
 * wording) and passes its presses on to Home. The rules are free functions over the text and the
 * catalogue, so they can be asked without a view. Composer keeps the last answers, and update()
 * recalculates them when the attached Home or its catalogue signals a change. The typed and
 * improved texts live in Home, so a press writes there and the view follows through those signals.
 */
#include "Composer.h"

#include "API.h"
#include "Catalogue.h"
#include "Json.h"
#include "Lang.h"
#include "Store.h"
#include "Text.h"

#include <QMetaObject>

#include <algorithm>

namespace {
bool spaceOrTab(QChar c)
{
    // A tab is a control character in Unicode, not a space separator, so it needs its own test.
    // Line breaks pass neither test and count as content.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// More than spaces and tabs: what the trimmed text would not be empty for, read only as far as
// the first other character (the text may be a paste of a million characters, looked at on
// every key).
bool hasWords(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !spaceOrTab(c); });
}
} // namespace

namespace ComposerRules {

QString trimSpaces(const QString &text)
{
    // The range from..to shrinks from both ends, with to exclusive: "  hi " ends at 2 and 4 and
    // gives "hi". In a text of blanks the two meet and the result is empty.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && spaceOrTab(text.at(from)))
        ++from;
    while (to > from && spaceOrTab(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

bool canSend(const QString &typing, bool readingFiles, bool hasPhotos, bool hasFiles)
{
    // Words or photos don't help while documents are still being read, since the request would
    // leave without them.
    if (readingFiles)
        return false;
    return hasWords(typing) || hasPhotos || hasFiles;
}

// Blanks count too: "poster" is not long enough, "poster " is.
bool longEnough(const QString &typing)
{
    // Six characters taken from the start leave something over: counted only that far.
    return Text::prefixGraphemes(typing, 6).size() < typing.size();
}

// The first key in the catalogue's order whose rule matches decides the chip, so that order is
// also the priority between rules that match the same text.
std::optional<StudioInfo> chip(const QString &typing, const Catalogue &catalogue)
{
    if (!longEnough(typing))
        return std::nullopt;
    const auto &rules = catalogue.rules();
    for (const auto &key : catalogue.order()) {
        const auto rule = rules.constFind(key);
        if (rule == rules.cend())
            continue;
        // A rule that gives up (the engine's match limit) finds nothing.
        if (rule->match(typing).hasMatch())
            return catalogue.info(key);
    }
    return std::nullopt;
}

bool offersImprove(const QString &typing, bool improvedShown)
{
    // Both tests are needed: seven spaces are long enough but hold no words.
    return !improvedShown && hasWords(typing) && longEnough(typing);
}

QString improvedText(const QJsonObject &reply)
{
    // A blank is a place for the user to fill, shown in brackets. The parts "Write to " and blank
    // "name" join as "Write to  [name]", and the replacement below closes the double space.
    QStringList pieces;
    for (const auto &part : Json::allObjects(reply, QLatin1StringView("parts")).value_or(QList<QJsonObject>())) {
        const auto text = Json::optStr(part, QLatin1StringView("text"));
        if (!text)
            continue;
        const bool blank = Json::str(part, QLatin1StringView("type")) == QLatin1String("blank");
        pieces << (blank ? u'[' + *text + u']' : *text);
    }
    // One pass: three spaces in a row become two.
    auto joined = pieces.join(u' ');
    joined.replace(QStringLiteral("  "), QStringLiteral(" "));
    return trimSpaces(joined);
}

QString improveFailed()
{
    return tr2(QStringLiteral("Couldn't improve it just now."), QStringLiteral("تعذّر التحسين الآن."));
}

} // namespace ComposerRules

// --- Home's part ---

bool Home::canSend() const
{
    return ComposerRules::canSend(m_typing, m_readingFiles, !m_homePhotos.isEmpty(), !m_homeFiles.isEmpty());
}

QCoro::Task<> Home::improve()
{
    // Home may be destroyed during either await, so self is checked after each one before a member
    // is touched.
    QPointer<Home> self(this);
    setImproving(true);
    QJsonObject reply;
    try {
        reply = co_await API::shared().shape(m_typing, Store::shared().lang());
    } catch (...) {
        // Whatever went wrong, the service's own words are not shown.
        if (self) {
            say(ComposerRules::improveFailed());
            setImproving(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // An empty result leaves the improved text as it was.
    const auto text = ComposerRules::improvedText(reply);
    if (!text.isEmpty())
        setImproved(text);
    // The improving state lasts through this refresh, so Composer::improve turns away further
    // presses until it ends.
    co_await Store::shared().refresh();
    if (self)
        setImproving(false);
}

// --- The card's view model ---

Composer::Composer(QObject *parent)
    : QObject(parent)
{
}

void Composer::setHome(Home *home)
{
    if (m_home == home)
        return;
    // The catalogue is a separate sender and needs its own disconnect; otherwise two Homes with
    // one catalogue would leave update() connected to it twice.
    if (m_home) {
        disconnect(m_home, nullptr, this, nullptr);
        disconnect(m_home->catalogue(), nullptr, this, nullptr);
    }
    m_home = home;
    if (m_home) {
        for (auto signal : {&Home::typingChanged, &Home::readingFilesChanged, &Home::homePhotosChanged,
                            &Home::homeFilesChanged, &Home::improvedChanged})
            connect(m_home, signal, this, &Composer::update);
        // The rules come with the studios.
        connect(m_home->catalogue(), &Catalogue::studiosChanged, this, &Composer::update);
    }
    Q_EMIT homeChanged();
    update();
}

void Composer::update()
{
    // Each answer is compared with the kept one before its signal goes out, so a key press that
    // changes nothing stays silent. Without a Home the answers are false, no chip and false.
    const bool send = m_home && m_home->canSend();
    if (send != m_canSend) {
        m_canSend = send;
        Q_EMIT canSendChanged();
    }
    const auto chip = m_home ? ComposerRules::chip(m_home->typing(), *m_home->catalogue()) : std::nullopt;
    if (chip != m_chip) {
        m_chip = chip;
        Q_EMIT chipChanged();
    }
    const bool offers = m_home && ComposerRules::offersImprove(m_home->typing(), m_home->improved().has_value());
    if (offers != m_offersImprove) {
        m_offersImprove = offers;
        Q_EMIT offersImproveChanged();
    }
}

void Composer::submit()
{
    if (m_home)
        m_home->startAny(m_home->typing());
}

void Composer::send()
{
    if (!m_home)
        return;
    // The listener is known only as a QObject, hence the call by name. Stopping here also covers a
    // request the router does nothing with, for which startAny leaves dictation running.
    if (auto *dictation = m_home->dictation())
        QMetaObject::invokeMethod(dictation, "stop");
    m_home->startAny(m_home->typing());
}

void Composer::openChip()
{
    submit();
}

void Composer::improve()
{
    if (!m_home || m_home->improving())
        return;
    // Home is a parameter, not a capture: the coroutine keeps its parameters, while captures would
    // die with this temporary lambda at the first suspension.
    [](QPointer<Home> home) -> QCoro::Task<> {
        if (home)
            co_await home->improve();
    }(m_home);
}

void Composer::useIt()
{
    if (!m_home || !m_home->improved())
        return;
    // The improved text is read here, so clearing it has to come second.
    m_home->setTyping(*m_home->improved());
    m_home->setImproved(std::nullopt);
}

void Composer::keepMine()
{
    if (m_home)
        m_home->setImproved(std::nullopt);
}

bool Composer::canDictate() const
{
    auto *dictation = m_home ? m_home->dictation() : nullptr;
    if (!dictation)
        return false;
    // A listener says whether it can work here; other listeners (fakes) always can.
    if (dictation->metaObject()->indexOfMethod("canListen(QString)") < 0)
        return true;
    // Stays false if the call can't be made.
    bool can = false;
    QMetaObject::invokeMethod(dictation, "canListen", Q_RETURN_ARG(bool, can), Q_ARG(QString, Store::shared().lang()));
    return can;
}

void Composer::toggleDictation()
{
    auto *dictation = m_home ? m_home->dictation() : nullptr;
    if (!dictation)
        return;
    if (dictation->property("on").toBool())
        QMetaObject::invokeMethod(dictation, "stop");
    else
        QMetaObject::invokeMethod(dictation, "start", Q_ARG(QString, Store::shared().lang()));
}
