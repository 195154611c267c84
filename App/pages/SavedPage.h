#pragma once
// A kept page as stored in "pages.json" and carried by sync: its identity, studio, request,
// title, date and every version as one JSON document (the versions record). The record's
// bytes are kept exactly as read, so what sync sends is what was kept. A long request and the
// versions stay where they lie in "pages.json" once read or written (`StoredText`,
// `StoredBytes`), and are read when the page is opened or sent.
#include "PageBlock.h"
#include "Stored.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QUuid>
#include <optional>

struct SavedPage
{
    Q_GADGET
    QML_VALUE_TYPE(savedPage)
    Q_PROPERTY(QUuid id MEMBER id)
    // The studio key.
    Q_PROPERTY(QString studio MEMBER studio)
    // The request text (as far as it is held, when it is long).
    Q_PROPERTY(QString text READ shownText)
    // The title of the last version (the request text when it had none).
    Q_PROPERTY(QString title MEMBER title)
    // When it was kept here, or the date sync gave it.
    Q_PROPERTY(QDateTime date MEMBER date)

public:
    QUuid id;
    QString studio;
    StoredText text;
    QString title;
    QDateTime date;
    StoredBytes versions; // the versions record, UTF-8 JSON

    [[nodiscard]] QString shownText() const { return text.head(); }

    // The record of a "pages.json" entry; nothing unless every key has its type, the id is a
    // UUID and the versions are Base64. `lying` gives where the long values of the entry lie
    // ("text", "versions"): they are then taken from there.
    [[nodiscard]] static std::optional<SavedPage> fromJson(const QJsonObject &o,
                                                           const QHash<QString, Stored::Span> &lying = {});
    // An entry of "pages.json" as the store reads it: the page (its long values left where they
    // lie), else Unread for an object that is not a page (or too large to hold) and Broken for
    // bytes that are no JSON object.
    [[nodiscard]] static Stored::Took read(const Stored::Record &record, std::optional<SavedPage> &out);
    // The entry as "pages.json" holds it: compact, keys in the order id, studio, text, title,
    // date, versions.
    void write(Stored::Plan &plan) const;
    [[nodiscard]] QByteArray encoded() const;

    friend bool operator==(const SavedPage &, const SavedPage &) = default;
};

namespace VersionsRecord {
// The versions record of a page: compact UTF-8 JSON, one object per version with its title,
// summary, steer ("" for none) and blocks (each block's object with "type" set).
[[nodiscard]] QByteArray write(const QList<PageVersion> &versions);
// The versions of a record: none unless it is an array of objects; blocks without a string
// "type" are dropped; an empty steer reads as none.
[[nodiscard]] QList<PageVersion> read(const QByteArray &record);
} // namespace VersionsRecord

namespace PagesFile {
struct Read
{
    QList<SavedPage> items;
    // The file held something that was not read: it could not be read or parsed, or entries
    // were skipped.
    bool damaged = false;
};
// Reads entry by entry: a bad entry is skipped and a truncated file keeps its whole entries.
[[nodiscard]] Read read(const QByteArray &bytes, bool exists);
// The file's bytes from the encoded entries.
[[nodiscard]] QByteArray join(const QList<QByteArray> &entries);
} // namespace PagesFile
