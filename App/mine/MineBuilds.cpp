/*
 * Fetches the build list from the service and hands it to QML as maps. load() calls off an earlier
 * request, stores a new cancellation and starts run(), which parses the answer with read() and
 * signals a change only when the list differs. stop() cancels and lowers the loading flag at once,
 * so a cancelled run must leave the object untouched.
 */
#include "MineBuilds.h"

#include "API.h"
#include "Json.h"

#include <QPointer>

BuildProject BuildProject::from(const QJsonObject &o)
{
    BuildProject p;
    p.id = Json::str(o, QLatin1StringView("id"));
    p.title = Json::str(o, QLatin1StringView("title"));
    p.slug = Json::optStr(o, QLatin1StringView("slug"));
    return p;
}

QVariantMap BuildProject::map() const
{
    QVariantMap m{{QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
    if (slug)
        m.insert(QStringLiteral("slug"), *slug);
    return m;
}

MineBuilds::~MineBuilds()
{
    stop();
}

QList<BuildProject> MineBuilds::read(const QJsonObject &answer)
{
    QList<BuildProject> list;
    for (const auto &o : Json::objects(answer, QLatin1StringView("projects")))
        list.append(BuildProject::from(o));
    return list;
}

void MineBuilds::load()
{
    // Must come before the new cancellation is stored, since stop() cancels and resets whatever
    // m_cancel holds.
    stop();
    m_cancel = Cancellation();
    setLoading(true);
    // The task runs to its end on its own; the object is reached only through the guard.
    auto task = run(QPointer<MineBuilds>(this), *m_cancel);
    Q_UNUSED(task);
}

void MineBuilds::stop()
{
    if (m_cancel) {
        m_cancel->cancel();
        m_cancel.reset();
    }
    setLoading(false);
}

QCoro::Task<> MineBuilds::run(QPointer<MineBuilds> self, Cancellation cancel)
{
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(QStringLiteral("api/ai?action=build_list"), QStringLiteral("GET"),
                                             std::nullopt, cancel);
    } catch (...) {
        // Network, status, sign-in or called off: what is shown stays.
        if (self && !cancel.isCancelled())
            self->setLoading(false);
        co_return;
    }
    // A late answer to a cancelled request is dropped here; otherwise it could replace a newer
    // list and clear the loading flag that a second load() has just set.
    if (!self || cancel.isCancelled())
        co_return;
    const auto list = read(answer);
    self->setLoading(false);
    if (list != self->m_projects) {
        self->m_projects = list;
        Q_EMIT self->projectsChanged();
    }
}

void MineBuilds::setLoading(bool v)
{
    if (m_loading == v)
        return;
    m_loading = v;
    Q_EMIT loadingChanged();
}

QVariantList MineBuilds::qmlProjects() const
{
    QVariantList list;
    for (const auto &p : m_projects)
        list.append(p.map());
    return list;
}
