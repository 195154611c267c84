// The build session's fields and its request operations. The streams and the event reducer
// are in BuildStream.cpp.
#include "BuildSession.h"

#include "API.h"
#include "Json.h"
#include "Lang.h"
#include "PendingJobs.h"
#include "Site.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Stores the value only when it differs and tells whether it did, so a setter built on it emits
// its signal on real changes alone: a second setRunning(true) returns false here and stays silent.
template<typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// An absent text becomes an invalid QVariant, which QML sees as undefined. A present but empty
// text stays a string, so views can tell the two apart.
QVariant optional(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The text of a value QML handed over: a string, else nothing (null, undefined, anything else).
std::optional<QString> text(const QVariant &v)
{
    // The type itself is compared rather than asking whether a conversion is possible, so a number
    // or a URL is not turned into text but counts as nothing.
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

QString trimmed(const QString &text)
{
    // Blanks and line breaks of every kind, as the user sees them.
    qsizetype from = 0;
    // The kept part is the half-open range from..to. For "  hi\n" (5 units) from stops at 2 and to
    // at 4, so mid(2, 2) gives "hi". For text of blanks alone the two meet and the result is
    // empty.
    qsizetype to = text.size();
    while (from < to && text.at(from).isSpace())
        ++from;
    while (to > from && text.at(to - 1).isSpace())
        --to;
    return text.mid(from, to - from);
}

} // namespace

// A session may start without a project id. Until one is set, confirm, stop, keepGoing, loadFiles
// and loadHistory return at once, while send works and simply leaves the project out of its body.
BuildSession::BuildSession(std::optional<QString> projectId, QString title, std::optional<QString> slug, QObject *parent)
    : QObject(parent)
    , m_projectId(std::move(projectId))
    , m_title(std::move(title))
    , m_slug(std::move(slug))
    , m_steps(new BuildSteps(this))
{
}

// The timer's lambda holds its own copy of m_gone, because the member no longer exists when it
// runs. By then the QPointers held by waiting coroutines read null, so those coroutines end
// without touching the fields. With no application object there is no later turn, and the cancel
// happens here.
BuildSession::~BuildSession()
{
    // Called off on the next turn: a reply aborted now would resume its coroutine inside this
    // destructor, where the session still looks alive.
    if (auto *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [gone = m_gone] { gone.cancel(); });
    else
        m_gone.cancel();
}

// Counts an operation in progress for as long as the object lives. Held as a local in a coroutine,
// it lasts across every co_await up to the coroutine's end, whichever way that is reached.
BuildSession::Flight::Flight(BuildSession *session) : m_session(session)
{
    // The signal goes out on the step from 0 to 1 alone. With a confirm under way, a keepGoing
    // that starts and ends moves the count 1, 2, 1 and emits nothing.
    if (++session->m_flights == 1)
        Q_EMIT session->inFlightChanged();
}

BuildSession::Flight::~Flight()
{
    // The session is tested before the count, since the coroutine that owns this flight can end
    // after the session has gone.
    if (m_session && --m_session->m_flights == 0)
        Q_EMIT m_session->inFlightChanged();
}

// --- Fields ---

void BuildSession::setProjectId(const std::optional<QString> &v)
{
    if (assign(m_projectId, v))
        Q_EMIT projectIdChanged();
}

void BuildSession::setTitle(const QString &v)
{
    if (assign(m_title, v))
        Q_EMIT titleChanged();
}

void BuildSession::setSlug(const std::optional<QString> &v)
{
    if (assign(m_slug, v))
        Q_EMIT slugChanged();
}

std::optional<QUrl> BuildSession::siteURL() const
{
    if (!m_slug)
        return std::nullopt;
    return Site::url(*m_slug);
}

QString BuildSession::siteDisplay() const
{
    return Site::display(m_slug.value_or(QString()));
}

void BuildSession::setRunning(bool v)
{
    if (assign(m_running, v))
        Q_EMIT runningChanged();
}

void BuildSession::setThinking(bool v)
{
    if (assign(m_thinking, v))
        Q_EMIT thinkingChanged();
}

void BuildSession::setStillTrying(bool v)
{
    if (assign(m_stillTrying, v))
        Q_EMIT stillTryingChanged();
}

void BuildSession::setAskingMore(bool v)
{
    if (assign(m_askingMore, v))
        Q_EMIT askingMoreChanged();
}

void BuildSession::setBudgetHit(bool v)
{
    if (assign(m_budgetHit, v))
        Q_EMIT budgetHitChanged();
}

void BuildSession::setError(const std::optional<QString> &v)
{
    if (assign(m_error, v))
        Q_EMIT errorChanged();
}

void BuildSession::setPoints(int v)
{
    if (assign(m_points, v))
        Q_EMIT pointsChanged();
}

void BuildSession::setSiteVersion(int v)
{
    if (assign(m_siteVersion, v))
        Q_EMIT siteVersionChanged();
}

// Unlike the setters that go through assign, this one stores and notifies even when the list is
// equal. The same holds for connections, links, versions, schema, domain, attach and repos, so
// their bindings run again after each set.
void BuildSession::setFiles(const QList<BuildFile> &v)
{
    m_files = v;
    Q_EMIT filesChanged();
}

void BuildSession::setConnections(const QJsonObject &v)
{
    m_connections = v;
    Q_EMIT connectionsChanged();
}

void BuildSession::setLinks(const QJsonObject &v)
{
    m_links = v;
    Q_EMIT linksChanged();
}

void BuildSession::setVersions(const QList<BuildVersion> &v)
{
    m_versions = v;
    Q_EMIT versionsChanged();
}

void BuildSession::setSchema(const std::optional<BuildSchema> &v)
{
    m_schema = v;
    Q_EMIT schemaChanged();
}

void BuildSession::setDomain(const std::optional<SiteDomain> &v)
{
    m_domain = v;
    Q_EMIT domainChanged();
}

void BuildSession::setDomainsOn(bool v)
{
    if (assign(m_domainsOn, v))
        Q_EMIT domainsOnChanged();
}

void BuildSession::setDomainError(const std::optional<QString> &v)
{
    if (assign(m_domainError, v))
        Q_EMIT domainErrorChanged();
}

void BuildSession::setShipping(const std::optional<QString> &v)
{
    if (assign(m_shipping, v))
        Q_EMIT shippingChanged();
}

void BuildSession::setShipError(const std::optional<QString> &v)
{
    if (assign(m_shipError, v))
        Q_EMIT shipErrorChanged();
}

void BuildSession::setPasteSQL(const std::optional<QString> &v)
{
    if (assign(m_pasteSQL, v))
        Q_EMIT pasteSQLChanged();
}

void BuildSession::setPasteLink(const std::optional<QUrl> &v)
{
    if (assign(m_pasteLink, v))
        Q_EMIT pasteLinkChanged();
}

// Replaces the whole list. Whoever adds files must pass the present ones along, as BuildPicks does
// with attach() + files; send empties the list by setting none.
void BuildSession::setAttach(const QVariantList &v)
{
    m_attach = v;
    Q_EMIT attachChanged();
}

void BuildSession::setRepo(const std::optional<QString> &v)
{
    if (assign(m_repo, v))
        Q_EMIT repoChanged();
}

// Absent and empty mean different things: absent is a list not yet fetched, empty is a fetch that
// ended with nothing to offer.
void BuildSession::setRepos(const std::optional<QList<BuildRepo>> &v)
{
    m_repos = v;
    Q_EMIT reposChanged();
}

void BuildSession::setGithubConnected(bool v)
{
    if (assign(m_githubConnected, v))
        Q_EMIT githubConnectedChanged();
}

void BuildSession::setReplaying(bool v)
{
    if (assign(m_replaying, v))
        Q_EMIT replayingChanged();
}

QVariant BuildSession::qmlProjectId() const { return optional(m_projectId); }
QVariant BuildSession::qmlSlug() const { return optional(m_slug); }
QVariant BuildSession::qmlError() const { return optional(m_error); }
QVariant BuildSession::qmlDomainError() const { return optional(m_domainError); }
QVariant BuildSession::qmlShipping() const { return optional(m_shipping); }
QVariant BuildSession::qmlShipError() const { return optional(m_shipError); }
QVariant BuildSession::qmlPasteSQL() const { return optional(m_pasteSQL); }
QVariant BuildSession::qmlRepo() const { return optional(m_repo); }

// Null, undefined or anything that is not a string clears the chosen repo.
void BuildSession::setQmlRepo(const QVariant &v)
{
    setRepo(text(v));
}

QVariant BuildSession::qmlSiteURL() const
{
    const auto url = siteURL();
    return url ? QVariant(*url) : QVariant();
}

QVariant BuildSession::qmlPasteLink() const
{
    return m_pasteLink ? QVariant(*m_pasteLink) : QVariant();
}

// A file whose body the service left out has an undefined body here, which differs from an empty
// file.
QVariantList BuildSession::qmlFiles() const
{
    QVariantList out;
    out.reserve(m_files.size());
    for (const auto &f : m_files)
        out << QVariantMap{{QStringLiteral("path"), f.path}, {QStringLiteral("body"), optional(f.body)}};
    return out;
}

QVariantList BuildSession::qmlVersions() const
{
    QVariantList out;
    for (const auto &v : m_versions)
        out << QVariant::fromValue(v);
    return out;
}

QVariant BuildSession::qmlSchema() const
{
    if (!m_schema)
        return {};
    return QVariantMap{{QStringLiteral("tables"), m_schema->tables}, {QStringLiteral("sql"), m_schema->sql}};
}

QVariant BuildSession::qmlDomain() const
{
    return m_domain ? QVariant::fromValue(*m_domain) : QVariant();
}

// Undefined until a fetch has ended, then a list, maybe an empty one.
QVariant BuildSession::qmlRepos() const
{
    if (!m_repos)
        return {};
    QVariantList out;
    for (const auto &r : *m_repos)
        out << QVariantMap{{QStringLiteral("name"), r.name}, {QStringLiteral("about"), r.about},
                           {QStringLiteral("priv"), r.priv}};
    return out;
}

// --- Texts ---

QString BuildSession::publishedTitle()
{
    return tr2(QStringLiteral("Published on Tamsor hosting"), QStringLiteral("نُشر على استضافة تامسور"));
}

QString BuildSession::attachedWord()
{
    return tr2(QStringLiteral("attached"), QStringLiteral("مرفق"));
}

// send searches the message for this exact wording after a blank line to find where the answers
// begin, so the composed request has to carry the same text.
QString BuildSession::briefHeader()
{
    return tr2(QStringLiteral("What I told Tamsor"), QStringLiteral("ما قلته لتامسور"));
}

// Only the project id is encoded: an id "a&b" becomes "a%26b". The action goes in as it is, so
// callers pass a fixed word.
QString BuildSession::projectPath(const QString &action, const QString &project)
{
    // The id comes from the service: as one query value it cannot add keys or cut the query.
    return QStringLiteral("api/ai?action=") + action + QStringLiteral("&project=")
           + QString::fromLatin1(QUrl::toPercentEncoding(project));
}

// --- Operations ---

QCoro::Task<> BuildSession::send(QString text, QVariantList files, bool briefed)
{
    const auto message = trimmed(text);
    // This comes before the attach list is touched, so a message refused because it is blank or a
    // build is running leaves the waiting files in place for the next one.
    if (message.isEmpty() || m_running)
        co_return;
    // The caller's files come first, then those waiting in the session. The waiting list is
    // emptied before the request starts, so the same files do not go out again with the next
    // message.
    QVariantList all = files;
    all += m_attach;
    setAttach({});

    // The log shows a shortened message, while the request body below carries the whole of it,
    // answers included.
    QString shown = message;
    const auto cut = message.indexOf(QStringLiteral("\n\n") + briefHeader());
    // For "A bakery site", a blank line and the header, cut is 13 and left(13) gives back "A
    // bakery site". Without the header cut is -1 and the whole message is shown.
    if (cut >= 0)
        shown = message.left(cut);
    // Two files give "A bakery site · 2 attached"; the count covers the caller's files and the
    // waiting ones together.
    if (!all.isEmpty())
        shown += QStringLiteral(" · ") + QString::number(all.size()) + QLatin1Char(' ') + attachedWord();
    BuildStep step;
    step.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    step.kind = BuildStep::Kind::Me;
    step.title = shown;
    step.quiet = true;
    // Appended before the request begins, so the user's words stand above the steps that the
    // stream adds. It also makes the log non-empty, which stops a loadHistory still waiting for
    // its answer from replaying into it.
    m_steps->append(step);

    QJsonObject body{{QStringLiteral("text"), message}};
    if (briefed)
        body.insert(QStringLiteral("briefed"), true);
    if (m_projectId)
        body.insert(QStringLiteral("project"), *m_projectId);
    if (!all.isEmpty())
        body.insert(QStringLiteral("files"), QJsonArray::fromVariantList(all));
    // The repo matters for a message that starts a project. Once there is an id the project is
    // named instead, and a repo chosen later is not sent.
    if (!m_projectId && m_repo)
        body.insert(QStringLiteral("repo"), *m_repo);
    const QString path = QStringLiteral("api/ai?action=build");
    co_await stream(path, body);
}

QCoro::Task<> BuildSession::confirm(QString stepId, bool allow)
{
    if (!m_projectId)
        co_return;
    const int row = m_steps->find(stepId);
    if (row < 0)
        co_return;
    // A copy is changed and written back through update. The answer is marked before the request
    // leaves, so the step shows it without waiting for the service.
    auto step = m_steps->at(row);
    step.answered = allow;
    m_steps->update(row, step);
    const Flight flight(this);

    QPointer<BuildSession> self(this);
    const QJsonObject body{{QStringLiteral("project"), *m_projectId}, {QStringLiteral("id"), stepId},
                           {QStringLiteral("allow"), allow}};
    const QString path = QStringLiteral("api/ai?action=build_confirm");
    try {
        co_await API::shared().call(path, QStringLiteral("POST"), body, m_gone);
    } catch (...) {
        // The mark stays; the agent is asked again through the re-attachment.
    }
    // The catch above also swallows a cancellation, so whether the session still exists has to be
    // asked here before any member is read.
    if (!self)
        co_return;
    // A running stream is left alone; a second one is started only when none is open. The flight
    // above stays counted until this watch ends.
    if (!m_running)
        co_await watch();
}

// Sends the request and changes no field, m_running included. Nothing of the session is used after
// the wait, so no check that it still lives is needed.
QCoro::Task<> BuildSession::stop()
{
    if (!m_projectId)
        co_return;
    const QJsonObject body{{QStringLiteral("project"), *m_projectId}};
    const QString path = QStringLiteral("api/ai?action=build_stop");
    try {
        co_await API::shared().call(path, QStringLiteral("POST"), body, m_gone);
    } catch (...) {
        // The stream ends by itself when the agent stops.
    }
}

// Has three outcomes: nothing when the call was cancelled or the session has gone, a Posted with a
// failure sentence, or a Posted with the answer. A caller that gets nothing must return without
// touching the session.
QCoro::Task<std::optional<BuildSession::Posted>> BuildSession::post(QString action, QJsonObject body)
{
    QPointer<BuildSession> self(this);
    const QString path = QStringLiteral("api/ai?action=") + action;
    Posted posted;
    try {
        posted.answer = co_await API::shared().call(path, QStringLiteral("POST"), body, m_gone);
    } catch (const Cancelled &) {
        co_return std::nullopt;
    } catch (const std::exception &e) {
        posted.failure = API::sentenceOf(e);
    }
    if (!self)
        co_return std::nullopt;
    co_return posted;
}

QCoro::Task<> BuildSession::keepGoing()
{
    // Its button goes through a Spend; the session itself also sends one at a time, whoever
    // asks, since a second while the first is on its way would be charged twice.
    if (!m_projectId || m_askingMore)
        co_return;
    const Flight flight(this);
    // No co_await stands between the test of m_askingMore and this line, so a second call on the
    // same thread finds the flag set and returns.
    setAskingMore(true);
    const QJsonObject body{{QStringLiteral("project"), *m_projectId}};
    const QString action = QStringLiteral("build_more");
    QPointer<BuildSession> self(this);
    const auto posted = co_await post(action, body);
    // Cleared before the result is looked at, so a failed or cancelled request also lets the user
    // ask again.
    if (self)
        setAskingMore(false);
    if (!posted)
        co_return;
    // On failure m_budgetHit keeps its value, so the session still counts as out of budget and the
    // error is shown beside it. Only an accepted request clears it and follows the build again.
    if (posted->failure) {
        setError(posted->failure);
        co_return;
    }
    setBudgetHit(false);
    co_await watch();
}

QCoro::Task<> BuildSession::loadFiles()
{
    if (!m_projectId)
        co_return;
    QPointer<BuildSession> self(this);
    const auto path = projectPath(QStringLiteral("build_files"), *m_projectId);
    QJsonObject answer;
    try {
        // Any failure ends the load silently and leaves every field as it was.
        answer = co_await API::shared().call(path, QStringLiteral("GET"), std::nullopt, m_gone);
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;

    QList<BuildFile> files;
    for (const auto &item : Json::objects(answer, QLatin1StringView("files")))
        files << BuildFile{Json::str(item, QLatin1StringView("path")), Json::optStr(item, QLatin1StringView("body"))};
    setFiles(files);

    // The slug is taken from the address only when none is known yet. Empty parts are skipped, so
    // an address ending in "/bakery/" gives "bakery".
    if (const auto url = Json::optStr(answer, QLatin1StringView("url")); url && !m_slug) {
        const auto parts = url->split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            setSlug(parts.last());
    }

    // A map of maps, else the field stays as it was.
    const auto mapOfMaps = [](const QJsonValue &v) -> std::optional<QJsonObject> {
        // One value that is not an object rejects the whole map. An empty map passes and clears
        // the field, whereas a missing one leaves the field alone.
        if (!v.isObject())
            return std::nullopt;
        const auto o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!it->isObject())
                return std::nullopt;
        return o;
    };
    if (const auto links = mapOfMaps(answer.value(QLatin1StringView("links"))))
        setLinks(*links);
    if (const auto connections = mapOfMaps(answer.value(QLatin1StringView("connections"))))
        setConnections(*connections);

    QList<BuildVersion> versions;
    for (const auto &item : Json::objects(answer, QLatin1StringView("versions")))
        versions << BuildVersion::fromJson(item);
    // Versions, schema and domain follow the answer even when it lacks them: a missing schema or
    // domain clears the field, unlike links and connections above.
    setVersions(versions);

    if (const auto schema = answer.value(QLatin1StringView("schema")); schema.isObject())
        setSchema(BuildSchema{Json::strings(schema.toObject(), QLatin1StringView("tables")),
                              Json::str(schema.toObject(), QLatin1StringView("sql"))});
    else
        setSchema(std::nullopt);

    setDomainsOn(Json::boolean(answer, QLatin1StringView("domains")));

    if (const auto domain = answer.value(QLatin1StringView("domain")); domain.isObject()) {
        const auto parsed = SiteDomain::parse(domain.toObject());
        // Keeping the old value matters when the names agree: replacing it would drop the records
        // already known, and the test at the end would ask for them again. A new name, or a domain
        // that can't be parsed, replaces the old value entirely.
        if (parsed && m_domain && m_domain->name == parsed->name) {
            // This answer may carry no address or records: only the state is news.
            auto kept = *m_domain;
            kept.live = parsed->live;
            setDomain(kept);
        } else {
            setDomain(parsed);
        }
    } else {
        setDomain(std::nullopt);
    }

    // A domain that is not live and has no records is checked once more, unless m_shipping is set.
    // It comes last because the session may go during this wait, and nothing after it reads a
    // member.
    if (m_domain && !m_domain->live && !m_domain->records && !m_shipping) {
        co_await checkDomain();
    }
}

QCoro::Task<> BuildSession::loadHistory()
{
    // History fills an empty log only; replaying into one that has steps would show them twice.
    if (!m_projectId || !m_steps->isEmpty())
        co_return;
    QPointer<BuildSession> self(this);
    const auto path = projectPath(QStringLiteral("build_history"), *m_projectId);
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(path, QStringLiteral("GET"), std::nullopt, m_gone);
    } catch (...) {
        co_return;
    }
    // Another history (or a message) got there first.
    if (!self || !m_steps->isEmpty())
        co_return;

    setReplaying(true);
    // Held until release() below. Nothing in between waits or returns early, and a return added
    // there would leave the model held.
    m_steps->hold();
    const auto items = Json::objects(answer, QLatin1StringView("steps"));
    // Stored steps pass through take() in the answer's order, so a replay builds the log by the
    // reducer's own rules. m_replaying has to be set around this loop.
    for (const auto &item : items)
        take(Json::str(item, QLatin1StringView("kind")), item);
    setThinking(false);
    setReplaying(false);
    // A replay shows old requests as plain tool steps; the one the agent still waits on is
    // asked again, as it was when it came live.
    if (const auto waiting = Json::optStr(answer, QLatin1StringView("waiting"))) {
        const int row = m_steps->findNewest(*waiting);
        // Searched from the end, so when an id occurs more than once the latest tool request is
        // taken, matching findNewest for the row. With t1, t2, t1 and t1 waiting, the third is
        // used.
        const auto asked = std::find_if(items.crbegin(), items.crend(), [&](const QJsonObject &item) {
            return Json::str(item, QLatin1StringView("kind")) == QLatin1String("tool")
                && Json::optStr(item, QLatin1StringView("id")) == waiting;
        });
        // Both the row in the log and the stored request are needed; if either is missing the log
        // stays as replayed.
        if (row >= 0 && asked != items.crend()) {
            auto step = m_steps->at(row);
            step.kind = BuildStep::Kind::Ask;
            step.detail = Json::str(*asked, QLatin1StringView("tool"), QStringLiteral("tool"));
            // Without an answer the step is open again, and confirm can mark it.
            step.answered.reset();
            m_steps->update(row, step);
        }
    }
    // Kept for reopen, which follows the build when the service says it is still running.
    m_goesOn = Json::boolean(answer, QLatin1StringView("running"));
    // The note closes a replayed log of a published project; an empty history gets none. It needs
    // the slug, which loadFiles may have just found, so reopen loads the files first.
    if (m_slug && !m_steps->isEmpty()) {
        BuildStep note;
        note.id = QStringLiteral("published");
        note.kind = BuildStep::Kind::Note;
        note.title = publishedTitle();
        note.detail = Site::display(*m_slug);
        note.quiet = true;
        m_steps->append(note);
    }
    m_steps->release();
    // An answer without a cursor leaves the present one, so following goes on from there.
    if (const auto last = Json::optStr(answer, QLatin1StringView("last")))
        m_after = last;
}

