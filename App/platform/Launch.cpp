/*
 * Runs one program with its standard streams on the null device and turns its ending into a bool;
 * the waits are awaited, so the calling thread's event loop keeps running.
 */
#include "Launch.h"

#include <QCoro/QCoroProcess>
#include <QProcess>

using namespace std::chrono_literals;

namespace Launch {

QCoro::Task<bool> helper(QString path, QStringList arguments)
{
    if (path.isEmpty())
        co_return false;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    auto run = qCoro(process);
    process.start();
    const bool started = co_await run.waitForStarted(5s);
    if (!started)
        co_return false;
    const bool finished = co_await run.waitForFinished(30s);
    if (!finished) {
        // The local QProcess would kill a running child and block in its destructor, so the child
        // is ended here under an awaited wait.
        process.kill();
        co_await run.waitForFinished(2s);
        co_return true;
    }
    co_return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace Launch
