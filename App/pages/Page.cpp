/*
 * Holds one studio page with its versions and fills new versions from events the service streams.
 * `make` starts a new job and `pickUp` follows an earlier one; each wraps its call in a `Sender`
 * and leaves the rest to `fill`. `fill` appends an empty version, routes every event through
 * `take`, and at the end keeps the version if it has blocks or removes it. `m_running` admits one
 * run at a time, and `m_filling` tells `take` which version to write to. A record in `PendingJobs`
 * covers a job from before it is sent until it ends.
 */
#include "Page.h"

#include "Haptics.h"
#include "Json.h"
#include "Lang.h"
#include "Pages.h"
#include "Settings.h"
#include "Store.h"

#include <QJsonArray>
#include <QPointer>

Page::Page(const StudioInfo &studio, const QString &text, const QUuid &id, QObject *parent)
    : QObject(parent), m_studio(studio), m_id(id), m_text(text), m_versions(new VersionList(this))
{
}

void Page::setText(const QString &text)
{
    if (m_text != text) {
        m_text = text;
        Q_EMIT textChanged();
    }
}

// Leaves `m_current` as it is, so the same index may now show another version; both signals
// therefore go out without a comparison.
void Page::setVersions(const QList<Version> &versions)
{
    m_versions->setValues(versions);
    Q_EMIT pageChanged();
    Q_EMIT contentChanged();
}

void Page::setCurrent(int current)
{
    if (m_current != current) {
        m_current = current;
        Q_EMIT currentChanged();
        Q_EMIT pageChanged();
        Q_EMIT contentChanged();
    }
}

// Gives nothing when no version stands at `m_current`, as with an empty list.
std::optional<Page::Version> Page::page() const
{
    if (auto *item = m_versions->at(m_current))
        return item->value();
    return std::nullopt;
}

void Page::setImage(const std::optional<QJsonObject> &image)
{
    if (m_image != image) {
        m_image = image;
        Q_EMIT imageChanged();
    }
}

// A null or undefined value clears the image. Otherwise only "mime" and "data" are taken over, so
// extras such as a preview don't reach the request body, where this object is sent as it stands.
void Page::setImageValue(const QVariant &image)
{
    if (!image.isValid() || image.isNull()) {
        setImage(std::nullopt);
        return;
    }
    const auto map = image.toMap();
    setImage(QJsonObject{{QStringLiteral("mime"), map.value(QStringLiteral("mime")).toString()},
                         {QStringLiteral("data"), map.value(QStringLiteral("data")).toString()}});
}

// The title and each block with text, separated by blank lines. A block with empty text leaves no
// gap, and the summary is not included.
QString Page::plain() const
{
    auto *item = m_versions->at(m_current);
    if (!item)
        return {};
    QStringList parts;
    if (!item->title().isEmpty())
        parts << item->title();
    for (const auto &b : item->blocks()->blocks()) {
        const auto text = b.plain();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral("\n\n"));
}

void Page::setRunning(bool running)
{
    if (m_running != running) {
        m_running = running;
        Q_EMIT runningChanged();
    }
}

void Page::setStillTrying(bool stillTrying)
{
    if (m_stillTrying != stillTrying) {
        m_stillTrying = stillTrying;
        Q_EMIT stillTryingChanged();
    }
}

API::ReachHandler Page::reach()
{
    // The handler can outlive the page, so it holds a guarded pointer and does nothing once the
    // page is gone.
    return [self = QPointer<Page>(this)](bool reached) {
        if (self)
            self->setStillTrying(!reached);
    };
}

void Page::setError(const std::optional<QString> &error)
{
    if (m_error != error) {
        m_error = error;
        Q_EMIT errorChanged();
    }
}

void Page::setPoints(const std::optional<qint64> &points)
{
    if (m_points != points) {
        m_points = points;
        Q_EMIT pointsChanged();
    }
}

void Page::setModel(const QString &model)
{
    if (m_model != model) {
        m_model = model;
        Q_EMIT modelChanged();
    }
}

void Page::setWhy(const QString &why)
{
    if (m_why != why) {
        m_why = why;
        Q_EMIT whyChanged();
    }
}

void Page::setNext(const QList<NextStudio> &next)
{
    // A list: told on every store.
    m_next = next;
    Q_EMIT nextChanged();
}

