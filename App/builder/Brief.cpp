/*
 * Holds a request while it is prepared: the user's text, the questions fetched about it, the
 * answers, and the attached photos and documents. load() sends the text with the uploads' names
 * and fills in the summary and questions; composed(), docsText(), firstPhoto() and buildFiles()
 * then turn the same state into what the maker receives. File picks are coroutines that queue in
 * PickTurns, because the room left for text depends on what earlier picks put into BriefUploads.
 * The brief can be destroyed while one of its coroutines waits, so they hold a QPointer and test
 * it before touching members again.
 */
#include "Brief.h"

#include "AttachedPhoto.h"
#include "Picture.h"
#include "API.h"
#include "BuildSession.h"
#include "DocReader.h"
#include "Json.h"
#include "Lang.h"
#include "RecentPhotos.h"
#include "Text.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QJSValue>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace {

// Tells whether the value really changed, so setters emit only then and a binding that writes back
// the same value doesn't loop.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// What a view hands over, with a JS object turned into a plain map.
QVariantMap mapOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant().toMap();
    return value.toMap();
}

// A file's last path component, as the user named it.
// On one line: the name goes into the request text and into notes.
QString nameOf(const QUrl &url)
{
    // An address ending in a slash has no file name; the whole address then stands in.
    const auto name = url.fileName();
    return Text::oneLine(name.isEmpty() ? url.toString() : name);
}

} // namespace

// --- Turns ---

QCoro::Task<bool> PickTurns::take(std::shared_ptr<PickTurns> turns)
{
    // The number is drawn before the first wait, so turns follow the order of the calls. Example:
    // while 0 is served, 1 and 2 wait; pass() wakes both, 1 goes on and 2 waits again. The shared
    // pointer keeps the queue alive after its brief has gone.
    const int ticket = turns->m_next++;
    while (turns->m_serving != ticket && !turns->m_over)
        co_await qCoro(turns.get(), &PickTurns::moved);
    // False once the queue was closed: the caller must then end without doing its work.
    co_return !turns->m_over;
}

// Whoever got a turn calls this when done; otherwise the later tickets wait until close().
void PickTurns::pass()
{
    ++m_serving;
    Q_EMIT moved();
}

void PickTurns::close(const std::shared_ptr<PickTurns> &turns)
{
    // Runs on a later turn of the event loop and holds the queue itself, since the brief that
    // called close() is gone by then.
    auto wake = [turns] {
        turns->m_over = true;
        Q_EMIT turns->moved();
    };
    if (auto *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, wake);
}

// --- Questions ---

QVariantMap BriefQuestion::toMap() const
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("text"), text}, {QStringLiteral("kind"), kind},
            {QStringLiteral("options"), options}};
}

// Reads the questions leniently: an entry without text is dropped, the other fields get defaults,
// and an answer without a list gives no questions.
QList<BriefQuestion> briefQuestions(const QJsonObject &answer)
{
    QList<BriefQuestion> list;
    const auto items = Json::allObjects(answer, QLatin1StringView("questions"));
    if (!items)
        return list;
    for (const auto &item : *items) {
        BriefQuestion q;
        q.text = Json::str(item, QLatin1StringView("text"));
        if (q.text.isEmpty())
            continue;
        // Answers and uploads are filed under the key, so a question without one gets a fresh
        // unique key rather than sharing an empty one.
        q.key = Json::optStr(item, QLatin1StringView("key")).value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        q.kind = Json::optStr(item, QLatin1StringView("kind")).value_or(QStringLiteral("text"));
        q.options = Json::allStrings(item, QLatin1StringView("options")).value_or(QStringList());
        list << q;
    }
    return list;
}

// --- Uploads ---

int BriefUploads::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant BriefUploads::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const auto &u = m_items.at(index.row());
    switch (role) {
    case IdRole: return u.id.toString(QUuid::WithoutBraces);
    case KeyRole: return u.key;
    case Qt::DisplayRole:
    case NameRole: return u.name;
    case IsPhotoRole: return u.photo.has_value();
    case PreviewRole: return u.photo ? QVariant::fromValue(u.photo->preview) : QVariant();
    case TextRole: return u.text ? QVariant(*u.text) : QVariant();
    default: return {};
    }
}

