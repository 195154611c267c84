// The records a sync run moves: push (with its media upload), pull and merge, and the tables
// they use.
#include "MineSync.h"

#include "API.h"
#include "Cancel.h"
#include "Creations.h"
#include "Files.h"
#include "Ids.h"
#include "Json.h"
#include "Pages.h"
#include "Recovery.h"
#include "Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace {

// Carries records between the local stores, Creations and Pages, and the service. push finds one
// item by its wire id and sends it, with its media file uploaded first so that the record can name
// the key. pull walks the service's list from a saved cursor and hands each record to merge, which
// stores or removes it and fetches media through download. Ids in the pending or deleted lists are
// skipped by merge, so local changes win. The cursor is saved after the whole walk, and not if a
// page failed or a store was reset meanwhile.
const QString kSince = QStringLiteral("mine.since"), kPending = QStringLiteral("mine.pending"),
              kDeleted = QStringLiteral("mine.deleted"), kPulledWhole = QStringLiteral("mine.pulledWhole");

QString dataPath(const QString &name)
{
    return QDir(Files::dataDir()).filePath(name);
}

API::Failure uploadFailure()
{
    return API::Failure(QStringLiteral("upload"), 0);
}

// The cursor as a query value: only letters and digits stay as they are.
QString escapeCursor(const QString &cursor)
{
    // Works on the UTF-8 bytes, so a character outside ASCII becomes several escapes. "10:30+"
    // comes out as "10%3A30%2B".
    QString out;
    for (const char byte : cursor.toUtf8()) {
        // Unsigned, because a byte above 127 may be negative as a plain char and would print as
        // the wrong hex number.
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Lets a request run on; a reply that goes quiet for too long is aborted.
struct Quiet
{
    QTimer timer;
    Quiet(QNetworkReply *reply, std::chrono::milliseconds limit)
    {
        timer.setSingleShot(true);
        timer.setInterval(limit);
        // The reply is the receiver, so the connection ends with it, and a late timeout cannot
        // reach a deleted reply.
        QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        // Progress in either direction starts the full interval again. The limit therefore bounds
        // silence and not the whole transfer: with 30 seconds, a ten-minute download that reports
        // every 5 seconds runs to its end.
        QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, qOverload<>(&QTimer::start));
        QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, qOverload<>(&QTimer::start));
        // Started at once, so a reply that reports no progress at all is aborted too.
        timer.start();
    }
};

// The most a pulled medium may take: the size its record states, else the fixed limit.
qint64 mediaBound(const QJsonObject &media)
{
    // A stated size of 0 counts and lets only an empty body through; a negative one is treated as
    // not stated.
    const auto size = Json::optInteger(media, QLatin1StringView("size"));
    return size && *size >= 0 ? *size : MineSync::currentPace().mediaBytes;
}

} // namespace

// --- Tables ---

QUuid MineSync::uuid(const QString &text)
{
    // Canonical 36-character text in either case, no braces.
    if (text.size() == 36) {
        // Text of the right length that does not parse, or that is the null UUID, goes on to the
        // hash below.
        const QUuid parsed = QUuid::fromString(text);
        if (!parsed.isNull())
            return parsed;
    }
    // Any other id is hashed, so the same text gives the same UUID on every pull and a record
    // finds its local item again.
    QByteArray h = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(16);
    // Sets the version (5) and variant bits a well-formed UUID needs and keeps the other bits of
    // both bytes: 0xAB becomes 0x5B here, and 0xFF becomes 0xBF in byte 8.
    h[6] = char((uchar(h[6]) & 0x0F) | 0x50);
    h[8] = char((uchar(h[8]) & 0x3F) | 0x80);
    return QUuid::fromRfc4122(h);
}

QString MineSync::mime(const QString &extension)
{
    // Keys are lower case without the dot. An extension not listed still gets a type, so upload
    // can send the file.
    static const QHash<QString, QString> table{
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"webp", "image/webp"},
        {"gif", "image/gif"}, {"mp4", "video/mp4"}, {"m4v", "video/mp4"}, {"mov", "video/quicktime"},
        {"mp3", "audio/mpeg"}, {"m4a", "audio/mp4"}, {"wav", "audio/wav"}};
    return table.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

