#pragma once
// Puts a song under a video. The new movie keeps the video's picture exactly as it was (copied,
// not re-encoded, so its rotation and quality stay), its own sound turned down to 0.3, and the
// song at full volume from the start, cut at the end of the video (never repeated) and faded to
// silence over the smaller of a quarter of its used length and 1.5 s. The sound track lasts
// exactly as long as the picture. The result is an MPEG-4 file in the private temporary folder;
// the caller owns it.
//
// Only local files are opened, and only in the containers the service sends (MPEG-4/QuickTime,
// MP3, WAV, ADTS AAC): no network protocol, playlist or file-referencing format of the media
// library can be reached through a file handed in here.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <exception>

namespace Mixer {

// The song can't go under this video: the "video" has no picture, the "song" has no sound, or a
// track can't be carried in an MPEG-4 file.
struct Failed : std::exception
{
    // The sentence for the user, in the language in force when it is read.
    [[nodiscard]] static QString description();
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// The media library failed: a file that can't be read or decoded, or an output that can't be
// written. Carries the library's own words for the details.
struct MediaError : std::exception
{
    explicit MediaError(QString detail, bool writing = false);
    QString detail;
    bool writing = false;
    // A sentence for the user in the language in force, with the details in parentheses.
    [[nodiscard]] QString description() const;
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

// Mixes on a worker thread and completes on the caller's thread with the new file's address.
// video and song must be local file addresses. Throws Failed or MediaError.
QCoro::Task<QUrl> join(QUrl video, QUrl song);

// The same work on the calling thread, writing the movie to output (through a temporary name
// beside it, so output is either whole or absent). Throws Failed or MediaError.
void mix(const QString &video, const QString &song, const QString &output);

// Where join() writes: "tamsor-joined-<UUID>.mp4" in the private temporary folder.
[[nodiscard]] QString freshOutputPath();

} // namespace Mixer
