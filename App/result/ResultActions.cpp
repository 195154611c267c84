#include "ResultActions.h"

#include "Lang.h"
#include "Pictures.h"
#include "Share.h"

#include <QFileInfo>

namespace {
enum class Family { Picture, Video, Sound, Words };

Family family(const QString &made)
{
    if (made == QLatin1String("image"))
        return Family::Picture;
    if (made == QLatin1String("video"))
        return Family::Video;
    if (made == QLatin1String("music") || made == QLatin1String("audio"))
        return Family::Sound;
    return Family::Words;
}

QString trimmed(const QString &text, QStringView blanks)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blanks.contains(text.at(from)))
        ++from;
    while (to > from && blanks.contains(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}
} // namespace

bool ResultActions::pictureFallback(const QString &made, const std::optional<QString> &errorCode)
{
    return made == QLatin1String("video") && errorCode
           && (*errorCode == QLatin1String("limit") || *errorCode == QLatin1String("gone"));
}

ResultActions::First ResultActions::firstButton(const Job &job, const QString &made)
{
    if (job.errorCode() == QStringLiteral("blocked"))
        return ChangeWords;
    if (!pictureFallback(made, job.errorCode()) && job.request().contains(QLatin1String("model")))
        return BestAI;
    return RetryIcon;
}

ResultActions::Second ResultActions::secondButton(const Job &job, const QString &made)
{
    return pictureFallback(made, job.errorCode()) ? PictureNow : TryAgain;
}

QStringList ResultActions::reasonsFor(const QString &made)
{
    switch (family(made)) {
    case Family::Picture:
        return Lang::arabic() ? QStringList{QStringLiteral("الأسلوب خاطئ"), QStringLiteral("لا يشبه صورتي"),
                                            QStringLiteral("الكلمات فيها خاطئة"), QStringLiteral("ألوان أخرى")}
                              : QStringList{QStringLiteral("Wrong style"), QStringLiteral("Doesn't look like my photo"),
                                            QStringLiteral("Words in it are wrong"), QStringLiteral("Different colours")};
    case Family::Video:
        return Lang::arabic() ? QStringList{QStringLiteral("بطيء جداً"), QStringLiteral("الأجواء خاطئة"),
                                            QStringLiteral("حافظ على مظهر الصورة"), QStringLiteral("حركة أكثر")}
                              : QStringList{QStringLiteral("Too slow"), QStringLiteral("Wrong mood"),
                                            QStringLiteral("Keep the picture's look"), QStringLiteral("More movement")};
    case Family::Sound:
        return Lang::arabic() ? QStringList{QStringLiteral("أكثر حيوية"), QStringLiteral("أهدأ"),
                                            QStringLiteral("صوت آخر"), QStringLiteral("بلا غناء")}
                              : QStringList{QStringLiteral("More upbeat"), QStringLiteral("Calmer"),
                                            QStringLiteral("Different voice"), QStringLiteral("No singing")};
    case Family::Words:
        break;
    }
    return Lang::arabic() ? QStringList{QStringLiteral("طويل جداً"), QStringLiteral("النبرة خاطئة"),
                                        QStringLiteral("غير محدد"), QStringLiteral("نسي شيئاً")}
                          : QStringList{QStringLiteral("Too long"), QStringLiteral("Wrong tone"),
                                        QStringLiteral("Not specific"), QStringLiteral("Missed something")};
}

QString ResultActions::hintFor(const QString &made)
{
    switch (family(made)) {
    case Family::Picture:
        return tr2(QStringLiteral("e.g. brighter, more like my photo, no text"),
                   QStringLiteral("مثلاً: أكثر إشراقاً، يشبه صورتي أكثر، بلا نص"));
    case Family::Video:
        return tr2(QStringLiteral("e.g. slower, warmer, keep the picture's look"),
                   QStringLiteral("مثلاً: أبطأ، أدفأ، بنفس مظهر الصورة"));
    case Family::Sound:
        return tr2(QStringLiteral("e.g. happier, shorter, in Arabic"), QStringLiteral("مثلاً: أكثر فرحاً، أقصر، بالعربية"));
    case Family::Words:
        break;
    }
    return tr2(QStringLiteral("e.g. too long, wrong tone, missed the price"),
               QStringLiteral("مثلاً: طويل جداً، النبرة خاطئة، نسي السعر"));
}

