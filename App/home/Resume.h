#pragma once
// Picking up the work left unfinished at the last launch: every leftover run, page and build is
// followed to its end so that its result reaches Mine, and the newest one comes back on screen
// when the user has not moved on yet (the tabs show and it is less than an hour old). The rest
// finish in the background and say so with a toast when they are ready in Mine.
#include <QDateTime>
#include <QString>

class Home;
class PendingJobs;

namespace Resume {

// Takes the list's leftovers (newest first, once per list) and starts one task for each; returns
// at once. The tasks outlive the home screen; list must live as long as they run.
void pickUp(Home &home, PendingJobs &list, const QDateTime &now = QDateTime::currentDateTimeUtc());

// How old the newest leftover may be to come back on screen, in seconds.
inline constexpr qint64 showWithin = 3600;

[[nodiscard]] QString readySentence();
[[nodiscard]] QString lostSentence();
[[nodiscard]] QString stoppedSentence();

} // namespace Resume
