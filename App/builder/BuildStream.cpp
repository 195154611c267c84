// The build session's streams and its event reducer: one stream after another while the service
// says "more", re-attachment from the cursor, the pick-up of a build left running at the last
// launch, and take(), which turns each build event into field changes and steps.
#include "BuildSession.h"

#include "API.h"
#include "Haptics.h"
#include "Json.h"
#include "Lang.h"
#include "PendingJobs.h"
#include "Site.h"

#include <QPointer>

namespace {

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The failure's sentence; nothing for work called off.
std::optional<QString> describe(const std::exception_ptr &error, bool &cancelled)
{
    cancelled = false;
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled &) {
        cancelled = true;
    } catch (const std::exception &e) {
        return API::sentenceOf(e);
    } catch (...) {
        return API::droppedSentence();
    }
    return std::nullopt;
}

QString lineCount(const QJsonObject &data)
{
    const auto v = data.value(QLatin1StringView("lines"));
    if (!v.isDouble())
        return {};
    const auto n = Json::truncate(v.toDouble());
    if (n == 1)
        return tr2(QStringLiteral("1 line"), QStringLiteral("سطر واحد"));
    return QString::number(n) + tr2(QStringLiteral(" lines"), QStringLiteral(" سطر"));
}

} // namespace

std::optional<QJsonObject> BuildSession::watchBody() const
{
    if (!m_projectId)
        return std::nullopt;
    QJsonObject body{{QStringLiteral("project"), *m_projectId}};
    if (m_after)
        body.insert(QStringLiteral("after"), *m_after);
    return body;
}

QCoro::Task<> BuildSession::watch()
{
    const auto body = watchBody();
    if (!body)
        co_return;
    const QString path = QStringLiteral("api/ai?action=build_watch");
    co_await stream(path, *body);
}

QCoro::Task<> BuildSession::stream(QString path, QJsonObject body)
{
    QPointer<BuildSession> self(this);
    const Flight flight(this);
    const Cancellation gone = m_gone;
    // The chain's one record: the next stream's goes in before the last one's comes out.
    std::optional<QUuid> held;
    for (;;) {
        setRunning(true);
        setThinking(true);
        setError(std::nullopt);
        setBudgetHit(false);
        m_reconnect = false;

        PendingWork work;
        work.id = QUuid::createUuid();
        work.kind = PendingWork::Kind::Build;
        work.title = m_title;
        work.project = m_projectId;
        PendingJobs::shared().add(work);
        if (held)
            PendingJobs::shared().remove(*held);
        held = work.id;

        const API::EventHandler onEvent = [self](const QString &name, const QJsonObject &data) {
            if (self)
                self->take(name, data);
        };
        const API::ReachHandler reach = [self](bool reached) {
            if (self)
                self->setStillTrying(!reached);
        };
        std::exception_ptr outcome;
        try {
            co_await API::shared().live(path, body, work.id, false, onEvent, gone, reach);
        } catch (...) {
            outcome = std::current_exception();
        }
        // The session went: the build goes on at the service, and its record stays for the
        // next launch to follow.
        if (!self || gone.isCancelled())
            co_return;
        setStillTrying(false);
        if (outcome) {
            bool cancelled = false;
            if (const auto failure = describe(outcome, cancelled))
                setError(failure);
        }
        setRunning(false);
        setThinking(false);
        if (!m_reconnect)
            break;
        const auto next = watchBody();
        if (!next)
            break;
        path = QStringLiteral("api/ai?action=build_watch");
        body = *next;
    }
    PendingJobs::shared().remove(*held);
}

QCoro::Task<bool> BuildSession::pickUp(PendingWork work)
{
    QPointer<BuildSession> self(this);
    const Flight flight(this);
    const Cancellation gone = m_gone;
    const API::EventHandler onEvent = [self](const QString &name, const QJsonObject &data) {
        if (self)
            self->take(name, data);
    };
    m_reconnect = false;
    const auto from = std::make_shared<API::Place>();
    // While the service can't be reached the screen says so, as it does for an answer.
    const API::ReachHandler reach = [self](bool reached) {
        if (self)
            self->setStillTrying(!reached);
    };
    bool followed = true;
    try {
        co_await API::shared().follow(work.id, from, onEvent, gone, reach);
    } catch (...) {
        followed = false;
    }
    if (!self)
        co_return false;
    setStillTrying(false);
    if (!followed)
        co_return false;
    if (m_reconnect) {
        co_await watch();
        if (!self)
            co_return false;
    }
    co_return !m_error && m_projectId.has_value();
}

void BuildSession::appendStep(BuildStep step)
{
    if (m_replaying)
        step.quiet = true;
    m_steps->append(step);
}