QString Page::unfinishedSentence()
{
    return tr2(QStringLiteral("Tamsor couldn't finish this one. Try again."),
               QStringLiteral("لم يكتمل العمل. حاول مرة أخرى."));
}

QString Page::lostSentence()
{
    return tr2(QStringLiteral("This didn't reach Tamsor before the app closed. Try again."),
               QStringLiteral("لم يصل هذا إلى تامسور قبل إغلاق التطبيق. حاول مرة أخرى."));
}

// Without a steer this asks for a page from the text alone. With one, the version on screen goes
// along as "previous", so the steer applies to what the user is looking at; if there is none, the
// steer is left out.
QJsonObject Page::body(const std::optional<QString> &steer) const
{
    QJsonObject body{{QStringLiteral("studio"), m_studio.key},
                     {QStringLiteral("text"), m_text},
                     {QStringLiteral("lang"), Lang::current()},
                     {QStringLiteral("profile"), Settings::string(QStringLiteral("profile")).value_or(QStringLiteral("me"))}};
    if (m_image)
        body.insert(QStringLiteral("image"), *m_image);
    const auto shown = page();
    if (steer && shown) {
        QJsonArray blocks;
        for (const auto &b : shown->blocks) {
            auto j = b.j;
            // The type is held apart from the block's JSON, so it is written back in before
            // sending.
            j.insert(QStringLiteral("type"), b.type);
            blocks.append(j);
        }
        body.insert(QStringLiteral("steer"), *steer);
        body.insert(QStringLiteral("previous"), QJsonObject{{QStringLiteral("title"), shown->title},
                                                            {QStringLiteral("summary"), shown->summary},
                                                            {QStringLiteral("blocks"), blocks}});
    }
    return body;
}

void Page::request(const QString &steer)
{
    // An empty string means a fresh page, not a change with empty wording. The task runs on
    // without its handle.
    auto task = make(steer.isEmpty() ? std::nullopt : std::optional<QString>(steer));
    Q_UNUSED(task);
}

QCoro::Task<> Page::make(std::optional<QString> steer)
{
    // A second request during a run is dropped, not queued. Nothing suspends between this check
    // and `setRunning(true)` in `fill`, so two calls can't both pass it.
    if (m_running)
        co_return;
    QPointer<Page> self(this);
    const auto job = QUuid::createUuid();
    PendingWork work;
    work.id = job;
    work.kind = PendingWork::Kind::Page;
    work.text = m_text;
    work.studio = m_studio.key;
    work.page = m_id;
    work.steer = steer;
    // Recorded before sending, under the same id the request carries, so a job cut off by the app
    // closing can still be followed through `pickUp`.
    PendingJobs::shared().add(work);

    // Read before the new version exists.
    const auto request = body(steer);
    // A refused sign-in: the service may still finish the page, so its record stays for the
    // next start after signing in again.
    auto refused = std::make_shared<bool>(false);
    // While the service can't be reached the screen says so, as it does for an answer.
    const API::ReachHandler reached = reach();
    // The captures live in the lambda object, not in its coroutine, so that object must outlast
    // the call; `fill` holds it by value while it awaits. It doesn't capture the page, which may
    // be destroyed meanwhile.
    Sender sender = [request, job, refused, reached](Handler onEvent) -> QCoro::Task<> {
        const QString path = QStringLiteral("api/ai?action=make");
        const Cancellation never;
        try {
            co_await API::shared().live(path, request, job, true, onEvent, never, reached);
        } catch (const API::Failure &failure) {
            if (failure.status == 401) {
                *refused = true;
                Store::shared().setSignedIn(false);
            }
            // Thrown on so that `fill` still turns it into the page's error.
            throw;
        }
    };
    co_await fill(steer, sender);
    // Any other outcome, failures included, ends the job's record. Only locals are used from here
    // on, as the page may be gone.
    if (!*refused)
        PendingJobs::shared().remove(job);
    Q_UNUSED(self);
}