QHash<int, QByteArray> BriefUploads::roleNames() const
{
    return {{IdRole, "uploadId"}, {KeyRole, "key"}, {NameRole, "name"}, {IsPhotoRole, "isPhoto"},
            {PreviewRole, "preview"}, {TextRole, "text"}};
}

void BriefUploads::append(BriefUpload upload)
{
    // The new row's index is the size before the append. Views need beginInsertRows() before the
    // data changes, and the two signals come after endInsertRows() so listeners see the finished
    // list.
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append(std::move(upload));
    endInsertRows();
    Q_EMIT countChanged();
    Q_EMIT changed();
}

void BriefUploads::remove(const QVariant &id)
{
    // Takes a QUuid or its text, which is the form IdRole gives to QML.
    const QUuid uuid = id.metaType().id() == QMetaType::QUuid ? id.toUuid() : QUuid::fromString(id.toString());
    bool removed = false;
    // Runs from the end, so removing a row doesn't shift the ones still to be visited.
    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (m_items.at(row).id != uuid)
            continue;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    // One signal each however many rows went, and none when the id wasn't found.
    if (removed) {
        Q_EMIT countChanged();
        Q_EMIT changed();
    }
}

int BriefUploads::countFor(const QString &key) const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [&key](const BriefUpload &u) { return u.key == key; }));
}

// --- The brief ---

Brief::Brief(Then then, QString text, QObject *parent)
    : QObject(parent)
    , m_then(std::move(then))
    , m_text(std::move(text))
    , m_uploads(new BriefUploads(this))
    , m_turns(std::make_shared<PickTurns>())
{
    connect(m_uploads, &BriefUploads::changed, this, &Brief::uploadsChanged);
}

Brief::~Brief()
{
    // Called off on the next turn: work resumed now would find this brief still looking alive.
    // Picks waiting for their turn wake then and end.
    PickTurns::close(m_turns);
    // Captures a copy of m_gone, because the member no longer exists when the timer fires.
    if (auto *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [gone = m_gone] { gone.cancel(); });
    else
        m_gone.cancel();
}

Brief::Then Brief::thenOf(const QVariant &value)
{
    // Anything other than a StudioInfo gives nothing, which thenValue() and job() treat as a
    // website build.
    if (value.metaType() == QMetaType::fromType<StudioInfo>())
        return value.value<StudioInfo>();
    return std::nullopt;
}

QVariant Brief::thenValue() const
{
    return m_then ? QVariant::fromValue(*m_then) : QVariant(QStringLiteral("build"));
}

QString Brief::job() const
{
    return m_then ? m_then->name : QStringLiteral("A website or web app, built and published");
}

void Brief::setSummary(const QString &v)
{
    if (assign(m_summary, v))
        Q_EMIT summaryChanged();
}

void Brief::setQuestions(const QList<BriefQuestion> &v)
{
    // Emits even when the list is equal, unlike the setters that go through assign().
    m_questions = v;
    Q_EMIT questionsChanged();
}

void Brief::setAnswers(const QVariantMap &v)
{
    if (assign(m_answers, v))
        Q_EMIT answersChanged();
}

void Brief::setLoading(bool v)
{
    if (assign(m_loading, v))
        Q_EMIT loadingChanged();
}

void Brief::setReading(bool v)
{
    if (assign(m_reading, v))
        Q_EMIT readingChanged();
}

void Brief::setError(const std::optional<QString> &v)
{
    if (assign(m_error, v))
        Q_EMIT errorChanged();
}

QVariantList Brief::qmlQuestions() const
{
    QVariantList list;
    for (const auto &q : m_questions)
        list << q.toMap();
    return list;
}

QVariant Brief::qmlError() const
{
    return m_error ? QVariant(*m_error) : QVariant();
}

QString Brief::answer(const QString &key) const
{
    return m_answers.value(key).toString();
}

void Brief::setAnswer(const QString &key, const QString &text)
{
    // Changes a copy and hands it to setAnswers(), which compares it with the old map; typing the
    // same answer again emits nothing.
    auto next = m_answers;
    next.insert(key, text);
    setAnswers(next);
}

