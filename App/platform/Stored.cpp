/*
 * Keeps long values of a JSON array file on disk: memory holds only where they lie, and the file
 * is read again when a value is asked for whole. read() passes a file piece by piece through a
 * scanner and hands over its records; longStrings() and headOf() then give the places and starts
 * from which lying values can be made. For saving, a Plan gathers fresh bytes and spans of older
 * files, write() puts them in a new file that replaces the old, and settle() points the values
 * there. Settling comes after a successful write, because until then the values still read from
 * their earlier source.
 */
#include "Stored.h"

#include "Files.h"
#include "Json.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Stored {

// What a value points to, in one of two states: held in memory, or lying in a file, told apart by
// whether span has a source. An empty held text or byte array has no node at all. settle() changes
// a node in place, so each value sharing it moves to the new file together.
struct Node
{
    Value::Form form = Value::Form::Text;
    QString text; // a held text
    QByteArray bytes; // held bytes
    Span span; // where it lies (no source: held)
    QString head; // a lying text's start
};

namespace {

// The four bytes JSON allows between tokens.
bool blank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// One past the end of the JSON string that opens at from (a quote), or -1.
qsizetype stringEnd(QByteArrayView bytes, qsizetype from)
{
    const char *b = bytes.data();
    const qsizetype n = bytes.size();
    for (qsizetype i = from + 1; i < n; ++i) {
        if (b[i] == '\\')
            ++i;
        else if (b[i] == '"')
            return i + 1;
    }
    return -1;
}

// One past the bracket that closes the object or array opening at from, or -1.
qsizetype bracketEnd(QByteArrayView bytes, qsizetype from)
{
    // One count serves both kinds of bracket, so this finds where a value ends without checking
    // that each bracket is closed by its own kind.
    int depth = 0;
    for (qsizetype i = from; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') {
            i = stringEnd(bytes, i);
            if (i < 0)
                return -1;
            // stringEnd() answers one past the quote and the loop adds one more. Without this step
            // back, the bracket right after a string, as in {"a":"b"}, would be missed.
            --i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
    }
    return -1;
}

// A single write may take only part of the bytes, so this goes on until all are out. False can
// leave some of them written.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Reads at a given place without moving the descriptor's own offset, so values sharing one source
// do not disturb each other.
bool readAll(int fd, qint64 at, char *into, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, into, size_t(std::min<qint64>(size, qint64(1) << 30)), at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // The file ends before the span does: a short read counts as a failure, never as a shorter
        // value.
        if (n == 0)
            return false;
        into += n;
        at += n;
        size -= n;
    }
    return true;
}

// Copies bytes of one file into another at its end.
bool copySpan(const Span &span, int to)
{
    qint64 from = span.at;
    qint64 left = span.size;
    // In the kernel where it can; else through a buffer.
    while (left > 0) {
        loff_t in = from;
        // The source is read at an offset of its own, while the null one makes the target's
        // position advance, so pieces written before and after this line up.
        const ssize_t n = ::copy_file_range(span.source->fd(), &in, to, nullptr, size_t(std::min<qint64>(left, qint64(1) << 30)), 0);
        if (n > 0) {
            from += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing copied, or an error: the buffer below goes on from where the kernel stopped,
        // since from and left count only what was really copied. When left is already 0, its loop
        // does not run.
        break;
    }
    QByteArray buffer(qsizetype(std::min<qint64>(left, qint64(1) << 20)), Qt::Uninitialized);
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, buffer.size());
        if (!readAll(span.source->fd(), from, buffer.data(), n) || !writeAll(to, buffer.constData(), n))
            return false;
        from += n;
        left -= n;
    }
    return true;
}

// The string of a JSON text read from a file: '[' and ']' around it, read as an array.
std::optional<QString> decodeSpan(const Span &span)
{
    if (!span.source || span.size < 2)
        return std::nullopt;
    QByteArray buffer(qsizetype(span.size + 2), Qt::Uninitialized);
    buffer[0] = '[';
    if (!readAll(span.source->fd(), span.at, buffer.data() + 1, span.size))
        return std::nullopt;
    buffer[buffer.size() - 1] = ']';
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(buffer, &error);
    buffer.clear();
    // Exactly one element may stand between the added brackets. A span that covered "a","b" would
    // parse, but is refused here as not being one string.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1 || !doc.array().at(0).isString())
        return std::nullopt;
    return doc.array().at(0).toString();
}

std::shared_ptr<Node> textNode(const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    auto node = std::make_shared<Node>();
    node->text = text;
    return node;
}

} // namespace