// Follows a job sent earlier instead of sending it again. True means the page still exists and
// ended without an error; a page already running gives false at once.
QCoro::Task<bool> Page::pickUp(PendingWork work)
{
    if (m_running)
        co_return false;
    QPointer<Page> self(this);
    const auto job = work.id;
    const API::ReachHandler reached = reach();
    Sender sender = [job, reached](Handler onEvent) -> QCoro::Task<> {
        auto place = std::make_shared<API::Place>();
        const Cancellation never;
        try {
            co_await API::shared().follow(job, place, onEvent, never, reached);
        } catch (const API::Lost &) {
            // Replaces the lost-job exception with one whose sentence the user can read; `fill`
            // then shows it.
            throw API::Failure(lostSentence(), 0);
        }
    };
    co_await fill(work.steer, sender);
    co_return self && !self->m_error;
}

QCoro::Task<> Page::fill(std::optional<QString> steer, Sender sender)
{
    QPointer<Page> self(this);
    setRunning(true);
    setError(std::nullopt);
    Version fresh;
    fresh.steer = steer;
    m_versions->append(fresh);
    const int index = m_versions->count() - 1;
    // `setCurrent` is silent when the index doesn't change. The first version lands at index 0
    // while `m_current` is already 0, so the new page has to be announced here.
    if (m_current == index)
        Q_EMIT pageChanged();
    else
        setCurrent(index);
    // Must be set before the sender starts, or the first events would find no version to fill.
    m_filling = index;

    std::optional<QString> failure;
    const Handler handler = [self](const QString &name, const QJsonObject &data) {
        if (self)
            self->take(name, data);
    };
    try {
        co_await sender(handler);
    } catch (const std::exception &e) {
        failure = API::sentenceOf(e);
    } catch (...) {
        failure = unfinishedSentence();
    }
    // Everything below touches members, so a page destroyed during the wait stops here.
    if (!self)
        co_return;

    setStillTrying(false);
    m_filling = -1;
    // A thrown failure replaces an error that came as an event, since it is set later.
    if (failure)
        setError(failure);
    auto *version = m_versions->at(index);
    // Blocks decide, not success: a version cut off after its first block is kept, with the error
    // shown beside it.
    const bool blocks = version && version->blocks()->count() > 0;
    if (!blocks && !m_error)
        setError(unfinishedSentence());
    if (blocks) {
        Haptics::success();
        Pages::shared().keep(*this);
    } else {
        m_versions->removeAt(index);
        // With three earlier versions the new one sat at index 3; once it is removed, the page
        // returns to index 2. With none left the index is 0.
        const int last = m_versions->count() - 1;
        setCurrent(last >= 0 ? last : 0);
        // The page on screen may have been the removed one at the same index.
        Q_EMIT pageChanged();
        Q_EMIT contentChanged();
    }
    // Comes last, so listeners to `runningChanged` find the version list, the error and the
    // current index settled.
    setRunning(false);
}

// Applies one event to the version being filled. Unknown names change nothing except that the
// service counts as reachable again.
void Page::take(const QString &name, const QJsonObject &data)
{
    // A word from the service: it can be reached.
    setStillTrying(false);
    auto *version = m_versions->at(m_filling);
    if (name == QLatin1String("route")) {
        setModel(Json::str(data, QLatin1StringView("name")));
        setWhy(Json::str(data, QLatin1StringView("why")));
    } else if (name == QLatin1String("head")) {
        if (version) {
            version->setTitle(Json::str(data, QLatin1StringView("title")));
            version->setSummary(Json::str(data, QLatin1StringView("summary")));
            Q_EMIT contentChanged();
        }
    } else if (name == QLatin1String("block")) {
        const auto type = data.value(QLatin1String("type"));
        // A block without a text type is skipped, and the blocks after it are still added.
        if (version && type.isString()) {
            version->blocks()->append(PageBlock(type.toString(), data));
            Haptics::light();
            Q_EMIT contentChanged();
        }
    } else if (name == QLatin1String("next")) {
        QList<NextStudio> next;
        const auto list = data.value(QLatin1String("next"));
        if (list.isArray())
            for (const auto &item : list.toArray())
                if (item.isObject())
                    next << NextStudio(item.toObject());
        // Each "next" event replaces the earlier suggestions; one without a list empties them, and
        // entries that are not objects are left out.
        setNext(next);
    } else if (name == QLatin1String("done")) {
        setPoints(Json::optInteger(data, QLatin1StringView("points")));
    } else if (name == QLatin1String("error")) {
        // Only records the message. Later events are still taken, and `fill` decides at the end
        // whether the version stays.
        setError(Json::optStr(data, QLatin1StringView("error")));
    }
}
