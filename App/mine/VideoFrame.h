#pragma once
// A frame of a video as a picture (the first one, or the one shown at a time), upright: the track's display matrix (or, in files
// that only carry it as a tag, its "rotate" angle) is applied, mirroring included.
//
// Decoding runs on a worker thread; the task completes on the caller's thread. A local file is
// read through the "file" protocol alone; a web address through http(s) alone, with no
// credentials of ours and a time limit. Only video containers are opened: a picture, a
// playlist or a file that points at other files gives no frame. Sound-only files and a song's
// cover picture give none either.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QSize>
#include <QUrl>
#include <optional>

namespace VideoFrame {

// The first frame, or a null image when the video can't be read. Never throws.
QCoro::Task<QImage> first(QUrl url);

// The same work on the calling thread.
[[nodiscard]] QImage firstNow(const QUrl &url) noexcept;

// How long the video lasts, in seconds; nothing when its file doesn't say (or can't be read).
QCoro::Task<std::optional<double>> length(QUrl url);
[[nodiscard]] std::optional<double> lengthNow(const QUrl &url) noexcept;

// The frame shown at `seconds` (the last one for a time past the end), upright, shrunk to fit
// `bound` when it is larger (never enlarged); a null image when the video can't be read.
QCoro::Task<QImage> at(QUrl url, double seconds, QSize bound);
[[nodiscard]] QImage atNow(const QUrl &url, double seconds, QSize bound) noexcept;

} // namespace VideoFrame
