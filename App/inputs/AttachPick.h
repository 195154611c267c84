#pragma once
// How a composer takes what the user picked: photos and documents, within the limits every
// composer shares (six photos, six documents, the first six files of a pick, one text budget
// for all documents). The composer keeps the lists; a `Holder` is how a pick reaches them.
//
// Main thread only. Each file of a pick is awaited before the next, so each document's room is
// exact; the count and the room are looked at again when a read ends, so a pick overlapping
// another (where the owner lets that happen) still never passes the limits. Pictures go through
// the photo recipe and are kept among the recent photos before they are attached.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <functional>

namespace AttachPick {

inline constexpr int maxPhotos = 6;
inline constexpr int maxDocuments = 6;
inline constexpr int filesPerPick = 6;

// The lists of one composer, as a pick sees them. Every function is called on the main thread
// while the owner given with the pick still lives.
struct Holder
{
    std::function<int()> photoCount;
    // Appends one photo ({mime, data, preview}); only called while fewer than six are held.
    std::function<void(const QVariantMap &)> addPhoto;
    std::function<QVariantList()> documents;
    // Appends one document ({name, text}); only called with a non-empty text within the room.
    std::function<void(const QVariantMap &)> addDocument;
    // A notice for the user (a reader's note, "Six documents at most.").
    std::function<void(const QString &)> say;
    // Optional: told true while an item of a photo pick is read as a document, false after
    // (the composer shows it is reading and doesn't send meanwhile).
    std::function<void(bool)> reading;
};

// Whether the file's type by its name (or a type it derives from) is a picture
// (DocReader::namedPicture).
[[nodiscard]] bool isPicture(const QUrl &url);
// The UTF-16 length of the texts of the documents held.
[[nodiscard]] qsizetype textHeld(const QVariantList &documents);
// The notice of a seventh document, in the interface language.
[[nodiscard]] QString sixDocuments();

// Picked pictures, in order: each one loaded only while fewer than six photos are held. One
// that is no picture this app reads (a PDF saved under a picture's name) is read as a
// document, as a file pick reads it, its note said.
QCoro::Task<> photos(QPointer<QObject> owner, Holder holder, QList<QUrl> urls, qreal scale);
// A picture already in memory through the recipe, attached while there is room.
QCoro::Task<> image(QPointer<QObject> owner, Holder holder, QImage picture, qreal scale);
// Picked files: the first six, in order. A picture that decodes becomes a photo (dropped when
// six are held); anything else is read as a document into the room left, its note said. A
// seventh document ends the pick with "Six documents at most.". The reads of one pick share
// DocReader::pickTime.
QCoro::Task<> files(QPointer<QObject> owner, Holder holder, QList<QUrl> urls, qreal scale);

} // namespace AttachPick