QString MineSync::ext(const QString &mime)
{
    // Where several extensions share a type, one is chosen: "jpeg" goes out as image/jpeg and
    // comes back as "jpg". The match is exact, so a type with parameters or capitals gives "bin".
    static const QHash<QString, QString> table{
        {"image/png", "png"}, {"image/jpeg", "jpg"}, {"image/webp", "webp"}, {"image/gif", "gif"},
        {"video/mp4", "mp4"}, {"video/quicktime", "mov"}, {"audio/mpeg", "mp3"}, {"audio/mp4", "m4a"},
        {"audio/wav", "wav"}};
    return table.value(mime, QStringLiteral("bin"));
}

bool MineSync::mediaAddress(const QUrl &url)
{
    // One rule for upload addresses, download addresses and redirect targets: https to any host,
    // plain http only to this machine.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

QString MineSync::madeAt(const QDateTime &when)
{
    // Converted to UTC first, since the "Z" is only appended text. 02:30 at +03:00 is written as
    // 23:30 of the day before, and fractions of a second are dropped.
    return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> MineSync::readMadeAt(const QString &text)
{
    // An internet date-time: a date, "T", a time with or without fractions, and a zone.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[Tt]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})$"));
    // The pattern comes first because Qt's ISO parser also takes a bare date or a time without a
    // zone, which it would read as local time.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const auto when = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks digits and not ranges: month 13 matches it and is turned away here.
    if (!when.isValid())
        return std::nullopt;
    return when;
}

std::optional<QJsonObject> MineSync::record(const Creation &c, const QJsonArray &media)
{
    const auto brief = c.brief.whole();
    const auto text = c.text.whole();
    const auto prompt = c.prompt ? c.prompt->whole() : std::optional<QString>();
    // A prompt that is set but unreadable fails the whole record; a prompt that is not set is
    // simply left out below.
    if (!brief || !text || (c.prompt && !prompt))
        return std::nullopt;
    // Sent as an empty array when there are no checks; merge turns an empty array back into unset.
    QJsonArray checks;
    for (const auto &check : c.checks.value_or(QList<Creation::Check>{}))
        checks.append(QJsonObject{{"ok", check.ok}, {"text", check.text}});
    QJsonObject data{{"brief", *brief}, {"kind", c.kind}, {"text", *text}, {"model", c.model},
                     {"provider", c.provider}, {"thread", Ids::wire(c.thread)}, {"checks", checks}};
    // Optional fields are left out when unset, so that merge can tell "no score" from a score of
    // 0.
    if (prompt)
        data.insert("prompt", *prompt);
    if (c.why)
        data.insert("why", *c.why);
    if (c.score)
        data.insert("score", *c.score);
    if (c.points)
        data.insert("points", *c.points);
    if (c.joined)
        data.insert("joined", *c.joined);
    if (c.mediaKind)
        data.insert("mediaKind", *c.mediaKind);
    return QJsonObject{{"id", Ids::wire(c.id)}, {"type", "job"}, {"title", c.title},
                       {"made_at", madeAt(c.dateTime())}, {"data", data}, {"media", media}};
}

// --- Push ---

QCoro::Task<> MineSync::push(QString id)
{
    // Creations are searched before pages. An id found in neither sends nothing and ends without
    // an error.
    const auto &items = Creations::shared().items();
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const Creation &c) { return Ids::wire(c.id) == id; });
    if (found != items.cend()) {
        // A copy, because the list may change while the upload is awaited and would leave the
        // iterator dangling.
        const Creation creation = *found;
        QJsonArray media;
        // A missing file, or a name plainName refuses, does not stop the push: the record goes out
        // with an empty media list.
        if (creation.file && Creations::plainName(*creation.file) && QFileInfo::exists(dataPath(*creation.file))) {
            const QJsonObject descriptor = co_await upload(dataPath(*creation.file), id, 0, creation.mediaKind);
            media.append(descriptor);
        }
        const auto body = record(creation, media);
        // A text that cannot be read now is not sent cut: the item stays queued.
        if (!body)
            throw API::Transport(QNetworkReply::UnknownContentError, QStringLiteral("a kept text could not be read"));
        co_await API::shared().call(QStringLiteral("api/ai?action=mine_put"), QStringLiteral("POST"), *body);
        co_return;
    }
    if (const auto page = Pages::shared().find(Ids::parse(id))) {
        const auto stored = page->versions.whole();
        const auto text = page->text.whole();
        if (!stored || !text)
            throw API::Transport(QNetworkReply::UnknownContentError, QStringLiteral("a kept page could not be read"));
        QJsonParseError error{};
        // A page's versions are kept as raw JSON bytes. An array or an object is sent as it is;
        // bytes that do not parse are sent as an empty array.
        const auto doc = QJsonDocument::fromJson(*stored, &error);
        QJsonValue versions = QJsonArray();
        if (error.error == QJsonParseError::NoError && doc.isArray())
            versions = doc.array();
        else if (error.error == QJsonParseError::NoError && doc.isObject())
            versions = doc.object();
        const QJsonObject data{{"studio", page->studio}, {"text", *text}, {"versions", versions}};
        const QJsonObject body{{"id", id},       {"type", "page"}, {"title", page->title},
                               {"made_at", madeAt(page->date)}, {"data", data}, {"media", QJsonArray()}};
        co_await API::shared().call(QStringLiteral("api/ai?action=mine_put"), QStringLiteral("POST"), body);
    }
}

