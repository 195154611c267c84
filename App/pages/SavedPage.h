#pragma once
// A kept page as stored in "pages.json" and carried by sync: its identity, studio, request,
// title, date and every version as one JSON document (the versions record). The record's
// bytes are kept exactly as read, so what sync sends is what was kept.
#include "PageBlock.h"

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
    // The request text.
    Q_PROPERTY(QString text MEMBER text)
    // The title of the last version (the request text when it had none).
    Q_PROPERTY(QString title MEMBER title)
    // When it was kept here, or the date sync gave it.
    Q_PROPERTY(QDateTime date MEMBER date)

public:
    QUuid id;
    QString studio;
    QString text;
    QString title;
    QDateTime date;
    QByteArray versions; // the versions record, UTF-8 JSON

    // The record of a "pages.json" entry; nothing unless every key has its type, the id is a
    // UUID and the versions are Base64.
    [[nodiscard]] static std::optional<SavedPage> fromJson(const QJsonObject &o);
    // The entry as "pages.json" holds it: compact, keys in the order id, studio, text, title,
    // date, versions.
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
