/*
 * Turns the service's event stream into the observable state of one request. take() either queues
 * an event behind a media write or passes it to apply(), which hands it to the handler for its
 * name; the handlers mostly go through setters that notify on change. Streamed text takes a detour
 * through m_waiting and reaches m_text in flush(). Media is decoded and written on a pool thread,
 * after which finishJob() sets the result and applyBacklog() catches up with the events that
 * waited. The last part converts the fields for QML.
 */
#include "Job.h"

#include "Cancel.h"
#include "Files.h"
#include "Ids.h"
#include "Json.h"
#include "Lang.h"
#include "PendingJobs.h"
#include "Picture.h"
#include "Text.h"

#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

// What became of a "job" event's media: written, failed, absent, and the decoded partial picture.
struct JobMediaOutcome
{
    // None also covers media that was sent but did not decode; Failed means the bytes were good
    // and the file could not be written. finishJob() reports only the second to the user.
    enum class Written { None, Kept, Failed };
    Written song = Written::None;
    Written video = Written::None;
    Written picture = Written::None;
    QImage partial;
};
using Written = JobMediaOutcome::Written;

namespace {

const QString kText = QStringLiteral("text");

int clampedInt(qint64 v)
{
    // Numbers beyond the range of int stop at its limit instead of wrapping: 3000000000 becomes
    // 2147483647.
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<int> optInt(const QJsonObject &o, QLatin1StringView key)
{
    if (auto v = Json::optInteger(o, key))
        return clampedInt(*v);
    return std::nullopt;
}

template <class T>
QVariant variant(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Assigns and says whether the value changed.
template <class T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Pictures compare as objects: the same image data, not equal-looking pixels.
bool assignImage(QImage &field, const QImage &value)
{
    if (field.isNull() && value.isNull())
        return false;
    // Copies of one QImage share a cache key until one of them is modified. A picture decoded
    // again from the same bytes has a new key and counts as a change.
    if (!field.isNull() && !value.isNull() && field.cacheKey() == value.cacheKey())
        return false;
    field = value;
    return true;
}

// An address from the service is only ever taken over https: a file or other scheme in an
// event must not make the app open something of the user's.
QUrl httpsAddress(const QString &text)
{
    // The test is case-sensitive and runs before parsing, so an address written with "HTTPS:" is
    // refused too.
    if (!text.startsWith(QLatin1String("https:")))
        return {};
    const QUrl url(text, QUrl::StrictMode);
    // One rule with the links of answers: https, and a host ("https:x" and "https:/etc/passwd"
    // name nothing on the web).
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

// A stored media name is joined into our data folder: a plain name only, so a synced record
// cannot point anywhere else.
bool plainFileName(const QString &name)
{
    // "song.mp3" passes, while "../song.mp3" and "a\b" do not. The backslash is refused on every
    // platform.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// A "job" event's media, decoded and written off the main thread.
struct MediaWork
{
    std::optional<QString> audio, video, image, partial;
    QString songPath, videoPath, picturePath;

    // Asks only whether a key was there, not whether it decodes. Broken Base64 still goes through
    // the worker and comes back as None.
    [[nodiscard]] bool any() const { return audio || video || image || partial; }
};

// Standard Base64; anything that does not decode, or decodes to nothing, counts as missing.
std::optional<QByteArray> decode(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Characters outside Latin-1 turn into '?', which is not Base64, so strict decoding rejects
    // the whole text rather than skipping them.
    auto result = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return std::nullopt;
    return std::move(result.decoded);
}

Written keep(const std::optional<QString> &base64, const QString &path)
{
    const auto bytes = decode(base64);
    // Nothing touches the disk unless there are bytes to write, so a file already at this path
    // survives a missing or broken text.
    if (!bytes)
        return Written::None;
    return Files::writeAtomic(path, *bytes) ? Written::Kept : Written::Failed;
}

} // namespace

namespace {
// Runs on a pool thread. It works on copied strings and paths and must not reach into the Job,
// which belongs to the main thread.
JobMediaOutcome writeMedia(const MediaWork &work)
{
    JobMediaOutcome out;
    out.song = keep(work.audio, work.songPath);
    out.video = keep(work.video, work.videoPath);
    out.picture = keep(work.image, work.picturePath);
    // A partial picture is only decoded into memory; it gets no file and no Written state.
    if (const auto bytes = decode(work.partial))
        out.partial = Picture::readBytes(*bytes, 0).image;
    return out;
}
} // namespace

// Takes a QPointer because the job may be deleted during the pause. If an early wake were not
// caught, flush() would be skipped and m_flushing would stay true, so takeText() would schedule no
// further move until some other event flushed.
QCoro::Task<> Job::flushLater(QPointer<Job> job)
{
    try {
        co_await Async::sleep(flushDelay);
    } catch (...) {
        // Woken early: show the text at once.
    }
    if (job)
        job->flush();
}

// Construction

Job::Job(const QUuid &id, const QString &brief, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_brief(brief)
    , m_thread(Ids::fresh())
    , m_started(QDateTime::currentDateTimeUtc())
{
}

Job::Job(const QString &brief, std::optional<QUuid> thread, QObject *parent)
    : Job(Ids::fresh(), brief, parent)
{
    // The delegated constructor has already made up a thread id; a given one replaces it.
    if (thread)
        m_thread = *thread;
}

Job::Job(const Kept &c, QObject *parent)
    : Job(c.id, c.brief, parent)
{
    // Fields are assigned directly here, since no observer can be connected before the constructor
    // returns.
    m_thread = c.thread;
    m_title = c.title;
    m_prompt = c.prompt;
    m_text = c.text;
    // Read through the route dictionary like every other route: the display name is the model.
    m_route = Route::from(QJsonObject{{QStringLiteral("kind"), c.kind},
                                      {QStringLiteral("name"), c.model},
                                      {QStringLiteral("provider"), c.provider},
                                      {QStringLiteral("model"), c.model},
                                      {QStringLiteral("why"), c.why.value_or(QString())}});
    m_checks = c.checks;
    m_points = c.points;
    m_checkScore = c.score;
    // Address and status are set together. A record whose file name is not plain still opens with
    // its text, but without media.
    if (c.file && plainFileName(*c.file)) {
        m_mediaURL = QUrl::fromLocalFile(Files::dataDir() + QLatin1Char('/') + *c.file);
        m_mediaStatus = QStringLiteral("completed");
    }
    m_mediaKind = c.mediaKind;
    m_joined = c.joined;
    // A reopened job counts as done from the start. Its m_started is the moment of reopening,
    // because Kept carries no date, and m_seconds stays empty.
    m_done = true;
}

Job::Job(const PendingWork &work, QObject *parent)
    : Job(work.id, work.text, parent)
{
    if (work.thread)
        m_thread = *work.thread;
    m_title = work.title;
    // takeDone() measures from here, so the seconds of a resumed job include the time before it
    // was resumed.
    m_started = work.date;
}

// Events

void Job::take(const QString &event, const QJsonObject &data)
{
    // Done before the queue test: an event that has to wait still shows that the service can be
    // reached.
    setStillTrying(false);
    // Looks at the backlog as well as the running write, so an event handed in while older ones
    // are still waiting lines up behind them.
    if (settling()) {
        m_backlog.append({event, data});
        return;
    }
    apply(event, data);
}

QCoro::Task<> Job::settled()
{
    // settlingChanged is emitted when settling starts and when it ends, so the state is tested
    // again after each wake. With nothing pending there is no wait at all.
    while (settling())
        co_await qCoro(this, &Job::settlingChanged);
}

void Job::apply(const QString &event, const QJsonObject &data)
{
    // Text gathered so far reaches the screen before anything that came after it.
    if (event != kText || Json::boolean(data, QLatin1String("again")))
        flush();

    // A name not found in this chain changes nothing beyond the flush above.
    if (event == QLatin1String("route"))
        takeRoute(data);
    else if (event == QLatin1String("prompt"))
        takePrompt(data);
    else if (event == kText)
        takeText(data);
    else if (event == QLatin1String("answered"))
        setAnswered(true);
    else if (event == QLatin1String("council")) {
        m_council.append({Json::str(data, QLatin1String("model")), Json::str(data, QLatin1String("text"))});
        Q_EMIT councilChanged();
    } else if (event == QLatin1String("fixing")) {
        setFixing(Json::str(data, QLatin1String("fix")));
        // Only arms the replacement. The old answer stays on screen until the first "again" chunk
        // comes, and later "again" chunks are added to the new one.
        m_restart = true;
    } else if (event == QLatin1String("check"))
        takeCheck(data);
    else if (event == QLatin1String("job"))
        takeJob(data);
    else if (event == QLatin1String("done"))
        takeDone(data);
    else if (event == QLatin1String("next"))
        setNext(Json::strings(data, QLatin1String("items")));
    else if (event == QLatin1String("search"))
        takeSearch(data);
    else if (event == QLatin1String("retry"))
        takeRetry(data);
    else if (event == QLatin1String("error"))
        takeError(data);
}

void Job::applyBacklog()
{
    // A waiting "job" event can start a write of its own. That sets m_mediaBusy and ends the loop,
    // and the remaining events stay queued until that write finishes and calls this again.
    while (!m_mediaBusy && !m_backlog.isEmpty()) {
        const auto e = m_backlog.takeFirst();
        apply(e.name, e.data);
    }
}

void Job::takeRoute(const QJsonObject &data)
{
    setRoute(Route::from(data));
    // Without the key the earlier answer stands, whereas takePrompt() clears a score that the
    // event does not carry.
    if (auto photo = Json::optBoolean(data, QLatin1String("photo")))
        setPhotoUsed(*photo);
}

void Job::takePrompt(const QJsonObject &data)
{
    setPrompt(Json::optStr(data, QLatin1String("prompt")));
    setPromptScore(optInt(data, QLatin1String("score")));
    setAdded(Json::strings(data, QLatin1String("added")));
}

void Job::takeText(const QJsonObject &data)
{
    // apply() has already flushed for an "again" chunk. Otherwise old text still in m_waiting
    // would end up in front of the new answer after the clearing.
    if (Json::boolean(data, QLatin1String("again")) && m_restart) {
        setText(QString());
        m_restart = false;
    }
    m_waiting += Json::str(data, QLatin1String("t"));
    // Chunks arriving during the pause share one move: pieces at 0, 30 and 70 ms reach the screen
    // together at about 100 ms.
    if (m_flushing)
        return;
    scheduleFlush();
}

void Job::scheduleFlush()
{
    m_flushing = true;
    // The coroutine runs up to its pause and then continues on its own; dropping the returned task
    // does not cancel it.
    flushLater(this);
}

void Job::flush()
{
    m_flushing = false;
    // Usual when a timer fires after another event has already moved the text; no signal goes out
    // then.
    if (m_waiting.isEmpty())
        return;
    const bool had = hasText();
    m_text += m_waiting;
    // The buffer is emptied before any signal, so an observer that causes another flush cannot add
    // the same piece twice.
    const QString piece = std::exchange(m_waiting, QString());
    Q_EMIT textAppended(piece);
    Q_EMIT textChanged();
    if (!had)
        Q_EMIT hasTextChanged();
}

void Job::takeCheck(const QJsonObject &data)
{
    // Each check replaces the whole verdict before it: a score missing from this event clears the
    // old one.
    setCheckScore(optInt(data, QLatin1String("score")));
    QList<Check> checks;
    for (const auto &item : Json::objects(data, QLatin1String("checks")))
        checks.append({Json::boolean(item, QLatin1String("ok")), Json::str(item, QLatin1String("text"))});
    setChecks(checks);
    setFixed(Json::optStr(data, QLatin1String("fixed")));
    setFix(Json::optStr(data, QLatin1String("fix")));
}

void Job::takeJob(const QJsonObject &data)
{
    MediaWork work;
    work.audio = Json::optStr(data, QLatin1String("audio"));
    work.video = Json::optStr(data, QLatin1String("video"));
    work.image = Json::optStr(data, QLatin1String("image"));
    work.partial = Json::optStr(data, QLatin1String("partial"));
    // An event with just a status, an address or a request id needs no worker and is finished
    // within this call.
    if (!work.any()) {
        finishJob(data, {});
        return;
    }
    // Names are taken now: a picture's count is the number of earlier tries at this event.
    const auto mime = Json::optStr(data, QLatin1String("mime"));
    work.songPath = songFile(mime);
    work.videoPath = videoFile();
    work.picturePath = pictureFile(mime);

    // Decoding and writing tens of megabytes must not hold up the window; the events after
    // this one wait in the backlog so none of them overtakes it.
    m_mediaBusy = true;
    showSettling();
    // QPromise can be moved but not copied; the shared pointer lets the task's lambda be copied
    // and keeps the promise alive until the worker is through.
    auto promise = std::make_shared<QPromise<JobMediaOutcome>>();
    auto *watcher = new QFutureWatcher<JobMediaOutcome>(this);
    // Watcher and connection both belong to the job. If the job is deleted first, this handler
    // never runs, while the worker still completes with its own copies.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, data] {
        watcher->deleteLater();
        // Runs while m_mediaBusy is still true, so an event handed in by an observer of these
        // changes joins the backlog. The flag must drop before applyBacklog(), whose loop would
        // not start otherwise, and showSettling() comes last so that it reports the state after
        // the catching up.
        finishJob(data, watcher->future().resultCount() > 0 ? watcher->result() : JobMediaOutcome{});
        m_mediaBusy = false;
        applyBacklog();
        showSettling();
    });
    // Set only after the connection is made, so the finish cannot be missed.
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, work] {
        promise->addResult(writeMedia(work));
        promise->finish();
    });
}

void Job::finishJob(const QJsonObject &data, const JobMediaOutcome &outcome)
{
    const auto completed = QStringLiteral("completed");
    // The service's word goes in first; an accepted address or a written file below overrides it
    // with "completed".
    setMediaStatus(Json::str(data, QLatin1String("status"), QStringLiteral("queued")));
    setNote(Json::optStr(data, QLatin1String("note")));

    bool placed = false; // this event gave the job its media
    if (auto text = Json::optStr(data, QLatin1String("url"))) {
        const auto url = httpsAddress(*text);
        // A refused address leaves the present media as it is.
        if (!url.isEmpty()) {
            setMediaURL(url);
            setMediaStatus(completed);
            placed = true;
        }
    }
    // A file we could not write is not media: no address, and the job says so instead of
    // pointing at a missing file or waiting for it.
    const auto lost = [&](const QString &en, const QString &ar) {
        setNote(tr2(en, ar));
        // With a good address in the same event the media stays "completed" and only the note
        // tells of the failed file.
        if (!placed)
            setMediaStatus(std::nullopt);
    };
    const auto place = [&](const QString &path, const QString &kind) {
        // Runs after the address was handled, so a file written here wins over an address from the
        // same event.
        setMediaURL(QUrl::fromLocalFile(path));
        setMediaKind(kind);
        setMediaStatus(completed);
        placed = true;
    };
    const auto mime = Json::optStr(data, QLatin1String("mime"));
    if (outcome.song == Written::Kept)
        place(songFile(mime), QStringLiteral("audio"));
    else if (outcome.song == Written::Failed)
        lost(QStringLiteral("The song couldn't be saved on this computer."),
             QString::fromUtf8("تعذّر حفظ الأغنية على هذا الحاسوب."));
    if (outcome.video == Written::Kept)
        place(videoFile(), QStringLiteral("video"));
    else if (outcome.video == Written::Failed)
        lost(QStringLiteral("The video couldn't be saved on this computer."),
             QString::fromUtf8("تعذّر حفظ الفيديو على هذا الحاسوب."));
    if (outcome.picture == Written::Kept) {
        // The name is worked out a second time and must match the one written. It does because a
        // "retry" event, which lengthens m_earlier, has to wait in the backlog meanwhile.
        place(pictureFile(mime), QStringLiteral("image"));
        setRetrying(std::nullopt);
    } else if (outcome.picture == Written::Failed) {
        lost(QStringLiteral("The picture couldn't be saved on this computer."),
             QString::fromUtf8("تعذّر حفظ الصورة على هذا الحاسوب."));
        // This try is over; the earlier picture must not stay dimmed as if another were coming.
        setRetrying(std::nullopt);
    }
    if (!outcome.partial.isNull()) {
        setPreview(outcome.partial);
        // Index 0 gives step 1, keeping 0 for "no partial picture"; a missing index counts as 0.
        // The sum is made in 64 bits, so an index of 2147483647 stays there instead of
        // overflowing.
        setPreviewStep(clampedInt(qint64(optInt(data, QLatin1String("index")).value_or(0)) + 1));
    }
    if (auto requestId = Json::optStr(data, QLatin1String("requestId")))
        startPoller(*requestId);
}

void Job::startPoller(const QString &requestId)
{
    // The media poller asks the service for this request's status until the media is ready.
    poll(this, requestId);
}

void Job::takeDone(const QJsonObject &data)
{
    setPoints(optInt(data, QLatin1String("points")));
    setLeft(optInt(data, QLatin1String("left")));
    // Whole seconds, rounded down: 12900 ms gives 12.
    setSeconds(clampedInt(m_started.msecsTo(QDateTime::currentDateTimeUtc()) / 1000));
    // Last, so that observers of doneChanged already find the points and seconds.
    setDone(true);
}

void Job::takeSearch(const QJsonObject &data)
{
    if (auto query = Json::optStr(data, QLatin1String("query"))) {
        m_searches.append(*query);
        Q_EMIT searchesChanged();
    }
    bool added = false;
    for (const auto &item : Json::objects(data, QLatin1String("sources"))) {
        const auto url = httpsAddress(Json::str(item, QLatin1String("url")));
        if (url.isEmpty())
            continue;
        // Covers earlier events as well as this one. The first title seen for an address stays.
        if (m_sourceUrls.contains(url))
            continue;
        m_sourceUrls.insert(url);
        auto title = Json::optStr(item, QLatin1String("title"));
        // Without a title the host stands in; FullyEncoded gives an international name in its
        // "xn--" form.
        m_sources.append({title ? *title : url.host(QUrl::FullyEncoded), url});
        added = true;
    }
    // One signal for the whole event, however many sources it brought.
    if (added)
        Q_EMIT sourcesChanged();
}

void Job::takeRetry(const QJsonObject &data)
{
    // m_mediaURL itself is kept, so the old picture can stay visible until a new one replaces it.
    // The longer m_earlier also gives the next picture a new file name.
    if (!m_mediaURL.isEmpty()) {
        m_earlier.append(m_mediaURL);
        Q_EMIT earlierChanged();
    }
    setRetrying(Json::optStr(data, QLatin1String("why")));
    // Score, checks and preview belong to the try that is being replaced.
    setCheckScore(std::nullopt);
    setChecks({});
    setPreview({});
    setPreviewStep(0);
}

void Job::takeError(const QJsonObject &data)
{
    auto text = Json::optStr(data, QLatin1String("error"));
    // The error has a text after this event even if the service sent none, because an empty
    // optional means the job has not failed. `done` is left alone.
    setError(text ? *text
                  : tr2(QStringLiteral("Tamsor AI stopped part way."), QString::fromUtf8("توقف تامسور في المنتصف.")));
    setErrorCode(Json::optStr(data, QLatin1String("code")));
}

void Job::showSettling()
{
    // Compares with what observers were last told, so a second write started while catching up
    // causes no extra signal.
    if (m_settlingShown == settling())
        return;
    m_settlingShown = settling();
    Q_EMIT settlingChanged();
}

// Media file names

QString Job::shownTitle() const
{
    return Text::shownTitle(m_title, m_brief, 60);
}

QString Job::songFile(const std::optional<QString> &mime) const
{
    const auto type = mime.value_or(QStringLiteral("audio/mpeg"));
    QString ext = QStringLiteral("mp3");
    // "audio/wav" gives wav and "audio/mp4" gives m4a; a missing or unlisted type keeps mp3.
    if (type.contains(QLatin1String("wav")))
        ext = QStringLiteral("wav");
    else if (type.contains(QLatin1String("mp4")) || type.contains(QLatin1String("m4a"))
             || type.contains(QLatin1String("aac")))
        ext = QStringLiteral("m4a");
    return Files::tempDir() + QStringLiteral("/tamsor-song-") + Ids::stored(m_id) + QLatin1Char('.') + ext;
}

QString Job::videoFile() const
{
    return Files::tempDir() + QStringLiteral("/tamsor-video-") + Ids::stored(m_id) + QStringLiteral(".mp4");
}

QString Job::pictureFile(const std::optional<QString> &mime) const
{
    const auto type = mime.value_or(QStringLiteral("image/png"));
    const auto ext = type.contains(QLatin1String("jpeg")) ? QStringLiteral("jpg") : QStringLiteral("png");
    // The number of earlier media keeps tries apart: the first picture ends in "-0.png", the one
    // after a retry in "-1.png". Without it a retry would overwrite the picture that m_earlier
    // points to.
    return Files::tempDir() + QStringLiteral("/tamsor-picture-") + Ids::stored(m_id) + QLatin1Char('-')
        + QString::number(m_earlier.size()) + QLatin1Char('.') + ext;
}

// Setters: notify only on change, except the request and the lists of pairs.

#define TAMSOR_SETTER(Name, field, Type)                                                                     \
    void Job::set##Name(Type v)                                                                              \
    {                                                                                                        \
        if (assign(m_##field, v))                                                                            \
            Q_EMIT field##Changed();                                                                         \
    }

// Each line makes one setter: Title and title give setTitle(), which compares with m_title and
// emits titleChanged(), so these names must agree. The type has to match the member's, since
// assign() deduces a single T from both.
TAMSOR_SETTER(Thread, thread, const QUuid &)
TAMSOR_SETTER(Title, title, const QString &)
TAMSOR_SETTER(PhotoUsed, photoUsed, std::optional<bool>)
TAMSOR_SETTER(Join, join, const QUrl &)
TAMSOR_SETTER(Joined, joined, bool)
TAMSOR_SETTER(Route, route, std::optional<Route>)
TAMSOR_SETTER(Prompt, prompt, std::optional<QString>)
TAMSOR_SETTER(PromptScore, promptScore, std::optional<int>)
TAMSOR_SETTER(Added, added, const QStringList &)
TAMSOR_SETTER(Answered, answered, bool)
TAMSOR_SETTER(CheckScore, checkScore, std::optional<int>)
TAMSOR_SETTER(Fix, fix, std::optional<QString>)
TAMSOR_SETTER(Fixing, fixing, std::optional<QString>)
TAMSOR_SETTER(Fixed, fixed, std::optional<QString>)
TAMSOR_SETTER(MediaURL, mediaURL, const QUrl &)
TAMSOR_SETTER(MediaKind, mediaKind, std::optional<QString>)
TAMSOR_SETTER(MediaStatus, mediaStatus, std::optional<QString>)
TAMSOR_SETTER(Note, note, std::optional<QString>)
TAMSOR_SETTER(PreviewStep, previewStep, int)
TAMSOR_SETTER(Earlier, earlier, const QList<QUrl> &)
TAMSOR_SETTER(Retrying, retrying, std::optional<QString>)
TAMSOR_SETTER(Points, points, std::optional<int>)
TAMSOR_SETTER(Left, left, std::optional<int>)
TAMSOR_SETTER(Searches, searches, const QStringList &)
TAMSOR_SETTER(Next, next, const QStringList &)
TAMSOR_SETTER(Error, error, std::optional<QString>)
TAMSOR_SETTER(ErrorCode, errorCode, std::optional<QString>)
TAMSOR_SETTER(Started, started, const QDateTime &)
TAMSOR_SETTER(Seconds, seconds, std::optional<int>)
TAMSOR_SETTER(Done, done, bool)
TAMSOR_SETTER(StillTrying, stillTrying, bool)

#undef TAMSOR_SETTER

void Job::setText(const QString &v)
{
    // Read before the assignment, because hasText() looks at m_text. Here the answer can go from
    // some text to none as well as the other way.
    const bool had = hasText();
    if (!assign(m_text, v))
        return;
    Q_EMIT textChanged();
    if (had != hasText())
        Q_EMIT hasTextChanged();
}

void Job::setPhoto(const QImage &v)
{
    setPhotos(v.isNull() ? QList<QImage>() : QList<QImage>{v});
}

void Job::setPhotos(const QList<QImage> &v)
{
    QList<QImage> photos;
    // Null pictures are dropped, so a list of only null ones equals an empty list.
    for (const auto &p : v)
        if (!p.isNull())
            photos << p;
    // The sizes are compared first because this form of std::equal takes the second range to be at
    // least as long as the first and would read past its end.
    const bool same = photos.size() == m_photos.size()
        && std::equal(photos.cbegin(), photos.cend(), m_photos.cbegin(),
                      [](const QImage &a, const QImage &b) { return a.cacheKey() == b.cacheKey(); });
    if (same)
        return;
    m_photos = photos;
    // value(0) gives a null picture for an empty list. Both fields are set before the one signal
    // they share.
    m_photo = photos.value(0);
    Q_EMIT photoChanged();
}

QVariantList Job::qmlPhotos() const
{
    QVariantList out;
    for (const auto &p : m_photos)
        out << QVariant::fromValue(p);
    return out;
}

void Job::setPreview(const QImage &v)
{
    if (assignImage(m_preview, v))
        Q_EMIT previewChanged();
}

void Job::setRequest(const QJsonObject &v)
{
    m_request = v;
    Q_EMIT requestChanged();
}

void Job::setCouncil(const QList<CouncilAnswer> &v)
{
    m_council = v;
    Q_EMIT councilChanged();
}

void Job::setChecks(const QList<Check> &v)
{
    m_checks = v;
    Q_EMIT checksChanged();
}

void Job::setSources(const QList<Source> &v)
{
    m_sources = v;
    // The set must follow the list, or takeSearch() would skip addresses no longer shown or repeat
    // ones that are. The https and duplicate tests are in takeSearch(), so callers pass a list
    // that already meets them.
    m_sourceUrls.clear();
    for (const auto &source : m_sources)
        m_sourceUrls.insert(source.url);
    Q_EMIT sourcesChanged();
}

// What QML reads: absent values are undefined, pairs are small objects.

QVariant Job::qmlPhotoUsed() const { return variant(m_photoUsed); }
QVariant Job::qmlRoute() const { return variant(m_route); }
QVariant Job::qmlPrompt() const { return variant(m_prompt); }
QVariant Job::qmlPromptScore() const { return variant(m_promptScore); }
QVariant Job::qmlCheckScore() const { return variant(m_checkScore); }
QVariant Job::qmlFix() const { return variant(m_fix); }
// A fix without a text reads as "" and not as undefined, so a view must compare with undefined; a
// plain truth test would miss it.
QVariant Job::qmlFixing() const { return variant(m_fixing); }
QVariant Job::qmlFixed() const { return variant(m_fixed); }
QVariant Job::qmlMediaKind() const { return variant(m_mediaKind); }
QVariant Job::qmlMediaStatus() const { return variant(m_mediaStatus); }
QVariant Job::qmlNote() const { return variant(m_note); }
QVariant Job::qmlRetrying() const { return variant(m_retrying); }
QVariant Job::qmlPoints() const { return variant(m_points); }
QVariant Job::qmlLeft() const { return variant(m_left); }
QVariant Job::qmlError() const { return variant(m_error); }
QVariant Job::qmlErrorCode() const { return variant(m_errorCode); }
QVariant Job::qmlSeconds() const { return variant(m_seconds); }

QVariantList Job::qmlCouncil() const
{
    QVariantList out;
    // The keys are the names QML reads. Renaming one breaks the views without a compile error.
    for (const auto &c : m_council)
        out.append(QVariantMap{{QStringLiteral("model"), c.model}, {QStringLiteral("text"), c.text}});
    return out;
}

QVariantList Job::qmlChecks() const
{
    QVariantList out;
    for (const auto &c : m_checks)
        out.append(QVariantMap{{QStringLiteral("ok"), c.ok}, {QStringLiteral("text"), c.text}});
    return out;
}

QVariantList Job::qmlSources() const
{
    // Built anew at each read, so a view holds a copy and sees later sources only by reading again
    // after sourcesChanged.
    QVariantList out;
    for (const auto &s : m_sources)
        out.append(QVariantMap{{QStringLiteral("title"), s.title}, {QStringLiteral("url"), s.url}});
    return out;
}
