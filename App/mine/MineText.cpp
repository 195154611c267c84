/*
 * Derives the texts and image sources that tiles show from stored values. The free functions do
 * the work on previews, badges and dates, and the QML singleton passes calls on to them or to the
 * site, date and media helpers. No result is kept, so a change of language shows at the next call.
 * create also gives the engine its image provider.
 */
#include "MineText.h"

#include "Ids.h"
#include "Kinds.h"
#include "Lang.h"
#include "MineMedia.h"
#include "RelativeDate.h"
#include "Site.h"
#include "TextCuts.h"

#include <QRegularExpression>

namespace MineTexts {

QString plain(const QString &text)
{
    static const QRegularExpression headings(QStringLiteral("(?m)^\\s{0,3}#{1,6}\\s*"));
    static const QRegularExpression marks(QStringLiteral("(?m)^\\s*[-*]\\s+|\\*\\*|__|`|\\|"));
    static const QRegularExpression blank(QStringLiteral("\\n{2,}"));
    // Cut first, so the patterns run over a short text. "## Plan", an empty line and "- **Go**"
    // become "Plan" and "Go" on two lines.
    QString s = TextCuts::shownPrefix(text, previewLength, previewUnits);
    s.replace(headings, QString());
    s.replace(marks, QString());
    s.replace(blank, QStringLiteral("\n"));
    return s.trimmed();
}

QString badge(const QString &mediaKind, const QString &kind)
{
    if (mediaKind == QLatin1String("image"))
        return tr2(QStringLiteral("Picture"), QStringLiteral("صورة"));
    if (mediaKind == QLatin1String("video"))
        return tr2(QStringLiteral("Video"), QStringLiteral("فيديو"));
    if (mediaKind == QLatin1String("audio"))
        return tr2(QStringLiteral("Song"), QStringLiteral("أغنية"));
    return Kinds::shortName(kind);
}

QString relative(double date)
{
    return RelativeDate::phrase(RefDate::toDateTime(date), Lang::current());
}

} // namespace MineTexts

QString MineText::media(const QString &mediaKind, const QUrl &url, double round) const
{
    return MineMedia::source(mediaKind, url, round);
}

MineText *MineText::create(QQmlEngine *engine, QJSEngine *)
{
    // Added once per engine, which takes ownership of the provider.
    if (engine && !engine->imageProvider(QStringLiteral("mine")))
        engine->addImageProvider(QStringLiteral("mine"), new MineMedia);
    return new MineText;
}

QString MineText::relativeTime(const QDateTime &when) const
{
    return RelativeDate::phrase(when, Lang::current());
}

QString MineText::site(const QString &slug) const
{
    return Site::display(slug);
}
