#pragma once
// What a job's media poller and song join (Job::startPoller, Job::joinUp) need from outside the
// job model. The mixer lives in Mine, above this library, so it installs itself here when its
// library loads; the app links it, and a job without it reports that the song couldn't be added.
#include <QCoro/QCoroTask>
#include <QUrl>
#include <chrono>
#include <functional>

namespace JobMedia {

// Puts the song under the video and returns the new local file; throws an exception whose
// what() is the sentence for the user.
using Mix = std::function<QCoro::Task<QUrl>(QUrl video, QUrl song)>;
void setMixer(Mix mix);
[[nodiscard]] const Mix &mixer();

// The poller asks every 4 s, at most 120 times. Tests multiply the wait, never the count.
inline constexpr std::chrono::milliseconds pollEvery{4000};
inline constexpr int pollLimit = 120;
void setPollScaleForTesting(double factor);
[[nodiscard]] std::chrono::milliseconds pollWait();

// A half of the join that is a web address is downloaded into the private temporary folder
// first: the mixer reads local files only. https anywhere, plain http only on this machine;
// the session token is never sent. Local files come back unchanged.
QCoro::Task<QUrl> local(QUrl media);

} // namespace JobMedia
