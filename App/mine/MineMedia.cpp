#include "MineMedia.h"

#include "JobMedia.h"
#include "Lang.h"
#include "Mixer.h"
#include "OnDemand.h"

// The mixer's errors live here, below the media library, so that what it throws is one type
// for every library that catches it.
namespace Mixer {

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

} // namespace Mixer

namespace MineMedia {

QCoro::Task<QImage> firstFrame(QUrl video)
{
    const auto first = OnDemand::entry<FirstFrameEntry>(library, "tamsor_mine_first_frame");
    if (!first)
        co_return QImage();
    co_return co_await first(std::move(video));
}

QCoro::Task<QUrl> join(QUrl video, QUrl song)
{
    const auto mix = OnDemand::entry<JoinEntry>(library, "tamsor_mine_join");
    if (!mix)
        throw Mixer::Failed{};
    co_return co_await mix(std::move(video), std::move(song));
}

} // namespace MineMedia

namespace {
// Jobs put songs under videos through this mixer; the job model sits below this library, so
// the mixer is handed to it when the library loads. The media library itself comes with the
// first join.
void offerToJobs()
{
    JobMedia::setMixer([](QUrl video, QUrl song) { return MineMedia::join(std::move(video), std::move(song)); });
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(offerToJobs)
