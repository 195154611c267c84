// The page layer in a process of its own, so a test can kill it while a page streams and then
// play the next launch:   page_child <apiBase> <studio key> <request text>
// Prints "DATA <folder>", "RECORDED" once the make is recorded, one "BLOCK <n>" per block.
#include "Files.h"
#include "Page.h"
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
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    const auto args = app.arguments();
    if (args.size() < 4)
        return 2;
    Settings::set(QStringLiteral("apiBase"), args[1]);
    Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
    say(QStringLiteral("DATA %1").arg(Files::dataDir()));
    StudioInfo studio;
    studio.key = args[2];
    auto *page = new Page(studio, args[3], QUuid::createUuid(), &app);
    QObject::connect(page, &Page::contentChanged, page, [page] {
        if (auto *v = page->pageItem(); v && v->blocks()->count() > 0)
            say(QStringLiteral("BLOCK %1").arg(v->blocks()->count()));
    });
    QObject::connect(page, &Page::runningChanged, page, [page] {
        if (page->running() && !PendingJobs::shared().items().isEmpty())
            say(QStringLiteral("RECORDED"));
        if (!page->running())
            QCoreApplication::quit();
    });
    QTimer::singleShot(0, page, [page] { page->request(); });
    return app.exec();
}
