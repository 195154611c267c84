/*
 * Resolves the print entry point in the on-demand library, starts one job and waits for its
 * finished signal; an empty PDF becomes a thrown Error that carries the job's own sentence.
 */
#include "PagePrinter.h"

#include "Lang.h"
#include "OnDemand.h"

#include <QCoroSignal>
#include <QPointer>
#include <memory>

namespace PagePrinter {

QCoro::Task<QByteArray> pdf(QString html, std::chrono::milliseconds within)
{
    const auto start = OnDemand::entry<Start>(library, entry);
    if (!start)
        throw Error(tr2(QStringLiteral("Couldn't start the PDF printer."), QStringLiteral("تعذّر تشغيل طابعة PDF.")));
    // The job stops itself within the limit and always reports.
    std::unique_ptr<PrintJob> job(start(html, int(within.count()), nullptr));
    // job is a local of the coroutine, so it lives through the wait and is deleted on return or
    // throw alike.
    const auto [bytes, error] = co_await qCoro(job.get(), &PrintJob::finished);
    if (bytes.isEmpty())
        throw Error(error);
    co_return bytes;
}

} // namespace PagePrinter