// --- Source ---

std::shared_ptr<const Source> Source::open(const QString &path)
{
    // O_NONBLOCK keeps the open from waiting on a pipe nobody writes to, and O_NOCTTY keeps a
    // terminal from becoming the process's own. What is not a regular file is then turned away.
    // The open descriptor also keeps the content readable after another file is renamed over the
    // path.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const Source>(new Source(fd, st.st_size));
}

// Takes over fd whatever the outcome: it is closed here on failure and by the Source otherwise, so
// the caller must not close it.
std::shared_ptr<const Source> Source::adopt(int fd)
{
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const Source>(new Source(fd, st.st_size));
}

Source::~Source()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// A range outside the file and a failed read both give empty bytes, so callers compare the size
// they got with the size they asked for.
QByteArray Source::read(qint64 at, qint64 n) const
{
    if (at < 0 || n < 0 || at + n > m_size)
        return {};
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    if (!readAll(m_fd, at, out.data(), n))
        return {};
    return out;
}

// --- Values ---

bool Value::lies() const
{
    return m_node && m_node->span.source;
}

std::optional<Span> Value::span() const
{
    if (!lies())
        return std::nullopt;
    return m_node->span;
}

StoredText::StoredText(const QString &text) : Value(textNode(text)) {}

StoredText StoredText::lying(Span span, QString head)
{
    auto node = std::make_shared<Node>();
    node->span = std::move(span);
    node->head = std::move(head);
    StoredText out;
    out.m_node = std::move(node);
    return out;
}

bool StoredText::isEmpty() const
{
    if (!m_node)
        return true;
    // A span includes the string's quotes, so two bytes are an empty text.
    return lies() ? m_node->span.size <= 2 : m_node->text.isEmpty();
}

QString StoredText::head() const
{
    if (!m_node)
        return {};
    return lies() ? m_node->head : m_node->text;
}

// A lying text is read and decoded anew at each call and not kept. No value means that it could
// not be read, which is different from an empty string.
std::optional<QString> StoredText::whole() const
{
    if (!m_node)
        return QString();
    if (!lies())
        return m_node->text;
    return decodeSpan(m_node->span);
}

// Values sharing a node are equal without reading the file. Otherwise a lying text that cannot be
// read equals nothing, not even another unreadable one.
bool operator==(const StoredText &a, const StoredText &b)
{
    if (a.m_node == b.m_node)
        return true;
    if (!a.lies() && !b.lies())
        return a.head() == b.head();
    const auto x = a.whole();
    const auto y = b.whole();
    return x && y && *x == *y;
}

bool operator==(const StoredText &a, const QString &b)
{
    if (!a.lies())
        return a.head() == b;
    const auto x = a.whole();
    return x && *x == b;
}

size_t qHash(const StoredText &text, size_t seed) noexcept
{
    // Hashes the full text, so that a held and a lying copy of the same text, which compare equal,
    // land in the same bucket. For a lying text this costs a read of the file.
    return qHash(text.whole().value_or(text.head()), seed);
}

StoredBytes::StoredBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    auto node = std::make_shared<Node>();
    node->form = Form::Base64;
    node->bytes = bytes;
    m_node = std::move(node);
}

StoredBytes StoredBytes::lying(Span span)
{
    auto node = std::make_shared<Node>();
    node->form = Form::Base64;
    node->span = std::move(span);
    StoredBytes out;
    out.m_node = std::move(node);
    return out;
}