QCoro::Task<QJsonObject> MineSync::upload(QString path, QString id, int n, std::optional<QString> kind)
{
    auto file = std::make_unique<QFile>(path);
    // Opened before the service is asked for an address, so an unreadable file costs no request.
    if (!file->open(QIODevice::ReadOnly))
        throw API::Transport(QNetworkReply::ContentNotFoundError, file->errorString());
    const qint64 size = file->size();
    const QString type = mime(QFileInfo(path).suffix());
    const QJsonObject ask{{"id", id}, {"n", n}, {"mime", type}, {"size", size}};
    const QJsonObject answer = co_await API::shared().call(QStringLiteral("api/ai?action=mine_media"), QStringLiteral("POST"), ask);
    const auto key = Json::optStr(answer, QLatin1StringView("key"));
    const auto address = Json::optStr(answer, QLatin1StringView("upload"));
    // A missing address becomes an empty URL, which mediaAddress refuses along with malformed
    // ones.
    const QUrl url(address.value_or(QString()), QUrl::StrictMode);
    if (!key || !address || !mediaAddress(url))
        throw uploadFailure();

    QNetworkRequest request(url);
    // Redirects are not followed: a 3xx answer comes back as the status and fails the 200 to 299
    // test below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    request.setHeader(QNetworkRequest::ContentLengthHeader, size);
    const auto headers = Json::object(answer, QLatin1StringView("headers"));
    // Headers the service asks for are copied only when uploadHeader lets them through; the others
    // are dropped without failing the upload.
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
        if (it.value().isString() && uploadHeader(it.key(), it.value().toString()))
            request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());

    // Streamed from the file, on our own manager: the session token never goes along.
    QPointer<QNetworkReply> reply = media()->put(request, file.get());
    // The reply reads from the file during the whole transfer, so it takes ownership and both are
    // deleted together.
    file->setParent(reply);
    // Released after the parent is set; otherwise the unique_ptr would delete the file a second
    // time.
    file.release();
    const Quiet quiet(reply, currentPace().upload);
    co_await Async::finished(reply);
    // The reply may be gone after the wait, hence the QPointer tests. A lost reply counts as
    // status 0 with a cancelled error.
    const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    const auto error = reply ? reply->error() : QNetworkReply::OperationCanceledError;
    const QString message = reply ? reply->errorString() : QString();
    if (reply)
        reply->deleteLater();
    // No HTTP status means the connection failed or was aborted, reported as a transport error. An
    // answer such as 403 has a status and becomes the upload failure instead.
    if (status == 0 && error != QNetworkReply::NoError)
        throw API::Transport(error, message);
    if (status < 200 || status > 299)
        throw uploadFailure();
    // The caller's kind wins. Otherwise the MIME type decides, and whatever is neither video nor
    // audio counts as an image.
    QString k;
    if (kind)
        k = *kind;
    else if (type.startsWith(QLatin1String("video")))
        k = QStringLiteral("video");
    else if (type.startsWith(QLatin1String("audio")))
        k = QStringLiteral("audio");
    else
        k = QStringLiteral("image");
    co_return QJsonObject{{"key", *key}, {"kind", k}, {"mime", type}, {"size", size}};
}

