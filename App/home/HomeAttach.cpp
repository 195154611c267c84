// The composer's attachments: photos from the picker, the attach sheet and picked files,
// documents from picked files, each within the limits every composer shares.
#include "AttachPick.h"
#include "AttachedPhoto.h"
#include "DocReader.h"
#include "Home.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Device pixels per point of the screen the previews are drawn for.
qreal photoScale()
{
    return qGuiApp ? std::max<qreal>(1, qGuiApp->devicePixelRatio()) : 1;
}

AttachPick::Holder holderOf(Home *home)
{
    AttachPick::Holder h;
    h.photoCount = [home] { return int(home->homePhotos().size()); };
    h.addPhoto = [home](const QVariantMap &photo) {
        if (home->homePhotos().size() < AttachPick::maxPhotos)
            home->setHomePhotos(home->homePhotos() << photo);
    };
    h.documents = [home] { return home->homeFiles(); };
    h.addDocument = [home](const QVariantMap &document) { home->setHomeFiles(home->homeFiles() << document); };
    h.say = [home](const QString &text) { home->say(text); };
    // An item of a photo pick read as a document holds the reading state like a file pick,
    // unless a file pick holds it already (that one ends it).
    h.reading = [home, held = std::make_shared<bool>(false)](bool on) {
        if (on && !home->readingFiles()) {
            *held = true;
            home->setReadingFiles(true);
        } else if (!on && *held) {
            *held = false;
            home->setReadingFiles(false);
        }
    };
    return h;
}

QList<QUrl> urlsOf(const QVariantList &items)
{
    QList<QUrl> urls;
    for (const QVariant &item : items) {
        const QUrl url = item.metaType().id() == QMetaType::QUrl ? item.toUrl() : QUrl(item.toString());
        if (url.isLocalFile())
            urls << url;
    }
    return urls;
}

// The list without its item at index; nothing when index is outside it.
std::optional<QVariantList> without(QVariantList list, int index)
{
    if (index < 0 || index >= list.size())
        return std::nullopt;
    list.removeAt(index);
    return list;
}

} // namespace

QCoro::Task<> Home::loadHomePhotos()
{
    QPointer<Home> self(this);
    const QList<QUrl> urls = urlsOf(m_homePhotoItems);
    co_await AttachPick::photos(QPointer<QObject>(this), holderOf(this), urls, photoScale());
    if (self)
        setHomePhotoItems({});
}

void Home::setHomePhoto(const QImage &image)
{
    AttachPick::image(QPointer<QObject>(this), holderOf(this), image, photoScale());
}

QCoro::Task<> Home::loadHomeFiles(QList<QUrl> urls)
{
    // One pick at a time: a second one would measure its room against the same attached
    // texts and end the reading state while the first still reads.
    if (m_readingFiles || urls.isEmpty())
        co_return;
    QPointer<Home> self(this);
    setReadingFiles(true);
    co_await AttachPick::files(QPointer<QObject>(this), holderOf(this), std::move(urls), photoScale());
    if (self)
        setReadingFiles(false);
}

void Home::removeHomePhoto(int index)
{
    if (auto photos = without(m_homePhotos, index))
        setHomePhotos(*photos);
}

void Home::removeHomeFile(int index)
{
    if (auto files = without(m_homeFiles, index))
        setHomeFiles(*files);
}

void Home::useSheetPhotos(const QVariantList &photos)
{
    const qsizetype room = std::max<qsizetype>(0, AttachPick::maxPhotos - m_homePhotos.size());
    const QVariantList taken = photos.mid(0, room);
    if (!taken.isEmpty())
        setHomePhotos(m_homePhotos + taken);
}

void Home::addScanned(const QString &text)
{
    setTyping(m_typing.isEmpty() ? text : m_typing + QLatin1Char('\n') + text);
}

QStringList Home::fileFilters()
{
    return DocReader::nameFilters();
}
