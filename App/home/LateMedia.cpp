#include "LateMedia.h"

#include "Cancel.h"
#include "Job.h"

namespace LateMedia {

namespace {

bool stillMaking(const Job *job)
{
    return job && !job->error() && job->mediaURL().isEmpty() && job->mediaStatus();
}

} // namespace

QCoro::Task<> wait(QPointer<Job> job, std::chrono::milliseconds step)
{
    for (int i = 0; i < mostPasses && stillMaking(job); ++i) {
        try {
            co_await Async::sleep(step);
        } catch (const Cancelled &) {
            // A cancelled pass still counts as one.
        }
    }
}

} // namespace LateMedia