// --- Pull ---

QCoro::Task<> MineSync::pull()
{
    // The object can be destroyed during an await, so each use of a member after one is preceded
    // by a test of this pointer.
    QPointer<MineSync> self(this);
    // The stores are read before the cursor: one found damaged now drops it, and this pull
    // already starts from the beginning.
    openStores();
    // Remembered now and compared after the loop, to notice a store that was reset while pages
    // were coming in.
    const quint64 resets = Recovery::resets();
    QString cursor = Settings::string(kSince).value_or(QString());
    // Earlier versions left the oldest synced items of a large library to the service, and a
    // pull from a cursor never brings them back: one pull from the beginning does, once.
    const bool whole = !Settings::boolean(kPulledWhole).value_or(false);
    if (whole)
        cursor.clear();
    // At most 20 list pages in one run; the saved cursor lets the next pull go on from there.
    for (int made = 1; made <= 20; ++made) {
        const QString path = QStringLiteral("api/ai?action=mine_list&since=") + escapeCursor(cursor);
        QJsonObject answer;
        try {
            answer = co_await API::shared().call(path);
        } catch (...) {
            // Pages already merged in this run are listed again next time, since the cursor has
            // not been written yet.
            co_return; // the cursor stays
        }
        if (!self)
            co_return;
        const auto items = Json::allObjects(answer, QLatin1StringView("items")).value_or(QList<QJsonObject>{});
        {
            // One save of each store per page of the list, not one per record.
            Creations::Batch batch;
            // Tells merge to leave saving pages to the end of this batch.
            m_pagesLater = true;
            for (const auto &item : items) {
                co_await merge(item);
                if (!self)
                    co_return;
            }
            m_pagesLater = false;
            // Saves once, and only if merge stored a page; the exchange clears the mark for the
            // next batch.
            if (std::exchange(m_pagesUnsaved, false))
                Pages::shared().save();
        }
        if (!items.isEmpty()) {
            // The next request starts from the last record's time. Without one the cursor stays
            // where it was.
            if (const auto last = Json::optStr(items.last(), QLatin1StringView("updated_at")))
                cursor = *last;
        }
        const bool more = Json::boolean(answer, QLatin1StringView("more"));
        // On the twentieth page the loop ends even with more to come, and the cursor stays at the
        // last record received.
        if (more && made < 20)
            continue;
        if (!more) {
            // With the list exhausted, the service's own clock becomes the cursor, so a wrong
            // local clock has no effect.
            if (const auto now = Json::optStr(answer, QLatin1StringView("now")))
                cursor = *now;
        }
        break;
    }
    if (!self)
        co_return;
    // A store found damaged while this pull ran has dropped the cursor: what came is kept, the
    // cursor is not put back over the reset, and a pull from the beginning follows.
    if (Recovery::resets() != resets) {
        runAgain();
        co_return;
    }
    Settings::set(kSince, cursor);
    // Set even if 20 pages were not enough: the saved cursor continues the same walk, so clearing
    // it again would repeat the work.
    if (whole)
        Settings::set(kPulledWhole, true);
    Settings::sync();
}

// --- Merge ---

