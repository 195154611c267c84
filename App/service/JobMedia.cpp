// The media poller and the song join of a Job.
#include "JobMedia.h"

#include "API.h"
#include "Cancel.h"
#include "Files.h"
#include "Ids.h"
#include "Job.h"
#include "Json.h"
#include "Lang.h"
#include "Origin.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <memory>

namespace {

// Held inside a function so that it is built on first use: setMixer can then be called while
// another library is still loading, whatever order the statics start in.
JobMedia::Mix &installedMixer()
{
    static JobMedia::Mix mix;
    return mix;
}

// Multiplies the wait in pollWait; 1 leaves pollEvery as it is.
double &pollScale()
{
    static double scale = 1;
    return scale;
}

// The same address as the service's base: scheme, host and port.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // A port that isn't written counts as -1, so an address that spells out its scheme's default
    // port doesn't match one that leaves it out.
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(-1) == b.port(-1);
}

// The finished media's address: relative ones are resolved against the service's base URL.
// Only https, or the service's own origin, is taken: a reply must not point the app at a file
// of the user's or at a plain-http server elsewhere.
QUrl mediaAddress(const QString &text)
{
    // Strict parsing refuses a malformed address instead of repairing it into something else.
    const QUrl given(text, QUrl::StrictMode);
    if (text.isEmpty() || !given.isValid())
        return {};
    const QUrl base = API::shared().base();
    // A bare path such as /files/a.mp4 takes the base's scheme, host and port, so it passes the
    // origin test below even when the service is on plain http. A full address keeps its own
    // scheme and has to pass by itself.
    const QUrl url = base.resolved(given);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    if (url.scheme() == QLatin1String("https") || sameOrigin(url, base))
        return url;
    return {};
}

// A missing status is no failure, and neither is an unknown word, so the poller keeps asking in
// both cases. The match is exact, including case.
bool failureWord(const std::optional<QString> &status)
{
    return status
        && (*status == QLatin1String("failed") || *status == QLatin1String("nsfw")
            || *status == QLatin1String("canceled"));
}

bool isSong(const QString &kind)
{
    return kind == QLatin1String("audio") || kind == QLatin1String("music");
}

QString couldNotAdd()
{
    return tr2(QStringLiteral("The song couldn't be added to the video."),
               QStringLiteral("تعذّر وضع الأغنية على الفيديو."));
}

// A download that failed, with its reason in parentheses.
struct FetchFailed : std::exception
{
    // The sentence is kept as UTF-8 bytes because what() hands out a pointer that must stay valid
    // as long as the exception does; joinUp turns it back with fromUtf8.
    explicit FetchFailed(const QString &reason)
        : text(tr2(QStringLiteral("The video or the song couldn't be downloaded (%1)."),
                   QStringLiteral("تعذّر تنزيل الفيديو أو الأغنية (%1)."))
                   .arg(reason)
                   .toUtf8())
    {
    }
    QByteArray text;
    const char *what() const noexcept override { return text.constData(); }
};

QNetworkAccessManager &downloads()
{
    // Its own manager: a long download holds up no service request.
    static QPointer<QNetworkAccessManager> manager;
    // The application object owns the manager and deletes it at exit. The QPointer then reads
    // null, so no dangling pointer is used.
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// A short, plain extension from the address, so the file says what it holds.
QString extensionOf(const QUrl &url)
{
    // A path ending in clip.MP4 gives mp4; one with no suffix, or with a suffix longer than five
    // characters, gives bin. The query isn't part of the path and plays no role.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    const QString suffix = QFileInfo(url.path()).suffix();
    return plain.match(suffix).hasMatch() ? suffix.toLower() : QStringLiteral("bin");
}

// Ten minutes. It is used as Qt's transfer timeout, which runs while no bytes move, so a slow
// download that keeps moving may take longer.
constexpr std::chrono::milliseconds kDownloadLimit{600'000};

} // namespace

namespace JobMedia {

void setMixer(Mix mix)
{
    installedMixer() = std::move(mix);
}

// Empty until a mixer is installed, so test it before calling it.
const Mix &mixer()
{
    return installedMixer();
}

void setPollScaleForTesting(double factor)
{
    pollScale() = factor;
}

std::chrono::milliseconds pollWait()
{
    // With a factor of 0.01 the 4000 ms become 40 ms; a factor of 0 gives no wait at all.
    return std::chrono::milliseconds(std::llround(double(pollEvery.count()) * pollScale()));
}

QCoro::Task<QUrl> local(QUrl media)
{
    // Coming back unchanged is also a signal: joinUp deletes a file only when the returned address
    // differs from the one it passed, so the user's own file is left alone.
    if (media.isLocalFile())
        co_return media;
    const bool web = media.scheme() == QLatin1String("https")
        || (media.scheme() == QLatin1String("http") && Origin::isLoopback(media));
    if (!web || media.host().isEmpty())
        co_return media; // the mixer refuses it

    const QString path = Files::tempDir() + QStringLiteral("/tamsor-fetched-") + Ids::stored(Ids::fresh())
        + QLatin1Char('.') + extensionOf(media);
    // Written as it arrives, so a long video never sits whole in memory.
    struct Sink
    {
        QFile file;
        bool ok = true;
        // One short write spoils the whole file: ok never turns true again.
        void take(const QByteArray &bytes)
        {
            if (file.write(bytes) != bytes.size())
                ok = false;
        }
    };
    // Shared with the readyRead handler below, which lives as long as the reply and so may outlast
    // this coroutine's frame.
    auto sink = std::make_shared<Sink>();
    sink->file.setFileName(path);
    if (!sink->file.open(QIODevice::WriteOnly))
        throw FetchFailed(sink->file.errorString());
    // Narrowed to the owner before the request goes out, so no media byte is written under wider
    // permissions.
    sink->file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QNetworkRequest request(media);
    request.setTransferTimeout(int(kDownloadLimit.count()));
    // A redirect from https to plain http isn't followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = downloads().get(request);
    // Runs on every way out, the throw included. Deletion waits for the event loop because the
    // coroutine may have been resumed from one of the reply's own signals.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) {
        r->deleteLater();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, sink] { sink->take(reply->readAll()); });
    co_await Async::finished(reply);
    // Picks up what arrived after the last readyRead.
    sink->take(reply->readAll());
    // QFile buffers its writes, so a full disk may show only here.
    if (!sink->file.flush())
        sink->ok = false;
    sink->file.close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString reason;
    if (reply->error() != QNetworkReply::NoError && status == 0)
        reason = reply->errorString();
    else if (status < 200 || status > 299)
        reason = QStringLiteral("HTTP %1").arg(status);
    else if (!sink->ok)
        reason = sink->file.errorString();
    if (!reason.isEmpty()) {
        // The caller never learns this path when the call throws, so the partial file has to be
        // removed here.
        QFile::remove(path);
        throw FetchFailed(reason);
    }
    co_return QUrl::fromLocalFile(path);
}

} // namespace JobMedia