// --- The request ---

QJsonObject Brief::body(const QString &lang) const
{
    QJsonObject body{{QStringLiteral("text"), m_text}, {QStringLiteral("job"), job()}, {QStringLiteral("lang"), lang}};
    const auto &items = m_uploads->items();
    if (!items.isEmpty()) {
        // Every upload is listed by name, but only the first photo is sent with its data.
        QStringList names;
        for (const auto &u : items)
            names << u.name;
        body.insert(QStringLiteral("attached"), names.join(QStringLiteral(", ")));
    }
    if (const auto photo = firstPhoto())
        body.insert(QStringLiteral("image"), QJsonObject{{QStringLiteral("mime"), photo->mime}, {QStringLiteral("data"), photo->data}});
    return body;
}

QCoro::Task<> Brief::load(QString lang)
{
    QPointer<Brief> self(this);
    setLoading(true);
    setError(std::nullopt);
    // Built before the first wait, so edits made during the call don't alter what was asked.
    const auto request = body(lang);
    std::optional<QJsonObject> answer;
    std::optional<QString> failure;
    try {
        answer = co_await API::shared().call(QStringLiteral("api/ai?action=brief"), QStringLiteral("POST"), request, m_gone);
    } catch (const Cancelled &) {
        // m_gone is cancelled by the destructor, so no member may be touched here, not even the
        // loading flag.
        co_return;
    } catch (const std::exception &e) {
        failure = API::sentenceOf(e);
    }
    if (!self)
        co_return;
    if (answer) {
        setSummary(Json::str(*answer, QLatin1StringView("summary")));
        setQuestions(briefQuestions(*answer));
    } else {
        // After a failure the earlier summary and questions stay in place beside the error.
        setError(failure);
    }
    // Cleared last, so a view that waits for it finds the results or the error already set.
    setLoading(false);
}

void Brief::startLoad(const QString &lang)
{
    // The task runs on when its handle is dropped; results arrive through the properties.
    auto task = load(lang);
    Q_UNUSED(task);
}

// --- What the maker receives ---

QString Brief::composed(bool skip) const
{
    if (skip)
        return m_text;
    QStringList lines;
    for (const auto &q : m_questions) {
        // A question gets a line when it has words or files; one with neither is left out. "Which
        // colour?" answered "blue" with two files becomes "- Which colour? blue (2 …)", ending in
        // the session's word for attached.
        const auto words = answer(q.key).trimmed();
        const int n = m_uploads->countFor(q.key);
        if (words.isEmpty() && n == 0)
            continue;
        auto line = QStringLiteral("- ") + q.text + QLatin1Char(' ') + words;
        if (n > 0)
            line += QStringLiteral(" (") + QString::number(n) + QLatin1Char(' ') + BuildSession::attachedWord()
                  + QLatin1Char(')');
        lines << line;
    }
    // No answers at all: the text goes alone, without a header over an empty list.
    if (lines.isEmpty())
        return m_text;
    return m_text + QStringLiteral("\n\n") + BuildSession::briefHeader() + QStringLiteral(":\n") + lines.join(QLatin1Char('\n'));
}

QString Brief::docsText() const
{
    const auto label = tr2(QStringLiteral("The attached document"), QStringLiteral("المستند المرفق"));
    QString out;
    // Each document starts with a blank line, so the result can be put straight after other text.
    // It is empty when no document is attached.
    for (const auto &u : m_uploads->items())
        if (u.text)
            out += QStringLiteral("\n\n") + label + QStringLiteral(" (") + Text::oneLine(u.name) + QStringLiteral("):\n") + *u.text;
    return out;
}

std::optional<AttachedPhoto> Brief::firstPhoto() const
{
    // First in the order of attaching; documents before it are passed over.
    for (const auto &u : m_uploads->items())
        if (u.photo)
            return u.photo;
    return std::nullopt;
}

QVariant Brief::qmlFirstPhoto() const
{
    const auto photo = firstPhoto();
    return photo ? QVariant(photo->toMap()) : QVariant();
}