QCoro::Task<> MineSync::merge(QJsonObject r)
{
    const auto idText = Json::optStr(r, QLatin1StringView("id"));
    if (!idText)
        co_return;
    // The same mapping as everywhere else, so the key can be compared with the wire ids in the
    // pending and deleted lists.
    const QUuid id = uuid(*idText);
    const QString key = Ids::wire(id);
    if (Settings::strings(kPending).value_or(QStringList{}).contains(key)
        || Settings::strings(kDeleted).value_or(QStringList{}).contains(key))
        co_return; // the local change wins

    const auto deletedAt = r.value(QStringLiteral("deleted_at"));
    // Either sign of deletion is enough. Both stores are then searched, without relying on the
    // record's type.
    if (Json::boolean(r, QLatin1StringView("deleted")) || deletedAt.isString()) {
        const auto &items = Creations::shared().items();
        const auto it = std::find_if(items.cbegin(), items.cend(), [&](const Creation &c) { return c.id == id; });
        if (it != items.cend())
            Creations::shared().remove(Creation(*it), true); // a copy: the list changes under it
        if (const auto page = Pages::shared().find(id))
            Pages::shared().remove(*page, true);
        co_return;
    }

    const auto data = Json::object(r, QLatin1StringView("data"));
    const QString title = Json::str(r, QLatin1StringView("title"));
    // A missing or unreadable date becomes the present moment, so the record is kept.
    const QDateTime date = readMadeAt(Json::str(r, QLatin1StringView("made_at"))).value_or(QDateTime::currentDateTimeUtc());
    const QString type = Json::str(r, QLatin1StringView("type"));

    if (type == QLatin1String("page")) {
        // An absent field means no versions. A value that is neither array nor object, such as
        // null or a string, drops the page and leaves any local one as it was.
        const auto versions = data.value(QStringLiteral("versions"));
        QByteArray bytes;
        if (versions.isUndefined())
            bytes = "[]";
        else if (versions.isArray())
            bytes = QJsonDocument(versions.toArray()).toJson(QJsonDocument::Compact);
        else if (versions.isObject())
            bytes = QJsonDocument(versions.toObject()).toJson(QJsonDocument::Compact);
        else
            co_return;
        SavedPage page;
        page.id = id;
        page.studio = Json::str(data, QLatin1StringView("studio"));
        page.text = Json::str(data, QLatin1StringView("text"));
        page.title = title;
        page.date = date;
        page.versions = bytes;
        // Saved at once outside a pull; during one, the save is put off and marked for pull to do.
        Pages::shared().put(page, !m_pagesLater);
        m_pagesUnsaved = m_pagesUnsaved || m_pagesLater;
        co_return;
    }
    if (type != QLatin1String("job"))
        co_return;

    std::optional<QString> file;
    const auto media = Json::allObjects(r, QLatin1StringView("media"));
    if (media && !media->isEmpty()) {
        const auto first = media->first();
        const auto address = Json::optStr(first, QLatin1StringView("url"));
        const QUrl url(address.value_or(QString()), QUrl::StrictMode);
        if (address && url.isValid() && !url.isRelative()) {
            // Built from the parsed id and the ext table, so no raw text of the record reaches the
            // path. Only the first medium is used.
            const QString name = key + QLatin1Char('.') + ext(Json::str(first, QLatin1StringView("mime")));
            // Our own copy may lie under the upper-case name keep gave it: the same file.
            const auto present = QDir(Files::dataDir()).entryList({name}, QDir::Files | QDir::Hidden);
            // A file already present is used without a download, which keeps repeated pulls cheap.
            if (QFileInfo::exists(dataPath(name))) {
                file = name;
            } else if (!present.isEmpty()) {
                file = present.first();
            } else if (co_await download(url, name, mediaBound(first))) {
                // When the download fails the file stays unset, and the record is stored without
                // it.
                file = name;
            }
        }
    }

    Creation c;
    c.id = id;
    c.thread = Ids::parse(Json::str(data, QLatin1StringView("thread")));
    // A record without a readable thread starts a thread of its own, named by its id.
    if (c.thread.isNull())
        c.thread = id;
    c.title = title;
    c.brief = Json::str(data, QLatin1StringView("brief"));
    c.kind = Json::str(data, QLatin1StringView("kind"), QStringLiteral("general"));
    c.prompt = Json::optStr(data, QLatin1StringView("prompt"));
    c.text = Json::str(data, QLatin1StringView("text"));
    c.file = file;
    c.mediaKind = Json::optStr(data, QLatin1StringView("mediaKind"));
    c.model = Json::str(data, QLatin1StringView("model"), QStringLiteral("Tamsor AI"));
    c.provider = Json::str(data, QLatin1StringView("provider"), QStringLiteral("anthropic"));
    if (const auto score = Json::optInteger(data, QLatin1StringView("score")))
        c.score = int(qBound(qint64(INT_MIN), *score, qint64(INT_MAX)));
    c.date = RefDate::fromDateTime(date);
    c.why = Json::optStr(data, QLatin1StringView("why"));
    if (const auto checks = Json::allObjects(data, QLatin1StringView("checks")); checks && !checks->isEmpty()) {
        QList<Creation::Check> list;
        for (const auto &o : *checks)
            list.append({Json::boolean(o, QLatin1StringView("ok")), Json::str(o, QLatin1StringView("text"))});
        c.checks = list;
    }
    if (const auto points = Json::optInteger(data, QLatin1StringView("points")))
        c.points = int(qBound(qint64(INT_MIN), *points, qint64(INT_MAX)));
    c.joined = Json::optBoolean(data, QLatin1StringView("joined"));
    Creations::shared().put(c);
}

