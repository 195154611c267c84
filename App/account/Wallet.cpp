/*
 * Picks the one line of words for a points balance and formats its numbers; the calls that take a
 * QVariant first test that it holds Points, so another value gives empty text or no bar.
 */
#include "Wallet.h"

#include "Lang.h"
#include "Store.h"

#include <QLocale>

QString Wallet::summary(const Points &p)
{
    if (p.paused)
        return tr2(QStringLiteral("AI is paused on this account for now."),
                   QStringLiteral("الذكاء متوقف على هذا الحساب مؤقتاً."));
    // Tested before keepGoing, so starter points with both set get the starter words.
    if (p.kind == QLatin1String("starter"))
        return tr2(QStringLiteral("Free starter points. About 4 points for a written answer, more for video and music."),
                   QStringLiteral("نقاط مجانية للبداية. حوالي ٤ نقاط للجواب المكتوب، وأكثر للفيديو والموسيقى."));
    if (p.keepGoing)
        return tr2(QStringLiteral("From your plan, with Keep going on: you won't be stopped."),
                   QStringLiteral("من خطتك، مع تفعيل الاستمرار: لن تتوقف."));
    return tr2(QStringLiteral("Left this month from your plan and packs."),
               QStringLiteral("المتبقي هذا الشهر من خطتك وباقاتك."));
}

QString Wallet::summaryOf(const QVariant &points) const
{
    if (!points.canConvert<Points>())
        return {};
    return summary(points.value<Points>());
}

QString Wallet::grouped(int value) const
{
    // In an English locale 12500 becomes "12,500".
    return QLocale::system().toString(value);
}

bool Wallet::hasBar(const QVariant &points) const
{
    if (!points.canConvert<Points>())
        return false;
    const auto p = points.value<Points>();
    // The total is optional: a missing one and zero both mean no bar.
    return p.of && *p.of > 0;
}