void BuildSession::take(const QString &event, const QJsonObject &data)
{
    // A word from the service: it can be reached.
    setStillTrying(false);
    const auto givenId = Json::optStr(data, QLatin1StringView("id"));
    const QString id = givenId ? *givenId : freshId();
    if (givenId && event != QLatin1String("project") && event != QLatin1String("site"))
        m_after = givenId;

    if (event == QLatin1String("project")) {
        if (givenId)
            setProjectId(givenId);
        if (const auto title = Json::optStr(data, QLatin1StringView("title")))
            setTitle(*title);
        if (const auto slug = Json::optStr(data, QLatin1StringView("slug")))
            setSlug(slug);
    } else if (event == QLatin1String("think") || event == QLatin1String("running")) {
        setThinking(true);
    } else if (event == QLatin1String("me")) {
        if (m_replaying) {
            BuildStep step;
            step.id = id;
            step.kind = BuildStep::Kind::Me;
            step.title = Json::str(data, QLatin1StringView("text"));
            appendStep(step);
        }
    } else if (event == QLatin1String("say")) {
        setThinking(false);
        BuildStep step;
        step.id = id;
        step.kind = BuildStep::Kind::Say;
        step.title = Json::str(data, QLatin1StringView("text"));
        appendStep(step);
    } else if (event == QLatin1String("tool")) {
        tool(id, data);
    } else if (event == QLatin1String("result")) {
        const auto of = Json::optStr(data, QLatin1StringView("of"));
        if (!of)
            return;
        const int row = m_steps->findNewest(*of);
        if (row < 0)
            return;
        auto step = m_steps->at(row);
        if (step.kind == BuildStep::Kind::Run)
            step.code = Json::str(data, QLatin1StringView("text"));
        step.error = Json::boolean(data, QLatin1StringView("error"));
        m_steps->update(row, step);
    } else if (event == QLatin1String("idle") || event == QLatin1String("done")) {
        setThinking(false);
    } else if (event == QLatin1String("error")) {
        auto text = Json::optStr(data, QLatin1StringView("text"));
        if (!text)
            text = Json::optStr(data, QLatin1StringView("error"));
        setError(text);
    } else if (event == QLatin1String("points")) {
        setPoints(int(m_points + Json::integer(data, QLatin1StringView("points"))));
    } else if (event == QLatin1String("budget")) {
        setBudgetHit(true);
    } else if (event == QLatin1String("site")) {
        if (const auto slug = Json::optStr(data, QLatin1StringView("slug")))
            setSlug(slug);
        setSiteVersion(m_siteVersion + 1);
        QString suffix;
        if (const auto version = data.value(QLatin1StringView("version")); version.isDouble())
            suffix = QStringLiteral(" · v") + QString::number(Json::truncate(version.toDouble()));
        BuildStep step;
        step.id = freshId();
        step.kind = BuildStep::Kind::Note;
        step.title = publishedTitle();
        step.detail = Site::display(m_slug.value_or(QString())) + suffix;
        appendStep(step);
        Haptics::success();
        reloadFiles();
    } else if (event == QLatin1String("schema")) {
        const auto tables = Json::allStrings(data, QLatin1StringView("tables")).value_or(QStringList());
        setSchema(BuildSchema{tables, m_schema ? m_schema->sql : QString()});
        BuildStep step;
        step.id = freshId();
        step.kind = BuildStep::Kind::Db;
        step.title = tables.size() == 1
                         ? tr2(QStringLiteral("It needs 1 table in your database"),
                               QStringLiteral("يحتاج جدولًا واحدًا في قاعدة بياناتك"))
                         : tr2(QStringLiteral("It needs %1 tables in your database"),
                               QStringLiteral("يحتاج %1 جداول في قاعدة بياناتك"))
                               .arg(tables.size());
        step.detail = tables.join(QStringLiteral(" · "));
        appendStep(step);
    } else if (event == QLatin1String("more")) {
        m_reconnect = true;
        if (const auto after = Json::optStr(data, QLatin1StringView("after")))
            m_after = after;
    }
}

void BuildSession::tool(const QString &id, const QJsonObject &data)
{
    const auto name = Json::str(data, QLatin1StringView("tool"), QStringLiteral("tool"));
    const auto path = Json::str(data, QLatin1StringView("path"));
    BuildStep step;
    step.id = id;
    if (name == QLatin1String("write")) {
        step.kind = BuildStep::Kind::Write;
        step.title = tr2(QStringLiteral("Wrote "), QStringLiteral("كتب ")) + path;
        step.detail = lineCount(data);
        step.code = Json::str(data, QLatin1StringView("preview"));
    } else if (name == QLatin1String("edit")) {
        step.kind = BuildStep::Kind::Edit;
        step.title = tr2(QStringLiteral("Changed "), QStringLiteral("عدّل ")) + path;
        const auto diff = Json::object(data, QLatin1StringView("diff"));
        step.code = QStringLiteral("- ") + Json::str(diff, QLatin1StringView("from")) + QStringLiteral("\n+ ")
                    + Json::str(diff, QLatin1StringView("to"));
    } else if (name == QLatin1String("bash")) {
        step.kind = BuildStep::Kind::Run;
        step.title = Json::str(data, QLatin1StringView("command"));
        step.detail = tr2(QStringLiteral("Ran"), QStringLiteral("شغّل"));
    } else {
        step.kind = BuildStep::Kind::Look;
        QString target = path;
        if (target.isEmpty())
            target = Json::str(data, QLatin1StringView("pattern"));
        if (target.isEmpty())
            target = name;
        step.title = tr2(QStringLiteral("Looked at "), QStringLiteral("اطّلع على ")) + target;
    }
    const bool ask = Json::boolean(data, QLatin1StringView("ask")) && !m_replaying;
    if (ask) {
        step.kind = BuildStep::Kind::Ask;
        step.detail = name;
    }
    appendStep(step);
    if (ask)
        Haptics::warning();
}

void BuildSession::reloadFiles()
{
    if (m_reloading) {
        m_reloadAgain = true;
        return;
    }
    auto task = reloadLoop();
    Q_UNUSED(task);
}

QCoro::Task<> BuildSession::reloadLoop()
{
    QPointer<BuildSession> self(this);
    m_reloading = true;
    do {
        m_reloadAgain = false;
        co_await loadFiles();
        if (!self)
            co_return;
    } while (m_reloadAgain);
    m_reloading = false;
}
