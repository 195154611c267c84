#pragma once
// A kept result of a finished request, as stored in the creations index ("index.json") and
// read back to show it again. Coded by field name: the JSON key of every field is its name,
// optional fields are left out when absent, ids are upper-case UUID text and the date is
// seconds since 1 January 2001 (with fractions).
//
// The job model sits below this library and never sees this record: the home screen hands it
// a `Job::Kept` made from one.
//
// What the user asked, the prompt and the answer are kept whole at any length: a long one read
// from the index stays where it lies in the file and is read when it is opened or sent
// (`StoredText`), only its start held for the Mine screen.
#include "Stored.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

struct Creation
{
    // One kept check of the answer.
    struct Check
    {
        bool ok = false; // the check passed
        QString text; // what was checked

        friend bool operator==(const Check &, const Check &) = default;
    };

    QUuid id;
    QUuid thread; // the conversation it belongs to
    QString title;
    StoredText brief; // what the user asked
    QString kind; // the route's kind
    std::optional<StoredText> prompt;
    StoredText text; // the answer
    std::optional<QString> file; // name of the media copy inside the data folder
    std::optional<QString> mediaKind; // "image", "video", "audio", ...
    QString model; // display name of the model that answered
    QString provider;
    std::optional<int> score; // the check's score
    double date = 0; // when it was kept, seconds since 2001
    std::optional<QString> why;
    std::optional<QList<Check>> checks;
    std::optional<int> points; // what the request cost
    std::optional<bool> joined; // a song was put under its video; never stored as false

    friend bool operator==(const Creation &, const Creation &) = default;

    [[nodiscard]] QDateTime dateTime() const;

    // The record as the index holds it; the texts read whole (a text that cannot be read is
    // given as far as it is held).
    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when a required key is missing or any known key has the wrong type (a null
    // optional counts as absent). Unknown keys are ignored. `lying` gives the long texts of the
    // record where they lie (their keys in the object are then not read).
    [[nodiscard]] static std::optional<Creation> fromJson(const QJsonObject &object,
                                                          const QHash<QString, StoredText> &lying = {});
    // A record of the index as the store reads it: the creation (its long texts left where
    // they lie), else Unread for an object that is not a creation (or too large to hold) and
    // Broken for bytes that are no JSON object.
    [[nodiscard]] static Stored::Took read(const Stored::Record &record, std::optional<Creation> &out);
    // The record's JSON as the index holds it (compact, keys in order), its long texts copied
    // from where they lie.
    void write(Stored::Plan &plan) const;

    // The index file: a compact JSON array in list order.
    [[nodiscard]] static QByteArray encodeList(const QList<Creation> &list);
    // Nothing when the bytes are not an array or any record fails: one bad record fails the list.
    [[nodiscard]] static std::optional<QList<Creation>> decodeList(const QByteArray &bytes);
};

size_t qHash(const Creation::Check &check, size_t seed = 0) noexcept;
size_t qHash(const Creation &creation, size_t seed = 0) noexcept;
