#pragma once
// A kept result of a finished request, as stored in the creations index ("index.json") and
// read back to show it again. Coded by field name: the JSON key of every field is its name,
// optional fields are left out when absent, ids are upper-case UUID text and the date is
// seconds since 1 January 2001 (with fractions).
//
// The job model sits below this library and never sees this record: the home screen hands it
// a `Job::Kept` made from one.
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
    QString brief; // what the user asked
    QString kind; // the route's kind
    std::optional<QString> prompt;
    QString text; // the answer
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

    // The most a kept text (the answer, what was asked, the prompt) holds, in UTF-16 units:
    // far beyond any real answer or brief, it keeps one record from filling the index.
    static constexpr qsizetype textMost = 1'000'000;
    // The record with each of those texts cut to textMost.
    [[nodiscard]] Creation bounded() const;

    [[nodiscard]] QJsonObject toJson() const;
    // Nothing when a required key is missing or any known key has the wrong type (a null
    // optional counts as absent). Unknown keys are ignored.
    [[nodiscard]] static std::optional<Creation> fromJson(const QJsonObject &object);

    // The index file: a compact JSON array in list order.
    [[nodiscard]] static QByteArray encodeList(const QList<Creation> &list);
    // Nothing when the bytes are not an array or any record fails: one bad record fails the list.
    [[nodiscard]] static std::optional<QList<Creation>> decodeList(const QByteArray &bytes);
};

size_t qHash(const Creation::Check &check, size_t seed = 0) noexcept;
size_t qHash(const Creation &creation, size_t seed = 0) noexcept;
