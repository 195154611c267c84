/*
 * Keeps the attachments of a request form and fetches suggested requests for it. Picked and pasted
 * items are handed to `AttachPick` together with a `Holder`, whose callbacks add to the photo and
 * document lists and raise the change signals. A counter of reads under way drives `readingFiles`,
 * which spans overlapping picks. Suggestions arrive through a cancellable coroutine in which a
 * newer ask replaces the older one. The static functions keep no state and work only from their
 * arguments and the language in force.
 */
#include "MakeForm.h"

#include "API.h"
#include "AttachPick.h"
#include "DocReader.h"
#include "Lang.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

namespace {

bool spaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Line breaks are kept, unlike with `QString::trimmed`, which `request` uses.
QString trimSpacesAndTabs(const QString &text)
{
    qsizetype a = 0, b = text.size();
    while (a < b && spaceOrTab(text[a]))
        ++a;
    while (b > a && spaceOrTab(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}

} // namespace

MakeForm::MakeForm(QObject *parent)
    : QObject(parent)
{
}

MakeForm::~MakeForm()
{
    m_ideasCall.cancel();
}

void MakeForm::askIdeas(const QString &studioKey, const QString &lang)
{
    // The task handle is dropped; the coroutine runs on and reports through `ideasChanged`.
    fetchIdeas(studioKey, lang);
}

void MakeForm::stopIdeas()
{
    m_ideasCall.cancel();
}

QCoro::Task<> MakeForm::fetchIdeas(QString studioKey, QString lang)
{
    m_ideasCall.cancel();
    // A cancelled token can't serve the new call, so each ask gets a fresh one. The local copy
    // below stays with this call even when a later ask replaces the member.
    m_ideasCall = Cancellation();
    const Cancellation call = m_ideasCall;
    QPointer<MakeForm> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("studio"), studioKey);
    body.insert(QStringLiteral("lang"), lang);
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(QStringLiteral("api/ai?action=studio_ideas"), QStringLiteral("POST"), body, call);
    } catch (const std::exception &) {
        co_return; // best effort: nothing shown, nothing said
    }
    // The form may have been destroyed during the wait, so `self` is tested before any member is
    // touched. A cancelled call's answer is dropped, which keeps a late reply for one studio from
    // replacing the ideas of the next.
    if (!self || call.isCancelled())
        co_return;
    QStringList ideas;
    const QJsonValue list = answer.value(QStringLiteral("ideas"));
    if (list.isArray()) {
        for (const QJsonValue &v : list.toArray()) {
            if (!v.isString()) {
                // One entry that is not text spoils the whole list: "a", 3, "b" gives no ideas
                // rather than just "a".
                ideas.clear();
                break;
            }
            ideas << v.toString();
        }
    }
    if (ideas != m_ideas) {
        m_ideas = ideas;
        Q_EMIT ideasChanged();
    }
}

void MakeForm::setScale(qreal scale)
{
    // Zero and negative scales are ignored, and a value practically equal to the current one
    // raises no signal.
    if (qFuzzyCompare(m_scale, scale) || scale <= 0)
        return;
    m_scale = scale;
    Q_EMIT scaleChanged();
}

void MakeForm::appendPhotos(const QVariantList &photos)
{
    // With four of six places taken and five photos offered, room is 2 and the first two are
    // added. The lower bound of 0 matters because `mid` with a length of -1 would take the whole
    // list.
    const int n = std::min<int>(std::max(0, room()), int(photos.size()));
    if (n == 0)
        return;
    m_photos += photos.mid(0, n);
    Q_EMIT photosChanged();
}

// The callbacks capture a plain `this`, so they are valid only while the form lives; each caller
// passes a `QPointer` to the form beside them. Photos go through `appendPhotos` and so keep to the
// limit, while `addDocument` appends what it is given without counting. Each `reading(true)` needs
// a matching `reading(false)`, or `readingFiles` stays true.
AttachPick::Holder MakeForm::holder()
{
    AttachPick::Holder h;
    h.photoCount = [this] { return int(m_photos.size()); };
    h.addPhoto = [this](const QVariantMap &photo) { appendPhotos({photo}); };
    h.documents = [this] { return m_files; };
    h.addDocument = [this](const QVariantMap &document) {
        m_files << document;
        Q_EMIT filesChanged();
    };
    h.say = [this](const QString &text) { Q_EMIT say(text); };
    h.reading = [this](bool on) { setReading(on ? +1 : -1); };
    return h;
}

void MakeForm::loadPhotos(const QList<QUrl> &urls)
{
    AttachPick::photos(QPointer<QObject>(this), holder(), urls, m_scale);
}

void MakeForm::addImage(const QImage &image)
{
    if (room() <= 0 || image.isNull())
        return;
    AttachPick::image(QPointer<QObject>(this), holder(), image, m_scale);
}

// Returns what the field should hold afterwards. A picture is tried first, then copied local
// picture files, then text; the first two return the field unchanged, even when there is no room
// left for a photo.
QString MakeForm::pasteInto(const QString &asking)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return asking;
    if (data->hasImage()) {
        addImage(qvariant_cast<QImage>(data->imageData()));
        return asking;
    }
    if (data->hasUrls()) {
        QList<QUrl> pictures;
        // Web addresses and other kinds of file are passed over here. When no picture file is
        // left, the clipboard's text is used instead.
        for (const QUrl &url : data->urls())
            if (url.isLocalFile() && isPicture(url))
                pictures << url;
        if (!pictures.isEmpty()) {
            loadPhotos(pictures);
            return asking;
        }
    }
    const QString text = data->text().trimmed();
    return text.isEmpty() ? asking : joinPaste(asking, text);
}

