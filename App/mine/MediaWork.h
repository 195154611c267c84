#pragma once
// The FFmpeg work of this library (reading video frames, putting a song under a video) lives in
// a library of its own, tamsor_minemedia, that nothing links: it is loaded the first time a
// video is read or mixed, so the screens that list creations start without FFmpeg. These are
// its entry points, exported with C names; VideoFrame and Mixer call them on their workers.
#include "OnDemand.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <optional>

namespace MediaWork {

inline constexpr const char *library = "tamsor_minemedia";

using FirstFrame = QImage (*)(const QUrl &) noexcept;
using Length = std::optional<double> (*)(const QUrl &) noexcept;
using FrameAt = QImage (*)(const QUrl &, double, QSize) noexcept;
// Writes the mix to `part`; throws Mixer::Failed or Mixer::MediaError.
using MixInto = void (*)(const QString &video, const QString &song, const QString &part);

// Whether the application is ending: a slow read gives up so its worker is free.
[[nodiscard]] bool ending();

} // namespace MediaWork
