#pragma once
// A date as a phrase relative to now ("yesterday", "2 hours ago", "in 3 days"), worded by ICU
// in the given language: named forms where the language has them, whole units otherwise,
// the largest unit that is not zero. Any thread.
#include <QDateTime>
#include <QString>

namespace RelativeDate {
[[nodiscard]] QString phrase(const QDateTime &when, const QString &lang, const QDateTime &now = QDateTime::currentDateTime());
} // namespace RelativeDate
