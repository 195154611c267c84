#pragma once
// Resuming the pages and builds left unfinished at the last launch. The page and build
// subsystems install these when they are part of the app; while one is missing its leftover
// records stay in the pending-work file, to be resumed by a later launch that has it.
#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

#include "PendingJobs.h"
#include "StudioInfo.h"

struct PickUp
{
    // The page of a leftover make: the kept page with the record's page id (with its earlier
    // versions) rebuilt for the studio, else a new page for the studio, the record's text and
    // page id.
    std::function<QObject *(const PendingWork &work, const StudioInfo &studio)> page;
    // Follows the page's interrupted make from the record; true when it ended without an error.
    std::function<QCoro::Task<bool>(QObject *page, PendingWork work)> pickUpPage;
    // The build session of a leftover build (its project id and title, no slug).
    std::function<QObject *(const PendingWork &work)> build;
    // Follows the build's log from the start; true when it ended without an error with a project.
    std::function<QCoro::Task<bool>(QObject *session, PendingWork work)> pickUpBuild;

    // The app's one set.
    static PickUp &installed();
};
