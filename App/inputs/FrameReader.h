#pragma once
// How the camera picker reads a video's frames. The reader (FFmpeg) lives in the Mine library,
// which sits above this one, so it is handed over when that library loads. Without a reader a
// video gives no length and no frames. Main thread only.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QSize>
#include <QUrl>
#include <functional>
#include <optional>

namespace FrameReader {

using Length = std::function<QCoro::Task<std::optional<double>>(QUrl)>;
using At = std::function<QCoro::Task<QImage>(QUrl, double, QSize)>;

void install(Length length, At at);

// How long the video lasts, in seconds; nothing when unknown or when no reader is installed.
QCoro::Task<std::optional<double>> length(QUrl url);
// The frame at `seconds`, shrunk to fit `bound`; a null image when it can't be read.
QCoro::Task<QImage> at(QUrl url, double seconds, QSize bound);

} // namespace FrameReader