std::optional<QByteArray> StoredBytes::whole() const
{
    if (!m_node)
        return QByteArray();
    if (!lies())
        return m_node->bytes;
    const auto text = decodeSpan(m_node->span);
    if (!text)
        return std::nullopt;
    // The span holds Base64 inside a JSON string, hence two decodings. The strict option makes a
    // bad character fail the whole value, where the lenient one would skip it and return wrong
    // bytes.
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool operator==(const StoredBytes &a, const StoredBytes &b)
{
    if (a.m_node == b.m_node)
        return true;
    const auto x = a.whole();
    const auto y = b.whole();
    return x && y && *x == *y;
}

// Raw values have no held form: their bytes are never decoded here, only copied from file to file
// as they stand.
StoredRaw::StoredRaw(Span span)
{
    auto node = std::make_shared<Node>();
    node->form = Form::Raw;
    node->span = std::move(span);
    m_node = std::move(node);
}

qint64 StoredRaw::size() const
{
    return m_node ? m_node->span.size : 0;
}

// --- JSON strings ---

QByteArray literal(const QString &text)
{
    // The document writer takes an array rather than a bare string, so the text goes in as the
    // only element and the brackets are cut off again. The text a"b becomes ["a\"b"], 8 bytes, of
    // which the middle 6 are returned.
    const auto bytes = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return bytes.mid(1, bytes.size() - 2);
}

std::optional<QString> unliteral(QByteArrayView literal)
{
    QByteArray buffer;
    buffer.reserve(literal.size() + 2);
    buffer.append('[').append(literal).append(']');
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(buffer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1 || !doc.array().at(0).isString())
        return std::nullopt;
    return doc.array().at(0).toString();
}

std::optional<QString> headOf(const Span &span)
{
    if (!span.source || span.size < 2)
        return std::nullopt;
    // A start of the string is read, cut where no escape or character is split, and read as a
    // string of its own: more of it until it holds the characters wanted and the next one (so
    // the last of them is known to end there).
    for (qint64 want = qint64(headGraphemes) * 8; ; want *= 4) {
        // The window grows fourfold each round and is capped at the span, so the loop ends at the
        // latest when the whole string has been read.
        const qint64 take = std::min(want, span.size);
        const QByteArray bytes = span.source->read(span.at, take);
        if (bytes.size() != take || bytes.isEmpty() || bytes[0] != '"')
            return std::nullopt;
        if (take == span.size) {
            const auto whole = unliteral(bytes);
            if (!whole)
                return std::nullopt;
            return Text::prefixGraphemes(*whole, headGraphemes);
        }
        qsizetype end = bytes.size();
        qsizetype p = 1;
        while (p < end) {
            if (bytes[p] == '\\') {
                const qsizetype length = p + 1 < end && bytes[p + 1] == 'u' ? 6 : 2;
                if (p + length > end) {
                    end = p;
                    break;
                }
                p += length;
            } else {
                ++p;
            }
        }
        // Not inside a character's bytes: a character whose bytes do not all lie before the
        // cut is left out.
        {
            // Steps back over continuation bytes to the character's first byte, which tells its
            // length. With end at 10 and a three-byte character starting at 8, lead stops at 9,
            // and 8 + 3 is past 10, so end becomes 8.
            qsizetype lead = end;
            for (int k = 0; k < 4 && lead > 1 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80; ++k)
                --lead;
            if (lead > 1) {
                const auto first = uchar(bytes[lead - 1]);
                const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
                if (first >= 0x80 && lead - 1 + length > end)
                    end = lead - 1;
            }
        }
        auto part = unliteral(QByteArray(bytes.constData(), end) + '"');
        if (!part)
            return std::nullopt;
        if (!part->isEmpty() && part->back().isHighSurrogate())
            part->chop(1);
        const QString head = Text::prefixGraphemes(*part, headGraphemes);
        if (head.size() < part->size())
            return head;
    }
}

// --- Plans and writes ---

void Plan::add(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // Small fresh bytes join the previous piece until that has reached 64 KiB, which saves writes.
    // A piece with a node stays by itself, because its exact place and size are recorded for
    // settle().
    if (!m_pieces.isEmpty() && !m_pieces.last().node && !m_pieces.last().span.source && m_pieces.last().bytes.size() < (1 << 16))
        m_pieces.last().bytes.append(bytes);
    else
        m_pieces.append({QByteArray(bytes.data(), bytes.size()), {}, nullptr});
}

// encoded counts only for a held value; a lying one is copied from its span without being decoded.
// The node goes along so that write() can note where the value landed.
void Plan::addValue(const Value &value, QByteArray encoded)
{
    if (value.lies())
        m_pieces.append({{}, *value.span(), value.node()});
    else
        m_pieces.append({std::move(encoded), {}, value.node()});
}

void Plan::add(const StoredText &text)
{
    // For a held text head() is the complete text, so nothing is cut here.
    addValue(text, text.lies() ? QByteArray() : literal(text.head()));
}

void Plan::add(const StoredBytes &bytes)
{
    QByteArray encoded;
    if (!bytes.lies())
        encoded = '"' + bytes.whole().value_or(QByteArray()).toBase64() + '"';
    addValue(bytes, std::move(encoded));
}

void Plan::add(const StoredRaw &raw)
{
    if (raw.lies())
        m_pieces.append({{}, *raw.span(), raw.node()});
}

QByteArray Plan::bytes() const
{
    QByteArray out;
    for (const auto &piece : m_pieces) {
        if (piece.span.source) {
            const QByteArray part = piece.span.source->read(piece.span.at, piece.span.size);
            // One unreadable span empties the whole result, so no caller gets JSON with a hole in
            // it. An empty plan gives the same answer.
            if (part.size() != piece.span.size)
                return {};
            out += part;
        } else {
            out += piece.bytes;
        }
    }
    return out;
}

Written write(const QString &path, const Plan &plan)
{
    Written out;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The temporary file lies in the target's own folder, because a rename cannot cross file
    // systems. mkostemp fills in the X's and creates the file for the user only.
    QByteArray name = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return out;
    const auto fail = [&] {
        ::close(fd);
        ::unlink(name.constData());
        return Written{};
    };
    // The offset in the new file. After "[" a 6-byte literal is placed at 1 with size 6, and the
    // comma after it goes to 7.
    qint64 at = 0;
    for (const auto &piece : plan.m_pieces) {
        qint64 size = 0;
        if (piece.span.source) {
            if (!copySpan(piece.span, fd))
                return fail();
            size = piece.span.size;
        } else {
            if (!writeAll(fd, piece.bytes.constData(), piece.bytes.size()))
                return fail();
            size = piece.bytes.size();
        }
        if (piece.node)
            out.placed.append({piece.node, at, size});
        at += size;
    }
    // On disk before it takes the name: a crash then leaves the old file or the new, whole.
    if (::fdatasync(fd) != 0 || ::rename(name.constData(), QFile::encodeName(path).constData()) != 0)
        return fail();
    // The descriptor was opened for reading too and follows the file through the rename, so it
    // serves as the new source. If adopting fails, the new file is already in place but ok is
    // false; settle() then leaves the values on their old source, still readable through its open
    // descriptor.
    out.source = Source::adopt(fd);
    out.ok = bool(out.source);
    return out;
}

void settle(const Written &written)
{
    if (!written.ok)
        return;
    for (const auto &placed : written.placed) {
        Node &node = *placed.node;
        const Span span{written.source, placed.at, placed.size};
        // A value that already lay in a file only changes its place. The old source is closed once
        // nothing refers to it any more.
        if (node.span.source || node.form == Value::Form::Raw) {
            node.span = span;
            continue;
        }
        // Held until now: a long one is let go and read from the file from now on.
        if (placed.size <= heldMost)
            continue;
        node.span = span;
        if (node.form == Value::Form::Text) {
            // The start has to be taken before the text is let go, as head() answers from it
            // without reading the file.
            node.head = Text::prefixGraphemes(node.text, headGraphemes);
            node.text = QString();
        } else {
            node.bytes = QByteArray();
        }
    }
}

// --- Reading ---

QHash<QString, Span> Record::longStrings(const QStringList &keys) const
{
    QHash<QString, Span> out;
    // A record no longer than the limit cannot contain a string above it, so the scan is spared.
    if (bytes.size() <= heldMost)
        return out;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    const auto skip = [&] {
        while (i < n && blank(bytes[i]))
            ++i;
    };
    skip();
    if (i >= n || bytes[i] != '{')
        return out;
    ++i;
    for (;;) {
        skip();
        // Commas are skipped, not demanded: this walk only locates values. Where the text does not
        // go on as an object, it stops and returns what was found so far.
        if (i < n && bytes[i] == ',') {
            ++i;
            skip();
        }
        if (i >= n || bytes[i] != '"')
            break;
        const qsizetype keyEnd = stringEnd(bytes, i);
        if (keyEnd < 0)
            break;
        const QByteArrayView keyText = bytes.sliced(i, keyEnd - i);
        const QString key = keyText.contains('\\') ? unliteral(keyText).value_or(QString())
                                                   : QString::fromUtf8(keyText.sliced(1, keyText.size() - 2));
        i = keyEnd;
        skip();
        if (i >= n || bytes[i] != ':')
            break;
        ++i;
        skip();
        if (i >= n)
            break;
        const qsizetype start = i;
        qsizetype end = -1;
        const char c = bytes[i];
        // Objects and arrays are stepped over whole, so a key of the same name deeper inside is
        // not mistaken for one of the record's own.
        if (c == '"')
            end = stringEnd(bytes, i);
        else if (c == '{' || c == '[')
            end = bracketEnd(bytes, i);
        else {
            end = i;
            while (end < n && bytes[end] != ',' && bytes[end] != '}' && !blank(bytes[end]))
                ++end;
        }
        if (end < 0)
            break;
        if (keys.contains(key)) {
            // The span is in file offsets and keeps the quotes: a value starting at byte 12 of a
            // record at 500 lies at 512.
            if (c == '"' && end - start > heldMost)
                out.insert(key, Span{source, at + start, end - start});
            else
                out.remove(key); // the last value of a key is the one read
        }
        i = end;
    }
    return out;
}

Read read(const QString &path, const Bounds &bounds, const std::function<Took(const Record &)> &take)
{
    Read out;
    struct stat st{};
    out.exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!out.exists)
        return out;
    out.source = Source::open(path);
    if (!out.source) {
        // There, but not readable as a file: it is not replaced without a copy aside.
        out.damaged = true;
        return out;
    }
    out.opened = true;
    out.size = out.source->size();
    const int fd = out.source->fd();

    constexpr qint64 piece = 1 << 20;
    const auto source = out.source;
    // The record's bytes are a view into held, which is shifted and refilled between scans, so
    // take must copy what it wants to keep. The source handed along is what lets a lying value
    // outlive the call.
    Json::ArrayScan scan({bounds.records, bounds.bytes, bounds.record},
                         {[&take, &source](QByteArrayView bytes, qint64 at) { return take(Record{bytes, at, source}); },
                          [&out](qint64 at, qint64 size) { out.unread.append(StoredRaw(Span{out.source, at, size})); },
                          [&out](qint64 at) { out.rest = StoredRaw(Span{out.source, at, out.size - at}); }});
    QByteArray held;
    qint64 base = 0; // the file offset of held's first byte
    qint64 next = 0; // the next byte of the file to read
    // Appends up to n bytes to held. Fewer come at the end of the file or on an error, and the
    // array is shrunk to match, so that next stays equal to base plus the size of held.
    const auto readOn = [&](qint64 n) -> qint64 {
        const qsizetype at = held.size();
        held.resize(at + qsizetype(n));
        qint64 got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, held.data() + at + got, size_t(n - got), next + got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += r;
        }
        held.resize(at + qsizetype(got));
        next += got;
        return got;
    };
    while (next < out.size && scan.going()) {
        // Bytes the scanner no longer needs are dropped before more are read. With base 0, 1048576
        // bytes held and keep() at 1000000, 48576 bytes stay and base becomes 1000000.
        const qint64 spent = scan.keep() - base;
        if (spent > 0) {
            held.remove(0, qsizetype(spent));
            base += spent;
        }
        if (readOn(std::min(piece, out.size - next)) == 0)
            break;
        scan.read(held, base);
    }
    if (scan.end(out.size))
        return out;
    out.damaged = true;
    const auto at = scan.damaged();
    if (!at)
        return out;
    // The damaged bytes, read up to their bound, looked through for records that read alone.
    // Those the store does not take are only in the copy aside from now on.
    if (*at > base) {
        held.remove(0, qsizetype(*at - base));
        base = *at;
    }
    const qint64 wanted = std::min(bounds.damage, out.size - base);
    // Either the surplus is cut or the missing bytes are read on from next, which still follows
    // held directly. Nothing is read after the cut, so next need not be moved back.
    if (held.size() > wanted)
        held.truncate(qsizetype(wanted));
    else if (held.size() < wanted)
        readOn(wanted - held.size());
    const QByteArrayView rest(held);
    Json::recoverRecords(rest, [&](QByteArrayView record) {
        if (record.size() <= bounds.record)
            take(Record{record, base + (record.data() - rest.data()), out.source});
    });
    return out;
}

bool mayWrite(const QString &path, bool &held)
{
    // While the flag is set, each call tries again to make the copy, and only a copy that
    // succeeded clears it. Until then the answer is false and the file must stay as it is.
    if (held && Files::setAside(path) != Files::Aside::Failed)
        held = false;
    return !held;
}

// Closes the array a store has begun in plan, first putting back what read() could not hand over.
// none says that no record has been added yet, which decides whether a comma is due: one unread
// span after no records gives just the span and "]".
void finish(Plan &plan, bool none, const QList<StoredRaw> &unread, const std::optional<StoredRaw> &rest)
{
    for (const auto &raw : unread) {
        if (!none)
            plan.add(",");
        plan.add(raw);
        none = false;
    }
    // As read() makes it, rest runs to the end of the old file, so it brings along whatever ending
    // that file had and no bracket is added.
    if (rest && rest->size() > 0) {
        if (!none)
            plan.add(",");
        plan.add(*rest);
    } else {
        plan.add("]");
    }
}

} // namespace Stored