QStringList MakeForm::documentFilters()
{
    return DocReader::nameFilters();
}

bool MakeForm::isPicture(const QUrl &url)
{
    return AttachPick::isPicture(url);
}

void MakeForm::setReading(int delta)
{
    // The signal marks only the change between idle and reading: going from 0 to 1 or from 1 to 0
    // tells the screen, going from 1 to 2 doesn't.
    const bool was = readingFiles();
    m_reading += delta;
    if (readingFiles() != was)
        Q_EMIT readingFilesChanged();
}

void MakeForm::addFiles(const QList<QUrl> &urls)
{
    readFiles(urls);
}

QCoro::Task<> MakeForm::readFiles(QList<QUrl> urls)
{
    QPointer<MakeForm> self(this);
    // Held while any pick reads, so overlapping picks never re-enable sending early.
    setReading(+1);
    co_await AttachPick::files(QPointer<QObject>(this), holder(), std::move(urls), m_scale);
    // The form may be gone after the wait, and lowering the counter would then touch a destroyed
    // object.
    if (self)
        setReading(-1);
}

void MakeForm::removePhoto(int index)
{
    if (index < 0 || index >= m_photos.size())
        return;
    m_photos.removeAt(index);
    Q_EMIT photosChanged();
}

void MakeForm::removeFile(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    Q_EMIT filesChanged();
}

// Signals only for a list that held something. Reads under way are not stopped, so a pick begun
// earlier can still add to the emptied lists.
void MakeForm::clear()
{
    if (!m_photos.isEmpty()) {
        m_photos.clear();
        Q_EMIT photosChanged();
    }
    if (!m_files.isEmpty()) {
        m_files.clear();
        Q_EMIT filesChanged();
    }
}

// Reading outranks everything else. Otherwise an attachment is enough with an empty field, while a
// field of spaces and tabs alone is not.
bool MakeForm::canGo(const QString &asking, bool attached, bool reading)
{
    if (reading)
        return false;
    return !trimSpacesAndTabs(asking).isEmpty() || attached;
}

bool MakeForm::canSteer(const QString &steer, bool running)
{
    return !running && !trimSpacesAndTabs(steer).isEmpty();
}

QString MakeForm::request(const QString &text)
{
    return text.trimmed();
}

// An empty field takes the text alone, with no separator in front; `joinScan` does the same.
QString MakeForm::joinPaste(const QString &field, const QString &text)
{
    return field.isEmpty() ? text : field + QLatin1Char(' ') + text;
}

QString MakeForm::joinScan(const QString &field, const QString &text)
{
    return field.isEmpty() ? text : field + QLatin1Char('\n') + text;
}

QStringList MakeForm::quick()
{
    // The third pair is crossed: the English screen offers Arabic and the Arabic screen offers
    // English.
    return {tr2(QStringLiteral("Shorter"), QStringLiteral("أقصر")),
            tr2(QStringLiteral("More detail"), QStringLiteral("تفاصيل أكثر")),
            tr2(QStringLiteral("بالعربي"), QStringLiteral("In English")),
            tr2(QStringLiteral("Bolder"), QStringLiteral("أجرأ")),
            tr2(QStringLiteral("Warmer"), QStringLiteral("أدفأ")),
            tr2(QStringLiteral("Simpler words"), QStringLiteral("كلمات أبسط"))};
}

// The order comes from the checks below, not from `inputs`: "photos", "camera" still gives the
// camera tile first. A repeated input gives one tile and an unknown one gives none.
QVariantList MakeForm::tiles(const QString &studioKey, const QStringList &inputs)
{
    auto tile = [](const char *id, const QString &title, const char *icon) {
        return QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)}};
    };
    QString camera = tr2(QStringLiteral("Take a photo"), QStringLiteral("التقط صورة"));
    if (studioKey == QLatin1String("macros"))
        camera = tr2(QStringLiteral("Photo of the meal"), QStringLiteral("صورة الوجبة"));
    else if (studioKey == QLatin1String("report"))
        camera = tr2(QStringLiteral("Photo of the report"), QStringLiteral("صورة التقرير"));
    else if (studioKey == QLatin1String("trans"))
        camera = tr2(QStringLiteral("Photo of the text"), QStringLiteral("صورة النص"));
    else if (studioKey == QLatin1String("skin"))
        camera = tr2(QStringLiteral("Photo of your skin"), QStringLiteral("صورة بشرتك"));
    else if (studioKey == QLatin1String("meal"))
        camera = tr2(QStringLiteral("Photo of the fridge"), QStringLiteral("صورة الثلاجة"));
    else if (studioKey == QLatin1String("medicine"))
        camera = tr2(QStringLiteral("Photo of the box"), QStringLiteral("صورة العلبة"));
    // These studios change only the title of the photos tile; its id and icon stay the same.
    const bool logo = studioKey == QLatin1String("dsys") || studioKey == QLatin1String("sig")
                   || studioKey == QLatin1String("stationery");
    QVariantList out;
    if (inputs.contains(QStringLiteral("camera")))
        out << tile("camera", camera, "camera.fill");
    if (inputs.contains(QStringLiteral("file")))
        out << tile("file", tr2(QStringLiteral("Upload a file"), QStringLiteral("ارفع ملفًا")), "doc.fill");
    if (inputs.contains(QStringLiteral("photos")))
        out << tile("photos",
                    logo ? tr2(QStringLiteral("Add your logo"), QStringLiteral("أضف شعارك"))
                         : tr2(QStringLiteral("Add photos"), QStringLiteral("أضف صورًا")),
                    "photo.on.rectangle");
    return out;
}