QVariantList Brief::buildFiles() const
{
    QVariantList files;
    const auto &items = m_uploads->items();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto &u = items.at(i);
        // The number is the place among all uploads, so photos under one key don't share a name. A
        // photo, a document and a photo, all with key "logo", give "logo-1.jpg", the document's
        // own name and "logo-3.jpg".
        if (u.photo)
            files << QVariantMap{{QStringLiteral("name"), u.key + QLatin1Char('-') + QString::number(i + 1) + QStringLiteral(".jpg")},
                                 {QStringLiteral("mime"), u.photo->mime},
                                 {QStringLiteral("data"), u.photo->data}};
        else if (u.text)
            files << QVariantMap{{QStringLiteral("name"), u.name}, {QStringLiteral("text"), *u.text}};
    }
    return files;
}

// --- Photos and files ---

std::optional<AttachedPhoto> Brief::photoFrom(const QVariant &handed)
{
    const auto map = mapOf(handed);
    const auto data = map.value(QStringLiteral("data")).toString();
    // Without image data there is nothing to attach; the callers skip such an entry.
    if (data.isEmpty())
        return std::nullopt;
    AttachedPhoto photo;
    const auto mime = map.value(QStringLiteral("mime")).toString();
    // A missing type leaves the default AttachedPhoto starts with.
    if (!mime.isEmpty())
        photo.mime = mime;
    photo.data = data;
    const auto preview = map.value(QStringLiteral("preview"));
    if (preview.canConvert<QImage>())
        photo.preview = preview.value<QImage>();
    // Decodes the base64 data only when no usable preview was handed over.
    if (photo.preview.isNull())
        photo.preview = Picture::readBytes(QByteArray::fromBase64(data.toLatin1()), kPhotoSide).image;
    return photo;
}

void Brief::appendPhoto(const AttachedPhoto &photo, const QString &key, const QString &name, bool keep)
{
    if (keep)
        RecentPhotos::shared().keep(photo.data);
    BriefUpload upload;
    upload.key = key;
    upload.name = name;
    upload.photo = photo;
    m_uploads->append(std::move(upload));
}

void Brief::appendDocument(const QString &text, const QString &key, const QString &name)
{
    BriefUpload upload;
    upload.key = key;
    upload.name = name;
    upload.text = text;
    m_uploads->append(std::move(upload));
}

// Counted in QString units over all documents, whichever question they belong to; readFiles()
// takes it off the budget.
qsizetype Brief::heldText() const
{
    qsizetype held = 0;
    for (const auto &u : m_uploads->items())
        if (u.text)
            held += u.text->size();
    return held;
}

void Brief::addPhoto(const QImage &image, const QString &key, const QString &name)
{
    // An image that can't be made attachable is left out without a note.
    if (const auto photo = attachable(image))
        appendPhoto(*photo, key, name, true);
}

void Brief::addPhotos(const QVariantList &photos, const QString &key)
{
    int n = 0;
    // The number rises only for photos that were accepted: of three with an unusable second, the
    // names end in 1 and 2. It starts over with each call.
    for (const auto &handed : photos)
        if (const auto photo = photoFrom(handed))
            appendPhoto(*photo, key, tr2(QStringLiteral("Photo "), QStringLiteral("صورة ")) + QString::number(++n), false);
}

QCoro::Task<Brief::Pictures> Brief::takePictures(QList<QUrl> files, QString key, QString name)
{
    QPointer<Brief> self(this);
    // Decoded side by side on the photo workers, taken in the order picked.
    std::vector<QCoro::Task<Photos::Loaded>> loads;
    // Files past kMostFiles are dropped without a note.
    const QList<QUrl> taken = files.mid(0, kMostFiles);
    // All loads are started before the first is awaited, which is what lets them run at the same
    // time.
    for (const auto &url : taken)
        loads.push_back(Photos::loadOne(url, 1));
    Pictures out;
    for (qsizetype i = 0; i < taken.size(); ++i) {
        const Photos::Loaded made = co_await std::move(loads[std::size_t(i)]);
        if (!self)
            co_return Pictures();
        // Three outcomes: a photo is attached, a refused picture leaves a note, and anything else
        // goes back to the caller to try as a document.
        if (made.photo)
            appendPhoto(*made.photo, key, name, true);
        else if (made.refused)
            out.notes << Photos::refusedNote(nameOf(taken.at(i)));
        else
            out.others << taken.at(i);
    }
    co_return out;
}

