#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <chrono>

class Job;

namespace LateMedia {

// A pass of the wait, and the most passes: at most eight minutes in all.
inline constexpr std::chrono::milliseconds pass{2000};
inline constexpr int mostPasses = 240;

// Waits while a finished job's media is still being made: the job has no error, no media
// address and a media status. The job's own media polling fills those in meanwhile. Returns at
// once when the job is already past that, and when the job goes away.
QCoro::Task<> wait(QPointer<Job> job, std::chrono::milliseconds step = pass);

} // namespace LateMedia