// The job may be deleted during either wait, so the pointer is tested after each co_await and
// before any use of the job. The loop ends on an address, an error, a failure word or the limit.
QCoro::Task<> Job::poll(QPointer<Job> job, QString requestId)
{
    int made = 0;
    for (;;) {
        try {
            co_await Async::sleep(JobMedia::pollWait());
        } catch (...) {
            // Woken early: ask at once.
        }
        if (!job)
            co_return;
        QJsonObject reply;
        bool answered = true;
        try {
            reply = co_await API::shared().job(requestId);
        } catch (...) {
            answered = false; // not shown; it counts towards the limit
        }
        ++made;
        if (!job)
            co_return;
        if (answered) {
            // Stored first, because the failure check further down reads it back from the job.
            job->setMediaStatus(Json::optStr(reply, QLatin1String("status")));
            const QUrl url = mediaAddress(Json::str(reply, QLatin1String("url")));
            // The address is looked at before the error, so a reply carrying both counts as made.
            // An address that mediaAddress refused is empty here and is treated like none.
            if (!url.isEmpty()) {
                job->setMediaURL(url);
                auto kind = Json::optStr(reply, QLatin1String("kind"));
                // The reply's own kind wins over the route's. With neither, the kind stays unset
                // and joinUp does nothing.
                if (!kind && job->route())
                    kind = job->route()->kind;
                job->setMediaKind(kind);
                co_return;
            }
            if (auto error = Json::optStr(reply, QLatin1String("error"))) {
                job->setError(error);
                co_return;
            }
            if (failureWord(job->mediaStatus())) {
                job->setError(tr2(QStringLiteral("It could not be made."), QStringLiteral("تعذر صنعه.")));
                co_return;
            }
        }
        // Failed requests count too. At 4 s each, 120 rounds make 480 s of waiting, plus the time
        // the requests take; after that polling stops without setting an error.
        if (made >= JobMedia::pollLimit)
            co_return;
    }
}

// Needs both halves and a known kind; otherwise it returns without touching the note. What the job
// made is one half and m_join is the other.
QCoro::Task<> Job::joinUp()
{
    if (m_join.isEmpty() || m_mediaURL.isEmpty() || !m_mediaKind)
        co_return;
    const QString kind = *m_mediaKind;
    if (kind != QLatin1String("video") && !isSong(kind))
        co_return;
    const bool madeVideo = kind == QLatin1String("video");
    // Copied into locals, because the job and its members may be gone after the first co_await
    // below.
    const QUrl video = madeVideo ? m_mediaURL : m_join;
    const QUrl song = madeVideo ? m_join : m_mediaURL;
    setNote(tr2(QStringLiteral("Putting the song on the video…"), QStringLiteral("يضع الأغنية على الفيديو…")));

    QPointer<Job> self(this);
    QUrl joined;
    QString failure;
    QStringList fetched; // our downloaded copies, removed once mixed
    try {
        const QUrl localVideo = co_await JobMedia::local(video);
        // A different address means that local() made a copy. It is listed at once, so it is still
        // removed if fetching the song then throws.
        if (localVideo != video)
            fetched << localVideo.toLocalFile();
        const QUrl localSong = co_await JobMedia::local(song);
        if (localSong != song)
            fetched << localSong.toLocalFile();
        if (JobMedia::mixer())
            joined = co_await JobMedia::mixer()(localVideo, localSong);
        else
            failure = couldNotAdd();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = couldNotAdd();
    }
    // Done before the test of self, so the copies go even when the job was deleted meanwhile, and
    // after a failure as well.
    for (const QString &path : std::as_const(fetched))
        QFile::remove(path);
    if (!self)
        co_return;
    // The made media's address and kind stay as they were, so a failed join doesn't lose what the
    // job produced.
    if (!failure.isEmpty()) {
        setNote(failure);
        co_return;
    }
    setMediaURL(joined);
    // The result is a video even when the job itself made the song.
    setMediaKind(QStringLiteral("video"));
    setJoined(true);
    setNote(tr2(QStringLiteral("The song is on your video."), QStringLiteral("الأغنية على الفيديو الآن.")));
}