QCoro::Task<QStringList> Brief::addPictures(QList<QUrl> files, QString key, QString name)
{
    QPointer<Brief> self(this);
    // The key is copied here, not moved, because addDocuments() needs it again below.
    const Pictures taken = co_await takePictures(std::move(files), key, std::move(name));
    if (!self || taken.others.isEmpty())
        co_return taken.notes;
    // No picture this app reads (a PDF saved under a picture's name): read as the document it
    // may be, as a file pick reads it, and what can't be read is said.
    const QStringList read = co_await addDocuments(taken.others, std::move(key), 0);
    co_return taken.notes + read;
}

void Brief::startAddPictures(const QList<QUrl> &files, const QString &key, const QString &name)
{
    told(addPictures(files, key, name));
}

QCoro::Task<QStringList> Brief::addFiles(QList<QUrl> files, QString key, qsizetype used)
{
    // True: files named like pictures are tried as photos first.
    return readFiles(std::move(files), std::move(key), used, true);
}

QCoro::Task<QStringList> Brief::addDocuments(QList<QUrl> files, QString key, qsizetype used)
{
    // False: everything is read as a document, so files that just failed as pictures aren't
    // decoded a second time.
    return readFiles(std::move(files), std::move(key), used, false);
}

QCoro::Task<QStringList> Brief::readFiles(QList<QUrl> files, QString key, qsizetype used, bool pictures)
{
    QPointer<Brief> self(this);
    const auto turns = m_turns;
    // Counts picks that wait as well as the one being read. With two under way it goes 2, 1, 0,
    // and the reading flag drops only at 0.
    ++m_picks;
    setReading(true);
    // One pick at a time: each one's room must count the text of every pick before it.
    const bool turn = co_await PickTurns::take(turns);
    // Ends without pass(): the brief is gone or its queue closed, so no later pick needs the turn.
    if (!self || !turn)
        co_return QStringList();

    QStringList notes;
    // The files of a pick share one time, counted once its turn came.
    const qint64 due = DocReader::pickDue();
    for (const auto &url : files.mid(0, kMostFiles)) {
        // A file with a picture's name that neither loads nor is refused falls through and is read
        // as a document.
        if (pictures && DocReader::namedPicture(nameOf(url))) {
            const Photos::Loaded made = co_await Photos::loadOne(url, 1);
            if (!self)
                co_return QStringList();
            if (made.photo) {
                appendPhoto(*made.photo, key, nameOf(url), true);
                continue;
            }
            if (made.refused) {
                notes << Photos::refusedNote(nameOf(url));
                continue;
            }
        }
        // Worked out anew for each file, since the one before may have added text. With a budget
        // of 1000, 200 used elsewhere and 300 held, 500 remain.
        const qsizetype room = DocReader::budget - used - heldText();
        const DocReader::Stop goesOn;
        const auto doc = co_await DocReader::read(url, room, goesOn, due);
        if (!self)
            co_return QStringList();
        // A note and text don't exclude each other: one file can give both.
        if (doc.note)
            notes << *doc.note;
        if (!doc.text.isEmpty())
            appendDocument(doc.text, key, nameOf(url));
    }

    if (--m_picks == 0)
        setReading(false);
    // Comes after the last append, so the next pick's room counts all the text this one added.
    turns->pass();
    co_return notes;
}

void Brief::startAddFiles(const QList<QUrl> &files, const QString &key, int used)
{
    told(addFiles(files, key, used));
}

void Brief::told(QCoro::Task<QStringList> pick)
{
    // The pointer and the task are parameters, so they live in the coroutine's frame while it
    // waits. filesRead is emitted even when there are no notes, which tells the view that the pick
    // has ended.
    [](QPointer<Brief> self, QCoro::Task<QStringList> task) -> QCoro::Task<> {
        const auto notes = co_await std::move(task);
        if (self)
            Q_EMIT self->filesRead(notes);
    }(this, std::move(pick));
}

QStringList Brief::fileFilters()
{
    return DocReader::nameFilters();
}
