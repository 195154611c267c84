#pragma once
// The first frame of a video as a picture, upright: the track's display matrix (or, in files
// that only carry it as a tag, its "rotate" angle) is applied, mirroring included.
//
// Decoding runs on a worker thread; the task completes on the caller's thread. A local file is
// read through the "file" protocol alone; a web address through http(s) alone, with no
// credentials of ours and a time limit. Only video containers are opened: a picture, a
// playlist or a file that points at other files gives no frame. Sound-only files and a song's
// cover picture give none either.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QUrl>

namespace VideoFrame {

// The first frame, or a null image when the video can't be read. Never throws.
QCoro::Task<QImage> first(QUrl url);

// The same work on the calling thread.
[[nodiscard]] QImage firstNow(const QUrl &url) noexcept;

} // namespace VideoFrame
