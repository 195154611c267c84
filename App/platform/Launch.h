#pragma once
// Desktop helper programs (xdg-open, xdg-email), run with an argument list and never through
// a shell. Main thread.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace Launch {
// Runs the program at path: true when it ended well, or is still running after a while (some
// apps keep their opener waiting while their window is open); false when path is empty, it
// could not start or it failed (nothing set up to do what it was asked).
QCoro::Task<bool> helper(QString path, QStringList arguments);
} // namespace Launch