QCoro::Task<> BuildSession::loadRepos()
{
    QPointer<BuildSession> self(this);
    const QString path = QStringLiteral("api/ai?action=build_repos");
    // Stays empty when the call fails, which is told apart from an answer that lists no repos. A
    // cancelled call returns earlier and changes nothing.
    std::optional<QJsonObject> answer;
    try {
        answer = co_await API::shared().call(path, QStringLiteral("GET"), std::nullopt, m_gone);
    } catch (const Cancelled &) {
        co_return;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!answer) {
        // Not absent: the picker stops waiting.
        setRepos(QList<BuildRepo>());
        co_return;
    }
    QList<BuildRepo> repos;
    for (const auto &item : Json::objects(*answer, QLatin1StringView("repos"))) {
        // An entry without a name is skipped, since the name is what send passes on as the chosen
        // repo.
        const auto name = Json::optStr(item, QLatin1StringView("name"));
        if (!name)
            continue;
        repos << BuildRepo{*name, Json::str(item, QLatin1StringView("about")),
                           Json::boolean(item, QLatin1StringView("private"))};
    }
    // Set before the repos, so a view that reacts to reposChanged already reads the new connection
    // state. After a failed call the connection state stays as it was.
    setGithubConnected(Json::boolean(*answer, QLatin1StringView("connected")));
    setRepos(repos);
}

