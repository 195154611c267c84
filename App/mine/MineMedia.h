#pragma once
// Mine's media work as the rest of the app reaches it. The work itself (Mixer, VideoFrame) uses
// FFmpeg and lives in the library tamsor_minemedia, which is loaded the first time a video's
// first frame or a join is asked for, not when the app starts.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QUrl>

namespace MineMedia {

// The library that holds the media work, and its entries (extern "C").
inline constexpr const char *library = "tamsor_minemedia";
using FirstFrameEntry = QCoro::Task<QImage> (*)(QUrl);
using JoinEntry = QCoro::Task<QUrl> (*)(QUrl, QUrl);

// VideoFrame::first: the first frame of a video, upright; a null image when the video can't be
// read or the media library can't be loaded. Never throws.
QCoro::Task<QImage> firstFrame(QUrl video);

// Mixer::join: the song put under the video, as a new file. Throws Mixer::Failed when the media
// library can't be loaded, and what Mixer::join throws.
QCoro::Task<QUrl> join(QUrl video, QUrl song);

} // namespace MineMedia
