#pragma once
// Our stores' files (the creations index, the kept pages, the pending work) as arrays of JSON
// records, read and written so that nothing in them is lost to a bound:
// - a long text value of a record is not held in memory: it stays where it lies in the file,
//   held open (an atomic write replaces the name, never the bytes), and is read when it is
//   shown or sent; only its start is held, for previews;
// - a record too large to hold, or one the store cannot read as its own (a newer kind, a value
//   of another type), stays in the file as it is, written back byte for byte;
// - records past the read bounds (how many, how many bytes) are not read at all and are written
//   back, byte for byte, after the records read;
// - bytes that are not records (damage) cost only themselves: the records around them are read.
//   What they held is then only in a copy aside (`Files::setAside`), which the store makes
//   before it writes the file again.
// A write copies the values that lie in files from there (nothing long is encoded again), and
// afterwards every value it wrote lies in the new file. Values are used on the main thread; a
// plan can be written on any thread.
#include "Json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace Stored {

// A value whose JSON text is longer than this (in bytes, quotes included) lies in its file;
// a shorter one is held in memory.
inline constexpr qint64 heldMost = 4096;
// How much of a long text is held for previews and titles: its first user-perceived characters.
inline constexpr qsizetype headGraphemes = 1000;
// A record whose other values (its long texts left where they lie) take more than this is not
// read: it stays in the file as it is.
inline constexpr qint64 recordHeldMost = 1 << 20;

// One version of a stored file, open for reading.
class Source
{
public:
    // The file at path; null when it cannot be opened as a regular file.
    static std::shared_ptr<const Source> open(const QString &path);
    // An open file descriptor, adopted (closed with the source).
    static std::shared_ptr<const Source> adopt(int fd);
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    [[nodiscard]] qint64 size() const { return m_size; }
    [[nodiscard]] int fd() const { return m_fd; }
    // n bytes at `at`, or a null array when they cannot all be read.
    [[nodiscard]] QByteArray read(qint64 at, qint64 n) const;

private:
    Source(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    int m_fd = -1;
    qint64 m_size = 0;
};

// Bytes of a stored file.
struct Span
{
    std::shared_ptr<const Source> source;
    qint64 at = 0;
    qint64 size = 0;
};

struct Node;

// A stored value: held in memory, or lying in a file (a JSON string, or a record kept as it
// is). Copies share one value: when a write moves it to a new file, every copy follows.
class Value
{
public:
    enum class Form {
        Text, // a JSON string
        Base64, // a JSON string holding Base64
        Raw, // bytes written as they are
    };

    [[nodiscard]] bool lies() const;
    [[nodiscard]] std::optional<Span> span() const;
    [[nodiscard]] const std::shared_ptr<Node> &node() const { return m_node; }

protected:
    Value() = default;
    explicit Value(std::shared_ptr<Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<Node> m_node;
};

// A text of a record: what the user asked or was answered, at any length.
class StoredText : public Value
{
public:
    StoredText() = default;
    StoredText(const QString &text); // NOLINT(google-explicit-constructor): a text held in memory
    StoredText(const char *utf8) : StoredText(QString::fromUtf8(utf8)) {} // NOLINT(google-explicit-constructor)
    // A text lying in its file at span (a JSON string, quotes included), with its start.
    [[nodiscard]] static StoredText lying(Span span, QString head);

    [[nodiscard]] bool isEmpty() const;
    // The text when held, else its first `headGraphemes` user-perceived characters.
    [[nodiscard]] QString head() const;
    // The whole text; read from its file when it lies there; nothing when it could not be read.
    [[nodiscard]] std::optional<QString> whole() const;

    friend bool operator==(const StoredText &a, const StoredText &b);
    friend bool operator==(const StoredText &a, const QString &b);
};
size_t qHash(const StoredText &text, size_t seed = 0) noexcept;

// Bytes a record holds as Base64 text (a page's versions).
class StoredBytes : public Value
{
public:
    StoredBytes() = default;
    StoredBytes(const QByteArray &bytes); // NOLINT(google-explicit-constructor): held in memory
    StoredBytes(const char *bytes) : StoredBytes(QByteArray(bytes)) {} // NOLINT(google-explicit-constructor)
    [[nodiscard]] static StoredBytes lying(Span span);

    [[nodiscard]] std::optional<QByteArray> whole() const;

