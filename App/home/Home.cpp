#include "Home.h"

#include "Recovery.h"
#include "Listener.h"

#include "BuildSession.h"
#include "Catalogue.h"
#include "Creation.h"
#include "Creations.h"
#include "Ids.h"
#include "JobRunner.h"
#include "Json.h"
#include "Lang.h"
#include "PickUp.h"
#include "Recovery.h"
#include "Router.h"
#include "Settings.h"
#include "Store.h"
#include "Studio.h"
#include "Text.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QJSValue>
#include <QJsonObject>
#include <QLocale>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QQmlPropertyMap>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <malloc.h>

using namespace std::chrono_literals;

namespace {
// The strip's reach and the commit rule of the edge swipe, in points.
constexpr double minimumDrag = 12;
constexpr double edgeReach = 28;
constexpr double verticalLimit = 80;
constexpr double follow = 0.85;
// How far a flick coasts: a scroll view slowing by 0.2 % a millisecond comes to rest after
// about half a second's worth of its speed.
constexpr double coastSeconds = 0.5;

template<class T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

using Router::field;
using Router::plain;

// Undefined and null from a view mean "not given".
std::optional<QString> given(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

bool rightToLeft()
{
    return Store::shared().lang() == QLatin1String("ar");
}
} // namespace

Home::Home(QObject *parent, QObject *dictation)
    : QObject(parent)
    , m_dictation(dictation)
    , m_catalogue(&Catalogue::shared())
    , m_profile(Settings::string(QStringLiteral("profile")).value_or(QStringLiteral("me")))
{
    m_wait = [](std::chrono::milliseconds time, QObject *context, std::function<void()> then) {
        QTimer::singleShot(time, Qt::PreciseTimer, context, std::move(then));
    };

    // Only an on-screen keyboard reports itself here; a desktop keyboard never hides the bar.
    if (qGuiApp) {
        auto *input = QGuiApplication::inputMethod();
        connect(input, &QInputMethod::visibleChanged, this, [this, input] { setKeyboardUp(input->isVisible()); });
    }

    connect(&Store::shared(), &Store::pointsChanged, this, &Home::pointsLabelChanged);
    // A run that ends after its job left the screen hands the job back here: nothing needs it
    // any more (Mine has kept what it keeps), so its text, pictures and rows go with it.
    connect(&JobRunner::shared(), &JobRunner::finished, this, [this](Job *job) {
        if (job && job != m_job && job->parent() == this)
            job->deleteLater();
    });

    // Builds left running at the last launch are followed by a session of their own.
    auto &pickUp = PickUp::installed();
    if (!pickUp.build) {
        pickUp.build = [](const PendingWork &work) -> QObject * { return new BuildSession(work.project, work.title); };
        pickUp.pickUpBuild = [](QObject *session, PendingWork work) -> QCoro::Task<bool> {
            QPointer<BuildSession> build = qobject_cast<BuildSession *>(session);
            if (!build)
                co_return false;
            co_return co_await build->pickUp(std::move(work));
        };
    }

    // The composer's own listener, unless one was handed in (tests hand in fakes).
    if (!m_dictation)
        m_dictation = new Listener(this);
    if (m_dictation) {
        if (!m_dictation->parent())
            m_dictation->setParent(this);
        const auto *meta = m_dictation->metaObject();
        const int words = meta->indexOfProperty("words");
        if (words >= 0 && meta->property(words).hasNotifySignal()) {
            const int slot = metaObject()->indexOfSlot("dictationChanged()");
            connect(m_dictation, meta->property(words).notifySignal(), this, metaObject()->method(slot));
        }
    }
}

Home::~Home() = default;

// --- Screens and the toast ---

void Home::go(Screen screen)
{
    const Screen left = m_screen;
    if (!assign(m_screen, screen))
        return;
    Q_EMIT screenChanged();
    // For drives of the real window (TAMSOR_FOCUS_LOG, tools/testing/drive-*): where the app is.
    static const bool logged = qEnvironmentVariableIsSet("TAMSOR_FOCUS_LOG");
    if (logged)
        fprintf(stderr, "screen %s\n", QMetaEnum::fromType<Screen>().valueToKey(int(screen)));
    // A result, page or build screen can free many small blocks at once when it goes (a long
    // answer's rows, its text layouts and nodes), but the C library keeps the pages they sat in:
    // once the screen has faded out and is gone, its pages go back to the system. The script
    // engine's wrappers of its items (and what they hold) would stay until its next collection,
    // which an idle home screen may not make for a long time: it collects first.
    if (left == Screen::Result || left == Screen::Make || left == Screen::Build)
        QTimer::singleShot(2s, this, [this] {
            if (auto *engine = qmlEngine(this))
                engine->collectGarbage();
            malloc_trim(0);
        });
}

void Home::back()
{
    switch (m_screen) {
    case Screen::Tabs:
        return;
    case Screen::Result:
        // The studio stays held after its screen was left: a later result still returns to it.
        go(m_studio ? Screen::Studio : Screen::Tabs);
        return;
    case Screen::Studio:
    case Screen::Make:
    case Screen::Build:
    case Screen::Brief:
    case Screen::Ideas:
        go(Screen::Tabs);
        return;
    }
}

std::chrono::milliseconds Home::toastTime(const QString &message)
{
    return Text::graphemeCount(message) > 40 ? 5000ms : 1800ms;
}

void Home::say(const QString &message)
{
    setToast(message);
    // A newer message is cleared by its own timer, not by this one.
    m_wait(toastTime(message), this, [this, message] {
        if (m_toast == message)
            setToast(std::nullopt);
    });
}

void Home::start()
{
    // A store of the user's work that could not be read whole is told of once, now or when
    // it is first read.
    const auto tellRecovery = [this] {
        if (Recovery::shared().take())
            say(Recovery::sentence());
    };
    connect(&Recovery::shared(), &Recovery::raised, this, tellRecovery);
    tellRecovery();
    m_starting.emplace(startTask());
    checkSetup(false);
}

QCoro::Task<> Home::startTask()
{
    QPointer<Home> self(this);
    co_await loadHome();
    if (!self)
        co_return;
    pickUpWork();
}

void Home::checkSetup(bool again)
{
    if (m_settingUp || Settings::boolean(QStringLiteral("setupDone")).value_or(false))
        return;
    m_setupAgain = again;
    setSettingUp(true);
}

void Home::sheetDismissed()
{
    setSheet(std::nullopt);
}

QString Home::raw(Sheet sheet)
{
    switch (sheet) {
    case Sheet::Menu:
        return QStringLiteral("menu");
    case Sheet::Wallet:
        return QStringLiteral("wallet");
    case Sheet::Context:
        return QStringLiteral("context");
    }
    return {};
}

std::optional<Home::Sheet> Home::sheetNamed(const QString &raw)
{
    for (auto sheet : {Sheet::Menu, Sheet::Wallet, Sheet::Context})
        if (raw == Home::raw(sheet))
            return sheet;
    return std::nullopt;
}

// --- The callbacks of the other screens ---

void Home::studioBack()
{
    back();
}

void Home::studioRun(const QString &brief, const QVariant &prompt, const QVariant &model)
{
    runStudio(brief, given(prompt), given(model));
}

void Home::resultFixIt(Job *job, const QString &text)
{
    if (!job)
        return;
    again(job, job->brief() + QStringLiteral("\n\n") + tr2(QStringLiteral("Also"), QStringLiteral("أيضًا"))
                   + QStringLiteral(": ") + text,
          false);
}

void Home::resultBack()
{
    back();
}

void Home::resultNotRight(const QString &reason)
{
    if (m_job)
        notRight(m_job, reason);
}

void Home::resultRetry(bool bestAI)
{
    if (m_job)
        again(m_job, std::nullopt, bestAI);
}

void Home::resultNext(Job *job, int step)
{
    if (job)
        carry(job, step);
}

void Home::resultInstead(Job *job, const QString &kind)
{
    if (job)
        instead(job, kind);
}

void Home::resultEdit()
{
    resultBack();
}

void Home::resultFollowUp(Job *job, const QString &question)
{
    if (job)
        followUp(job, question);
}

void Home::rewriteRunHere(const QString &prompt, const QVariant &kind, const QVariant &model)
{
    runRewritten(prompt, given(kind), given(model));
}

void Home::makeBack()
{
    back();
}

void Home::makeOpen(const QString &key, const QString &words)
{
    openStudioKey(key, words);
}

void Home::makeMakeMedia(const QString &kind, const QString &words)
{
    media(kind, words);
}

void Home::makeAttachTo(const QString &text, const QVariantList &photos, const QVariantList &files)
{
    // A brief for another page in the shown page's studio.
    if (!m_page)
        return;
    startBrief(m_page->property("studio"), text, QVariant(), photos, files);
}

void Home::buildBack()
{
    back();
}

void Home::briefBack()
{
    back();
}

void Home::briefDone(bool skip)
{
    if (m_brief)
        finishBrief(m_brief, skip);
}

void Home::ideasBack()
{
    back();
}

void Home::ideasPick(const QString &title, const QString &text, const QString &kind)
{
    runIdea(title, text, kind);
}

void Home::ideasAnswer(const QString &question)
{
    answer(question, QString(), m_ideas ? m_ideas->property("photos").toList() : QVariantList());
}

void Home::ideasRetry()
{
    // A new load calls the run before it off (PhotoIdeas::load).
    if (m_ideas)
        QMetaObject::invokeMethod(m_ideas, "load", Q_ARG(QString, Store::shared().lang()));
}

void Home::libraryUse(const QVariant &card)
{
    const auto id = field(card, "id").toString();
    auto *studio = new Studio(QString(), std::nullopt, field(card, "title").toString(),
                              Catalogue::picture(field(card, "cat").toString(), id), this);
    studio->setPid(id);
    open(studio);
}

Creations *Home::creations() const
{
    return &Creations::shared();
}

void Home::mineOpen(const QVariant &creation)
{
    const auto value = plain(creation);
    auto record = value.value<QJsonObject>();
    if (value.metaType().id() == QMetaType::QVariantMap)
        record = QJsonObject::fromVariantMap(value.toMap());
    // The store's own copy by the id: a view's record holds long texts only as far as a tile shows.
    if (const auto kept = Creations::shared().find(Ids::parse(Json::str(record, QLatin1StringView("id")))))
        openCreation(*kept);
    else if (const auto given = Creation::fromJson(record))
        openCreation(*given);
}

void Home::mineOpenPage(const QVariant &saved)
{
    openSaved(plain(saved));
}

void Home::mineOpenProject(const QVariant &project)
{
    const auto slug = field(project, "slug");
    // A build this screen still drives (it was replaced while it ran) is shown again as it is,
    // so one build never has two sessions streaming it.
    if (auto *kept = keptSession(field(project, "id").toString())) {
        setBuilding(kept);
        setBuildFirst(std::nullopt);
        setBuildFiles({});
        go(Screen::Build);
        return;
    }
    auto *session = new BuildSession(field(project, "id").toString(), field(project, "title").toString(),
                                     slug.metaType().id() == QMetaType::QString ? std::optional<QString>(slug.toString())
                                                                                : std::nullopt,
                                     this);
    setBuilding(session);
    setBuildFirst(std::nullopt);
    setBuildFiles({});
    go(Screen::Build);
}

void Home::mineStart()
{
    setTab(Tab::Create);
}

void Home::talkRun(const QString &text)
{
    setTalking(false);
    // What a conversation settles on is one press of its own: spent once, like a send.
    m_talkRun.run([this, text] { startAny(text); });
}

void Home::setupViewDone()
{
    setSettingUp(false);
}

void Home::menuOpen(const QString &sheet)
{
    if (const auto named = sheetNamed(sheet))
        setSheet(named);
}

// --- The top bar ---

void Home::chooseProfile(const QString &key)
{
    m_catalogue->switchTo(key);
    // The key is stored before the catalogue is asked again.
    if (assign(m_profile, Settings::string(QStringLiteral("profile")).value_or(QStringLiteral("me"))))
        Q_EMIT profileChanged();
}

QString Home::pointsLabel(const std::optional<Points> &points, const QLocale &locale)
{
    if (!points)
        return QStringLiteral("…");
    if (points->kind == QLatin1String("owner"))
        return tr2(QStringLiteral("Owner"), QStringLiteral("المالك"));
    return locale.toString(points->left);
}

QString Home::pointsLabel() const
{
    return pointsLabel(Store::shared().points(), QLocale::system());
}

bool Home::owner() const
{
    const auto points = Store::shared().points();
    return points && points->kind == QLatin1String("owner");
}

// --- The edge swipe ---

QPointF Home::predictedEnd(QPointF translation, QPointF velocity)
{
    return translation + velocity * coastSeconds;
}

void Home::edgeDragChanged(QPointF start, QPointF translation, double width)
{
    if (m_screen == Screen::Tabs)
        return;
    if (!m_dragBegun) {
        if (std::hypot(translation.x(), translation.y()) < minimumDrag)
            return;
        m_dragBegun = true;
    }
    const bool mirrored = rightToLeft();
    const bool fromEdge = mirrored ? start.x() > width - edgeReach : start.x() < edgeReach;
    if (!fromEdge && !m_swiping)
        return;
    // Away from the leading edge is positive in both directions.
    const double dx = mirrored ? -translation.x() : translation.x();
    if (dx <= 0)
        return;
    if (std::abs(translation.y()) >= verticalLimit && !m_swiping)
        return;
    setSwipeSpringsBack(false);
    setSwiping(true);
    const double offset = std::min(width, follow * dx);
    setSwipe(mirrored ? -offset : offset);
}

void Home::edgeDragEnded(QPointF translation, QPointF velocity)
{
    m_dragBegun = false;
    if (!m_swiping)
        return;
    setSwiping(false);
    const double sign = rightToLeft() ? -1 : 1;
    const double d = sign * translation.x();
    const double p = sign * predictedEnd(translation, velocity).x();
    if (commits(d, p)) {
        setSwipeSpringsBack(false);
        setSwipe(0);
        back();
    } else {
        setSwipeSpringsBack(true);
        setSwipe(0);
    }
}

// --- What the callbacks lead to (the least, until the router and runner stand) ---

namespace {
// A text kept in the index whole; as far as it is held only when its file cannot be read.
QString whole(const StoredText &text)
{
    return text.whole().value_or(text.head());
}

Job::Kept keptOf(const Creation &c)
{
    const auto prompt = c.prompt ? std::optional<QString>(whole(*c.prompt)) : std::nullopt;
    Job::Kept kept{c.id, c.thread, c.title, whole(c.brief), c.kind, prompt, whole(c.text), c.file, c.mediaKind,
                   c.model, c.provider, c.score, c.why, {}, c.points, c.joined.value_or(false)};
    for (const auto &check : c.checks.value_or(QList<Creation::Check>()))
        kept.checks.append({check.ok, check.text});
    return kept;
}
} // namespace

void Home::openCreation(const Creation &creation)
{
    // Going back from a kept result leads to the tabs, not to an earlier studio.
    setStudio(nullptr);
    setJob(new Job(keptOf(creation), this));
    go(Screen::Result);
}

// --- State ---

void Home::adopt(QObject *model)
{
    if (model && !model->parent())
        model->setParent(this);
}

void Home::dictationChanged()
{
    if (m_dictation && m_dictation->property("on").toBool())
        setTyping(m_dictation->property("words").toString());
}

void Home::setTab(Tab v)
{
    if (assign(m_tab, v))
        Q_EMIT tabChanged();
}

void Home::setStudio(QObject *v)
{
    adopt(v);
    if (m_studio != v) {
        m_studio = v;
        Q_EMIT studioChanged();
    }
}

void Home::setJob(Job *v)
{
    adopt(v);
    if (m_job != v) {
        // A job that is ours and no longer shown is done with; one that still runs belongs to
        // its run, which hands it back (and so to the line above) when it ends.
        Job *old = m_job;
        m_job = v;
        Q_EMIT jobChanged();
        if (old && old->parent() == this)
            old->deleteLater();
    }
}

void Home::setPage(QObject *v)
{
    adopt(v);
    if (m_page != v) {
        m_page = v;
        Q_EMIT pageChanged();
    }
}

void Home::setBuilding(QObject *v)
{
    adopt(v);
    if (m_building != v) {
        QPointer<QObject> old = m_building;
        m_building = v;
        Q_EMIT buildingChanged();
        letGo(old);
    }
}

void Home::letGo(QObject *building)
{
    // A session of ours that nothing shows ends with its open streams; one that still drives
    // its build (a stream, an answer to the agent) ends when that is over, unless it is shown
    // again by then.
    auto *session = qobject_cast<BuildSession *>(building);
    if (!session || session->parent() != this || session == m_building)
        return;
    if (!session->inFlight()) {
        session->deleteLater();
        return;
    }
    connect(session, &BuildSession::inFlightChanged, this, [this, session] {
        if (!session->inFlight() && session != m_building)
            session->deleteLater();
    });
}

BuildSession *Home::keptSession(const QString &project) const
{
    for (auto *session : findChildren<BuildSession *>(QString(), Qt::FindDirectChildrenOnly))
        if (session->inFlight() && session->projectId() == project)
            return session;
    return nullptr;
}

void Home::setBuildFirst(const std::optional<QString> &v)
{
    if (assign(m_buildFirst, v))
        Q_EMIT buildFirstChanged();
}

void Home::setBuildFiles(const QVariantList &v)
{
    if (assign(m_buildFiles, v))
        Q_EMIT buildFilesChanged();
}

void Home::setBrief(QObject *v)
{
    adopt(v);
    if (m_brief != v) {
        m_brief = v;
        Q_EMIT briefChanged();
    }
}

void Home::setIdeas(QObject *v)
{
    adopt(v);
    if (m_ideas != v) {
        m_ideas = v;
        Q_EMIT ideasChanged();
    }
}

void Home::setTrending(const QVariantList &v)
{
    if (assign(m_trending, v))
        Q_EMIT trendingChanged();
}

void Home::setCats(const QVariantList &v)
{
    if (assign(m_cats, v))
        Q_EMIT catsChanged();
}

void Home::setTotal(int v)
{
    if (assign(m_total, v))
        Q_EMIT totalChanged();
}

void Home::setSheet(std::optional<Sheet> v)
{
    const bool dismissed = m_sheet.has_value() && m_sheet != v;
    if (!assign(m_sheet, v))
        return;
    Q_EMIT sheetChanged();
    if (dismissed)
        checkSetup(true);
}

void Home::setSheetRaw(const QString &raw)
{
    setSheet(sheetNamed(raw));
}

void Home::setTalking(bool v)
{
    if (assign(m_talking, v))
        Q_EMIT talkingChanged();
}

void Home::setToast(const std::optional<QString> &v)
{
    if (assign(m_toast, v))
        Q_EMIT toastChanged();
}

void Home::setTyping(const QString &v)
{
    if (assign(m_typing, v))
        Q_EMIT typingChanged();
}

void Home::setHomePhotos(const QVariantList &v)
{
    if (assign(m_homePhotos, v))
        Q_EMIT homePhotosChanged();
}

void Home::setReadingFiles(bool v)
{
    if (assign(m_readingFiles, v))
        Q_EMIT readingFilesChanged();
}

void Home::setHomeFiles(const QVariantList &v)
{
    if (assign(m_homeFiles, v))
        Q_EMIT homeFilesChanged();
}

void Home::setHomePhotoItems(const QVariantList &v)
{
    if (!assign(m_homePhotoItems, v))
        return;
    Q_EMIT homePhotoItemsChanged();
    if (!m_homePhotoItems.isEmpty())
        loadHomePhotos();
}

void Home::setAttaching(bool v)
{
    if (assign(m_attaching, v))
        Q_EMIT attachingChanged();
}

void Home::setSettingUp(bool v)
{
    if (assign(m_settingUp, v))
        Q_EMIT settingUpChanged();
}

void Home::setPickingPhoto(bool v)
{
    if (assign(m_pickingPhoto, v))
        Q_EMIT pickingPhotoChanged();
}

void Home::setPickingFile(bool v)
{
    if (assign(m_pickingFile, v))
        Q_EMIT pickingFileChanged();
}

void Home::setImproving(bool v)
{
    if (assign(m_improving, v))
        Q_EMIT improvingChanged();
}

void Home::setImproved(const std::optional<QString> &v)
{
    if (assign(m_improved, v))
        Q_EMIT improvedChanged();
}

void Home::setQmlImproved(const QVariant &v)
{
    setImproved(given(v));
}

void Home::setComposing(bool v)
{
    if (assign(m_composing, v))
        Q_EMIT composingChanged();
}

void Home::setAllStudios(bool v)
{
    if (assign(m_allStudios, v))
        Q_EMIT allStudiosChanged();
}

void Home::setGroup(const QString &v)
{
    if (assign(m_group, v))
        Q_EMIT groupChanged();
}

void Home::setSwipe(double v)
{
    if (assign(m_swipe, v))
        Q_EMIT swipeChanged();
}

void Home::setSwiping(bool v)
{
    if (assign(m_swiping, v))
        Q_EMIT swipingChanged();
}

void Home::setSwipeSpringsBack(bool v)
{
    if (assign(m_swipeSpringsBack, v))
        Q_EMIT swipeSpringsBackChanged();
}

void Home::setKeyboardUp(bool v)
{
    if (assign(m_keyboardUp, v))
        Q_EMIT keyboardUpChanged();
}
