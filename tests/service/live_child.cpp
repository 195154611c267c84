// A copy of the app's job layer in a process of its own, so a test can kill it mid-stream and
// start it again, as a user quitting (or the app crashing) and relaunching would.
//   live_child run <apiBase> <job id> <brief>   records the work, runs it live, removes it
//   live_child resume <apiBase>                 resumes every leftover from the job log
// Prints "DATA <folder>", one "EVENT <name> <data>" per event and "END <outcome>", flushed.
#include "API.h"
#include "Files.h"
#include "Ids.h"
#include "Json.h"
#include "PendingJobs.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void handler(const QString &name, const QJsonObject &data)
{
    say(QStringLiteral("EVENT %1 %2").arg(name, QString::fromUtf8(Json::compact(data))));
}

QCoro::Task<int> runJob(QUuid id, QString brief)
{
    PendingWork work;
    work.id = id;
    work.kind = PendingWork::Kind::Run;
    work.text = brief;
    work.title = brief.left(60);
    work.thread = Ids::fresh();
    PendingJobs::shared().add(work);
    say(QStringLiteral("RECORDED"));
    const QJsonObject body{{QStringLiteral("brief"), brief}};
    try {
        co_await API::shared().live(QStringLiteral("api/ai?action=run"), body, id, true, handler);
        say(QStringLiteral("END ok"));
    } catch (const std::exception &e) {
        say(QStringLiteral("END failed %1").arg(QString::fromUtf8(e.what())));
    }
    PendingJobs::shared().remove(id);
    co_return 0;
}

QCoro::Task<int> resume()
{
    const auto leftovers = PendingJobs::shared().takeLeftovers();
    say(QStringLiteral("LEFT %1").arg(leftovers.size()));
    for (const auto &work : leftovers) {
        try {
            co_await API::shared().follow(work.id, std::make_shared<API::Place>(), handler);
            say(QStringLiteral("END ok"));
        } catch (const std::exception &e) {
            say(QStringLiteral("END failed %1").arg(QString::fromUtf8(e.what())));
        }
        PendingJobs::shared().remove(work.id);
    }
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    const auto args = app.arguments();
    if (args.size() < 3)
        return 2;
    Settings::set(QStringLiteral("apiBase"), args[2]);
    Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
    say(QStringLiteral("DATA %1 %2").arg(Files::dataDir(), PendingJobs::shared().ownsFile() ? "owner" : "refused"));

    QTimer::singleShot(0, [&] {
        auto work = [&]() -> QCoro::Task<> {
            if (args[1] == QLatin1String("run") && args.size() >= 5)
                co_await runJob(Ids::parse(args[3]), args[4]);
            else if (args[1] == QLatin1String("resume"))
                co_await resume();
            QCoreApplication::quit();
        };
        work();
    });
    return app.exec();
}
