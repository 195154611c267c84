#include "Mixer.h"

#include "Files.h"
#include "Ids.h"
#include "FrameReader.h"
#include "JobMedia.h"
#include "Lang.h"
#include "MediaWork.h"
#include "VideoFrame.h"
#include "Workers.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>


namespace Mixer {

// ---- errors ----------------------------------------------------------------------------------

QString Failed::description()
{
    return tr2(QStringLiteral("The song couldn't be added to the video."),
               QStringLiteral("تعذّر وضع الأغنية على الفيديو."));
}

const char *Failed::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}

MediaError::MediaError(QString d, bool w)
    : detail(std::move(d))
    , writing(w)
{
}

QString MediaError::description() const
{
    const QString sentence = writing
        ? tr2(QStringLiteral("The video with the song couldn't be written"),
              QStringLiteral("تعذّرت كتابة الفيديو مع الأغنية"))
        : tr2(QStringLiteral("The video or the song couldn't be read"),
              QStringLiteral("تعذّرت قراءة الفيديو أو الأغنية"));
    return detail.isEmpty() ? sentence + QLatin1Char('.')
                            : sentence + QStringLiteral(" (") + detail + QStringLiteral(").");
}

const char *MediaError::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}
namespace {

QThreadPool *workers()
{
    static Workers pool(2);
    return pool.get();
}

struct Outcome
{
    QString path;
    std::exception_ptr error;
};

} // namespace

QString freshOutputPath()
{
    return Files::tempDir() + QStringLiteral("/tamsor-joined-") + Ids::stored(Ids::fresh()) + QStringLiteral(".mp4");
}

void mix(const QString &video, const QString &song, const QString &output)
{
    // The work is FFmpeg's, in the media library: loaded with the first mix.
    const auto mixInto = OnDemand::entry<MediaWork::MixInto>(MediaWork::library, "tamsor_mixer_mix_into");
    if (!mixInto)
        throw MediaError(tr2(QStringLiteral("the media library is missing"), QStringLiteral("مكتبة الوسائط غير موجودة")));
    const QString part = output + QStringLiteral(".part");
    try {
        mixInto(video, song, part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    QFile::remove(output);
    if (!QFile::rename(part, output)) {
        QFile::remove(part);
        throw MediaError(QString(), true);
    }
}

QCoro::Task<QUrl> join(QUrl video, QUrl song)
{
    // Only files on this machine; anything else would need the library's network protocols.
    if (!video.isLocalFile() || !song.isLocalFile())
        throw Failed{};
    const QString videoPath = video.toLocalFile(), songPath = song.toLocalFile();
    const QString output = freshOutputPath();
    // The future is a named variable: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<Outcome> work = QtConcurrent::run(workers(), [videoPath, songPath, output] {
        Outcome o;
        try {
            mix(videoPath, songPath, output);
            o.path = output;
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    });
    const Outcome outcome = co_await work;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return QUrl::fromLocalFile(outcome.path);
}

} // namespace Mixer

namespace {
// Jobs put songs under videos through this mixer; the job model sits below this library, so
// the mixer is handed to it when the library loads.
void offerToJobs()
{
    JobMedia::setMixer([](QUrl video, QUrl song) { return Mixer::join(std::move(video), std::move(song)); });
    // The camera picker turns a filmed video into photos through the same reader.
    FrameReader::install([](QUrl url) { return VideoFrame::length(std::move(url)); },
                         [](QUrl url, double seconds, QSize bound) { return VideoFrame::at(std::move(url), seconds, bound); });
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(offerToJobs)
