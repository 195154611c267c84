// The pending-work file: any bytes in "pending.json" give a list of whole records (bad ones
// skipped one by one), and every record read writes and reads back as itself.
#include "FuzzStore.h"
#include "PendingJobs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::app();
    if (FuzzStore::file(QStringLiteral("pending.json"), data, size).isEmpty())
        return 0;
    // A fixed "now" far enough on that the seeds' records are still young.
    const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    PendingJobs jobs(FuzzStore::folder(), now);
    for (const PendingWork &work : jobs.items()) {
        const auto again = PendingWork::fromJson(work.toJson());
        Fuzz::check(again.has_value(), "a record read does not read back");
        Fuzz::check(again->toJson() == work.toJson(), "a record read back differs");
    }
    return 0;
}