bool MineSync::uploadHeader(const QString &name, const QString &value)
{
    // Content headers pass except the length, which upload has already set from the file's size.
    // "Content-Type" and "x-meta" pass; "Host" and "Authorization" do not.
    const bool content = name.startsWith(QLatin1String("content-"), Qt::CaseInsensitive)
                         && name.compare(QLatin1String("content-length"), Qt::CaseInsensitive) != 0;
    // Storage services sign uploads with headers of their own ("x-…").
    if (!content && !name.startsWith(QLatin1String("x-"), Qt::CaseInsensitive))
        return false;
    // The characters HTTP allows in a header name: visible ASCII without the separators, so
    // spaces, colons and control characters are refused.
    const auto token = [](QChar c) {
        return c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>@,;:\\\"/[]?={}").contains(c);
    };
    if (!std::all_of(name.cbegin(), name.cend(), token))
        return false;
    // A line break in a value would end the header and begin another, so such values are refused,
    // as is a null character.
    return std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

QCoro::Task<bool> MineSync::download(QUrl url, QString name, qint64 bound)
{
    if (!mediaAddress(url))
        co_return false;
    // Written under a temporary name, so a half-finished file does not appear under the name merge
    // looks for.
    const QString part = dataPath(name + QStringLiteral(".part"));
    auto out = std::make_shared<QFile>(part);
    if (!out->open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return false;
    QNetworkRequest request(url);
    // A redirect is followed only to an address media may come from; nothing of ours goes along.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QPointer<QNetworkReply> reply = media()->get(request);
    // Set for a failed write and also for a body past the bound; either makes the download fail.
    auto failedWrite = std::make_shared<bool>(false);
    auto written = std::make_shared<qint64>(0);
    // A stated length past the bound stops before the body; a body past it stops on the way.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, bound, failedWrite] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A reply without a stated length passes here, and the running count in readyRead catches
        // it.
        if (length.isValid() && length.toLongLong() > bound) {
            *failedWrite = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (mediaAddress(to))
            Q_EMIT reply->redirectAllowed();
        else
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, out, failedWrite, written, bound] {
        const QByteArray chunk = reply->readAll();
        *written += chunk.size();
        // Counted before writing: with a bound of 1000 and 900 bytes written, a chunk of 200 makes
        // 1100, so it is not written and the reply is aborted.
        if (*written > bound) {
            *failedWrite = true;
            reply->abort();
            return;
        }
        if (out->write(chunk) != chunk.size())
            *failedWrite = true;
    });
    const Quiet quiet(reply, currentPace().download);
    co_await Async::finished(reply);
    bool ok = false;
    if (reply) {
        // Bytes still buffered when the reply finished are held to the same bound.
        const QByteArray rest = reply->readAll();
        *written += rest.size();
        if (*written > bound || out->write(rest) != rest.size())
            *failedWrite = true;
        // Exactly 200 is required, so a partial (206) or empty (204) answer is not taken for the
        // whole file.
        ok = reply->error() == QNetworkReply::NoError
          && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 && !*failedWrite;
        // Drops the handlers, which share the file and the counters, before the reply is deleted
        // later.
        reply->disconnect();
        reply->deleteLater();
    }
    // Flushed before the rename, so a write error still in the buffer, such as a full disk, counts
    // as failure.
    ok = ok && out->flush();
    out->close();
    if (ok) {
        // QFile::rename does not replace an existing file, so the old one has to go first.
        QFile::remove(dataPath(name));
        ok = QFile::rename(part, dataPath(name));
    }
    if (!ok)
        QFile::remove(part);
    co_return ok;
}
