#include "Resume.h"

#include "API.h"
#include "Catalogue.h"
#include "Home.h"
#include "Job.h"
#include "Keep.h"
#include "Lang.h"
#include "LateMedia.h"
#include "Page.h"
#include "Pages.h"
#include "PendingJobs.h"
#include "PickUp.h"
#include "Store.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

namespace {

// The shown model stays with the home screen; any other goes when its work is over.
void release(QObject *model, const QPointer<Home> &home, bool onScreen)
{
    if (!model)
        return;
    if (home && onScreen)
        model->setParent(home);
    else
        model->deleteLater();
}

QCoro::Task<> resumeRun(QPointer<Home> home, PendingJobs &list, PendingWork work, bool show)
{
    // The job is not the home screen's until its work is over, so it outlives a home screen
    // that is rebuilt meanwhile (a change of language), as the work at the service does.
    QPointer<Job> job = new Job(work, QCoreApplication::instance());
    if (show && home) {
        home->setJob(job);
        home->go(Home::Screen::Result);
    }

    std::optional<QString> failure;
    // Named, not temporaries of the awaited call: a failure thrown through the await must not
    // meet them half destroyed.
    API::EventHandler onEvent = [job](const QString &name, const QJsonObject &data) {
        if (job)
            job->take(name, data);
    };
    // While the service can't be reached the result screen says so, as it does for a live run.
    API::ReachHandler reach = [job](bool reached) {
        if (job)
            job->setStillTrying(!reached);
    };
    const Cancellation never;
    auto following = API::shared().follow(work.id, std::make_shared<API::Place>(), onEvent, never, reach);
    try {
        co_await std::move(following);
    } catch (const API::Failure &f) {
        if (f.status == 401) {
            // An expired sign-in: the record stays for the next launch; nothing is shown or kept.
            failure = QString();
        } else {
            failure = f.message;
        }
    } catch (const API::Lost &) {
        failure = Resume::lostSentence();
    } catch (const API::Transport &t) {
        failure = t.message;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (job)
        job->setStillTrying(false);
    if (failure && failure->isEmpty()) {
        release(job, home, home && home->job() == job);
        co_return;
    }
    if (job)
        co_await job->settled();
    if (!job) {
        co_return;
    }
    if (failure)
        job->setError(*failure);
    else if (!job->error() && !job->done())
        job->setError(Resume::stoppedSentence());

    if (job->error()) {
        keepCreation(job);
        list.remove(work.id);
        co_await Store::shared().refresh();
        release(job, home, home && home->job() == job);
        co_return;
    }

    co_await LateMedia::wait(job);
    const bool kept = keepCreation(job);
    list.remove(work.id);
    // Said only for work that is really in Mine now and was not brought on screen.
    if (home && job && !job->error() && !show && kept)
        home->say(Resume::readySentence());
    co_await Store::shared().refresh();
    release(job, home, home && home->job() == job);
}

QCoro::Task<> resumePage(QPointer<Home> home, PendingJobs &list, PendingWork work, bool show)
{
    const Catalogue &catalogue = home ? *home->catalogue() : Catalogue::shared();
    const auto studio = catalogue.info(work.studio);
    if (!studio) {
        // Only a catalogue that came from the service this run can say the studio is gone; with
        // a failed load the record stays for a later launch.
        if (catalogue.loaded()) {
            list.remove(work.id);
            co_await Store::shared().refresh();
        }
        co_return;
    }
    const auto &pickUp = PickUp::installed();
    if (!pickUp.page || !pickUp.pickUpPage)
        co_return;
    QPointer<QObject> page = pickUp.page(work, *studio);
    if (!page)
        co_return;
    if (!page->parent())
        page->setParent(QCoreApplication::instance());
    if (show && home) {
        home->setPage(page);
        home->go(Home::Screen::Make);
    }
    const bool ended = co_await pickUp.pickUpPage(page, work);
    list.remove(work.id);
    if (ended && !show && home)
        home->say(Resume::readySentence());
    co_await Store::shared().refresh();
    release(page, home, home && home->page() == page);
}

QCoro::Task<> resumeBuild(QPointer<Home> home, PendingJobs &list, PendingWork work, bool show)
{
    const auto &pickUp = PickUp::installed();
    if (!pickUp.build || !pickUp.pickUpBuild)
        co_return;
    // Never put on screen, nor held by the home screen.
    QPointer<QObject> session = pickUp.build(work);
    if (!session)
        co_return;
    if (!session->parent())
        session->setParent(QCoreApplication::instance());
    const bool ended = co_await pickUp.pickUpBuild(session, work);
    list.remove(work.id);
    if (ended && !show && home)
        home->say(Resume::readySentence());
    co_await Store::shared().refresh();
    release(session, home, false);
}

} // namespace

PickUp &PickUp::installed()
{
    // Pages are part of the app: a leftover make comes back as its kept page (earlier versions
    // and all) or as a new page for the record's text and page id.
    static PickUp pickUp = [] {
        PickUp p;
        p.page = [](const PendingWork &work, const StudioInfo &studio) -> QObject * {
            const auto id = work.page.value_or(QUuid::createUuid());
            if (const auto kept = Pages::shared().find(id))
                return Pages::page(*kept, studio);
            return new Page(studio, work.text, id);
        };
        p.pickUpPage = [](QObject *object, PendingWork work) -> QCoro::Task<bool> {
            auto *page = qobject_cast<Page *>(object);
            if (!page)
                co_return false;
            co_return co_await page->pickUp(std::move(work));
        };
        return p;
    }();
    return pickUp;
}

namespace Resume {

QString readySentence()
{
    return tr2(QStringLiteral("What you started is ready in Mine."), QStringLiteral("ما بدأته جاهز في أعمالي."));
}

QString lostSentence()
{
    return tr2(QStringLiteral("This didn't reach Tamsor before the app closed. Try again."),
               QStringLiteral("لم يصل هذا إلى تامسور قبل إغلاق التطبيق. حاول مرة أخرى."));
}

QString stoppedSentence()
{
    return tr2(QStringLiteral("Tamsor AI stopped part way. Try again."),
               QStringLiteral("توقف تامسور في المنتصف. حاول مرة أخرى."));
}

void pickUp(Home &home, PendingJobs &list, const QDateTime &now)
{
    const auto leftovers = list.takeLeftovers();
    const bool tabs = home.screen() == Home::Screen::Tabs;
    const auto recent = now.addSecs(-showWithin);
    QPointer<Home> self(&home);
    for (qsizetype i = 0; i < leftovers.size(); ++i) {
        const auto &work = leftovers[i];
        const bool show = i == 0 && tabs && work.date > recent;
        switch (work.kind) {
        case PendingWork::Kind::Run:
            resumeRun(self, list, work, show);
            break;
        case PendingWork::Kind::Page:
            resumePage(self, list, work, show);
            break;
        case PendingWork::Kind::Build:
            resumeBuild(self, list, work, show);
            break;
        }
    }
}

} // namespace Resume

void Home::pickUpWork()
{
    Resume::pickUp(*this, PendingJobs::shared());
}