    friend bool operator==(const StoredBytes &a, const StoredBytes &b);
};

// Bytes of a file written back as they are: a record not read, or the records past the bounds.
class StoredRaw : public Value
{
public:
    StoredRaw() = default;
    explicit StoredRaw(Span span);
    [[nodiscard]] qint64 size() const;
};

// The JSON text of a string, as the platform's writer writes it (quotes included).
[[nodiscard]] QByteArray literal(const QString &text);
// The string a JSON string's text holds (quotes included); nothing when it is no JSON string.
[[nodiscard]] std::optional<QString> unliteral(QByteArrayView literal);
// The first `headGraphemes` user-perceived characters of a JSON string lying at span.
[[nodiscard]] std::optional<QString> headOf(const Span &span);

struct Written;

// The bytes of a file to write: bytes of its own, values (copied from where they lie, else
// encoded), and bytes of stored files.
class Plan
{
public:
    void add(QByteArrayView bytes);
    void add(const QByteArray &bytes) { add(QByteArrayView(bytes)); }
    void add(const char *bytes) { add(QByteArrayView(bytes)); }
    void add(const StoredText &text);
    void add(const StoredBytes &bytes);
    void add(const StoredRaw &raw);
    [[nodiscard]] bool isEmpty() const { return m_pieces.isEmpty(); }
    // The bytes the plan writes, in memory (tests, and the codings of single records); a null
    // array when a file could not be read.
    [[nodiscard]] QByteArray bytes() const;

private:
    struct Piece
    {
        QByteArray bytes;
        Span span; // when bytes come from a file
        std::shared_ptr<Node> node; // the value written here, to follow it to the new file
    };
    void addValue(const Value &value, QByteArray encoded);
    QList<Piece> m_pieces;
    friend struct Written;
    friend Written write(const QString &path, const Plan &plan);
};

// What a write did: the new file, and where each value went.
struct Written
{
    bool ok = false;
    std::shared_ptr<const Source> source;
    struct Placed
    {
        std::shared_ptr<Node> node;
        qint64 at = 0;
        qint64 size = 0;
    };
    QList<Placed> placed;
};
// Writes the plan to path atomically (a private temporary file beside it, flushed to disk, then
// renamed over it); on failure the old file stays as it was. Any thread.
Written write(const QString &path, const Plan &plan);
// After a write, on the main thread: every value written lies in the new file (long ones held
// in memory until now are let go, their start kept).
void settle(const Written &written);

// One record of a stored file as it is read.
struct Record
{
    QByteArrayView bytes;
    qint64 at = 0; // where it begins in the file
    std::shared_ptr<const Source> source;

    // The string values of these top-level keys that are too long to hold (the last of a key
    // given twice, as the JSON reader takes it), lying where they are; call only on a record
    // that reads as a JSON object.
    [[nodiscard]] QHash<QString, Span> longStrings(const QStringList &keys) const;
};

// What reading a store's file found, besides the records it handed over.
struct Read
{
    bool exists = false;
    bool opened = false;
    qint64 size = 0;
    std::shared_ptr<const Source> source; // the file as read
    // Bytes that are not whole records were met: the file is set aside before it is written again.
    bool damaged = false;
    // Whole records not read, kept as they are (too large to hold, or not the store's), in order.
    QList<StoredRaw> unread;
    // The records past the bounds, to the end of the file, kept as they are.
    std::optional<StoredRaw> rest;
};

struct Bounds
{
    qsizetype records = 100'000; // records read; the rest are left as they are
    qint64 bytes = qint64(1) << 30; // bytes of records read; the rest are left as they are
    qint64 record = qint64(256) << 20; // a record larger than this is not held to be read
    qint64 damage = qint64(64) << 20; // damaged bytes read to find the records among them
};

// How a store took one record.
using Took = Json::Took;

// Reads the store's file at path record by record, handing each to `take` as it is read (no
// more than the record being read is held). Records that `take` leaves unread, and those past
// the bounds, are kept in the answer to be written back. In damaged bytes, every record that
// reads on its own is handed over; those the store does not take are left to the copy aside.
Read read(const QString &path, const Bounds &bounds, const std::function<Took(const Record &)> &take);

// Ends the array of a store's records after those it holds (`none`: it holds none): the
// records not read and the rest as they were, then "]" unless the rest brings its own.
void finish(Plan &plan, bool none, const QList<StoredRaw> &unread, const std::optional<StoredRaw> &rest);

// A store's file: "[", its records (each written by its own `write(Plan &)`), then what it
// keeps as it was.
template<typename Items>
[[nodiscard]] Plan array(const Items &items, const QList<StoredRaw> &unread, const std::optional<StoredRaw> &rest)
{
    Plan plan;
    plan.add("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            plan.add(",");
        items.at(i).write(plan);
    }
    finish(plan, items.isEmpty(), unread, rest);
    return plan;
}

// Whether a store may write its file now: one that met damage and could keep no copy of it yet
// (`held`) tries the copy again first, and stays held while none can be made.
[[nodiscard]] bool mayWrite(const QString &path, bool &held);

} // namespace Stored

// The values of records, as the stores' own types hold them.
using Stored::StoredBytes;
using Stored::StoredText;
