#include "AttachPick.h"

#include "AttachedPhoto.h"
#include "DocReader.h"
#include "Lang.h"
#include "RecentPhotos.h"
#include "Text.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <memory>

namespace AttachPick {

bool isPicture(const QUrl &url)
{
    return DocReader::namedPicture(url.toLocalFile());
}

qsizetype textHeld(const QVariantList &documents)
{
    qsizetype n = 0;
    for (const QVariant &d : documents) {
        const QVariant text = d.toMap().value(QStringLiteral("text"));
        if (text.metaType().id() == QMetaType::QString)
            n += text.toString().size();
    }
    return n;
}

QString sixDocuments()
{
    return tr2(QStringLiteral("Six documents at most."), QStringLiteral("ستة مستندات كحد أقصى."));
}

namespace {

// A photo made by the recipe: kept among the recent photos, then attached, unless six are
// held by now (then it is dropped and not kept either).
void attach(const Holder &holder, const AttachedPhoto &photo)
{
    if (holder.photoCount() >= maxPhotos)
        return;
    RecentPhotos::shared().keep(photo.data);
    holder.addPhoto(photo.toMap());
}

// A picture refused as too large to read is told of; one that is no picture is passed over.
bool attached(const Holder &holder, const QUrl &url, const Photos::Loaded &made)
{
    if (made.photo) {
        attach(holder, *made.photo);
        return true;
    }
    if (made.refused)
        holder.say(Photos::refusedNote(DocReader::nameOf(url.toLocalFile())));
    return made.refused;
}

} // namespace

namespace {

enum class Went { On, Stop };

// One picked file read as a document into the room left, its note said. Stops the pick when six
// documents are held. Call only while the owner lives; look at it again after the wait.
QCoro::Task<Went> readDocument(QPointer<QObject> owner, Holder holder, QUrl url, qint64 due)
{
    if (holder.documents().size() >= maxDocuments) {
        holder.say(sixDocuments());
        co_return Went::Stop;
    }
    const qsizetype room = std::max<qsizetype>(0, DocReader::budget - textHeld(holder.documents()));
    // The read is called off when the composer goes away meanwhile.
    const auto gone = std::make_shared<std::atomic<bool>>(false);
    const QMetaObject::Connection watch = QObject::connect(owner, &QObject::destroyed, [gone] { *gone = true; });
    const DocReader::Stop stop = [gone] { return gone->load(); };
    const DocReader::Doc doc = co_await DocReader::read(url, room, stop, due);
    if (!owner)
        co_return Went::Stop;
    QObject::disconnect(watch);
    if (doc.note)
        holder.say(*doc.note);
    if (doc.text.isEmpty())
        co_return Went::On;
    // Another pick may have added documents meanwhile: count and room are looked at again.
    const QVariantList held = holder.documents();
    if (held.size() >= maxDocuments) {
        holder.say(sixDocuments());
        co_return Went::Stop;
    }
    const qsizetype left = DocReader::budget - textHeld(held);
    if (left <= 0)
        co_return Went::On;
    const QVariantMap document{{QStringLiteral("name"), DocReader::nameOf(url.toLocalFile())},
                               {QStringLiteral("text"), Text::prefixUtf16(doc.text, left)}};
    holder.addDocument(document);
    co_return Went::On;
}

} // namespace

QCoro::Task<> photos(QPointer<QObject> owner, Holder holder, QList<QUrl> urls, qreal scale)
{
    const qint64 due = DocReader::pickDue();
    for (const QUrl &url : urls) {
        if (!owner)
            co_return;
        if (holder.photoCount() >= maxPhotos)
            continue; // not loaded
        const Photos::Loaded made = co_await Photos::loadOne(url, scale);
        if (!owner)
            co_return;
        if (attached(holder, url, made))
            continue;
        // Not a picture this app reads (a PDF under a picture's name, say): it is read as the
        // document it may be, as a file pick would, and what can't be read is said.
        if (holder.reading)
            holder.reading(true);
        const Went went = co_await readDocument(owner, holder, url, due);
        if (!owner)
            co_return;
        if (holder.reading)
            holder.reading(false);
        if (went == Went::Stop)
            co_return;
    }
}

QCoro::Task<> image(QPointer<QObject> owner, Holder holder, QImage picture, qreal scale)
{
    if (picture.isNull() || holder.photoCount() >= maxPhotos)
        co_return;
    const std::optional<AttachedPhoto> photo = co_await Photos::encode(std::move(picture), scale);
    if (owner && photo)
        attach(holder, *photo);
}

QCoro::Task<> files(QPointer<QObject> owner, Holder holder, QList<QUrl> urls, qreal scale)
{
    // The files of a pick share one time: a slow one leaves less for those after it.
    const qint64 due = DocReader::pickDue();
    for (const QUrl &url : urls.mid(0, filesPerPick)) {
        if (!owner)
            co_return;
        if (isPicture(url)) {
            const Photos::Loaded made = co_await Photos::loadOne(url, scale);
            if (!owner)
                co_return;
            if (attached(holder, url, made))
                continue;
            // A picture that doesn't decode is read as a document.
        }
        const Went went = co_await readDocument(owner, holder, url, due);
        if (!owner || went == Went::Stop)
            co_return;
    }
}

} // namespace AttachPick