// --- For QML ---

void BuildSession::startSend(const QString &text, const QVariantList &files, bool briefed)
{
    // A QCoro task starts running when called and goes on after its Task object is dropped, so
    // this returns at the first real wait. send takes its arguments by value, so they outlive the
    // caller's. The other start methods work the same way.
    auto task = send(text, files, briefed);
    Q_UNUSED(task);
}

void BuildSession::startConfirm(const QString &stepId, bool allow)
{
    auto task = confirm(stepId, allow);
    Q_UNUSED(task);
}

void BuildSession::startStop()
{
    auto task = stop();
    Q_UNUSED(task);
}

void BuildSession::startKeepGoing()
{
    auto task = keepGoing();
    Q_UNUSED(task);
}

void BuildSession::startLoadFiles()
{
    auto task = loadFiles();
    Q_UNUSED(task);
}

void BuildSession::startLoadHistory()
{
    auto task = loadHistory();
    Q_UNUSED(task);
}

void BuildSession::startLoadRepos()
{
    auto task = loadRepos();
    Q_UNUSED(task);
}

// The order counts: loadFiles may supply the slug that loadHistory needs for its published note.
QCoro::Task<> BuildSession::reopen()
{
    QPointer<BuildSession> self(this);
    co_await loadFiles();
    if (!self)
        co_return;
    // Read before the history load, which fills the log. When steps were already there loadHistory
    // returns at once and m_goesOn may date from an earlier load, so it must not start a watch.
    const bool fresh = m_steps->isEmpty();
    co_await loadHistory();
    // Followed from the cursor like a build taken up again at launch, so its log goes on.
    if (self && fresh && m_goesOn && !m_running)
        co_await watch();
}

void BuildSession::startReopen()
{
    auto task = reopen();
    Q_UNUSED(task);
}