QString ResultActions::reasonToSend(const QString &reason)
{
    return reason.isEmpty() ? tr2(QStringLiteral("Make it better"), QStringLiteral("اجعله أفضل")) : reason;
}

QString ResultActions::followToSend(const QString &typed)
{
    return trimmed(typed, u" \t\n\r\u2028\u2029\u0085\v\f");
}

bool ResultActions::followLooksReady(const QString &typed)
{
    return !trimmed(typed, u" \t").isEmpty();
}

bool ResultActions::pictureActions(const QString &kind, const QUrl &url)
{
    if (kind == QLatin1String("video") || kind == QLatin1String("audio") || kind == QLatin1String("music"))
        return false;
    return url.isLocalFile() && Pictures::looksLikePicture(url);
}

QString ResultActions::handoffText(const Job &job)
{
    return job.prompt().value_or(job.brief());
}

ResultActions::First ResultActions::first(Job *job, const QString &made) const
{
    return job ? firstButton(*job, made) : RetryIcon;
}

ResultActions::Second ResultActions::second(Job *job, const QString &made) const
{
    return job ? secondButton(*job, made) : TryAgain;
}

ResultActions *ResultActions::create(QQmlEngine *, QJSEngine *)
{
    static ResultActions instance;
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

QString ResultActions::savedSentence(int saved)
{
    switch (saved) {
    case Share::Done:
        return tr2(QStringLiteral("Saved"), QStringLiteral("حُفظ"));
    case Share::SourceGone:
        return tr2(QStringLiteral("The file to save is no longer there. Make it again, then save it."),
                   QStringLiteral("الملف المراد حفظه لم يعد موجودًا. اصنعه مرة أخرى ثم احفظه."));
    case Share::NoFolder:
        return tr2(QStringLiteral("That folder is no longer there. Choose another."),
                   QStringLiteral("هذا المجلد لم يعد موجودًا. اختر مجلدًا آخر."));
    case Share::NotAllowed:
        return tr2(QStringLiteral("You can't save in that folder. Choose another."),
                   QStringLiteral("لا يمكنك الحفظ في هذا المجلد. اختر مجلدًا آخر."));
    case Share::NameTooLong:
        return tr2(QStringLiteral("That name is too long. Choose a shorter one."),
                   QStringLiteral("هذا الاسم طويل جدًا. اختر اسمًا أقصر."));
    case Share::NoRoom:
        return tr2(QStringLiteral("There isn't enough room on that disk. Nothing was changed."),
                   QStringLiteral("لا توجد مساحة كافية على هذا القرص. لم يتغيّر شيء."));
    default:
        return tr2(QStringLiteral("Couldn't save it. Nothing was changed."),
                   QStringLiteral("تعذّر الحفظ. لم يتغيّر شيء."));
    }
}

QString ResultActions::notOpenedSentence(const QUrl &url)
{
    if (!url.isLocalFile())
        return tr2(QStringLiteral("No web browser is set up on this computer."),
                   QStringLiteral("لا يوجد متصفح ويب مُعدّ على هذا الحاسوب."));
    const auto kind = QFileInfo(url.toLocalFile()).suffix().toUpper();
    if (kind.isEmpty())
        return tr2(QStringLiteral("No app on this computer opens this kind of file."),
                   QStringLiteral("لا يوجد تطبيق على هذا الحاسوب يفتح هذا النوع من الملفات."));
    return tr2(QStringLiteral("No app on this computer opens %1 files.").arg(kind),
               QStringLiteral("لا يوجد تطبيق على هذا الحاسوب يفتح ملفات %1.").arg(kind));
}
