#pragma once
// The build screen's picks of photos and documents, turned into build files that wait in the
// session's attach list for the next message. Every pick is read through a brief of its own
// (the one maker of build files): photos through the photo recipe, named "photo-1.jpg"… within
// their pick; documents within the room the waiting documents leave of the budget. A photo pick's
// file that is no picture (a PDF saved as ".jpg") is read as a document.
//
// Main thread only. Document reads take turns: a pick made while another is still being read
// waits for it, so its room counts the other's text, and `reading` lasts until the last ends.
#include "Brief.h"
#include "BuildSession.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <memory>

class BuildPicks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The session the picks wait in.
    Q_PROPERTY(BuildSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // Documents are being read.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)

public:
    explicit BuildPicks(QObject *parent = nullptr);
    ~BuildPicks() override;

    [[nodiscard]] BuildSession *session() const { return m_session; }
    void setSession(BuildSession *session);
    [[nodiscard]] bool reading() const { return m_reading; }

    // The first six picked pictures, as photo build files. Files that are no picture this app
    // reads are read as documents, as a document pick reads them; the notes of the pick (too
    // large, unreadable, a picture format the app doesn't read) are told by `documentsRead`.
    QCoro::Task<> addPhotos(QList<QUrl> files);
    // The first six picked files (pictures become photos), with the readers' notes told by
    // `documentsRead` at the end.
    QCoro::Task<> addDocuments(QList<QUrl> files);
    Q_INVOKABLE void photos(const QList<QUrl> &files);
    Q_INVOKABLE void documents(const QList<QUrl> &files);
    // What the document picker offers, as file dialog filters.
    Q_INVOKABLE static QStringList fileFilters() { return Brief::fileFilters(); }

Q_SIGNALS:
    void sessionChanged();
    void readingChanged();
    // A document pick has been read: the notes for the user, in order (maybe none).
    void documentsRead(const QStringList &notes);

private:
    void setReading(bool v);
    // Files read in their turn into document build files (pictures by their names first when
    // `pictures`), reading meanwhile; `documentsRead` tells `notes` and the reader's after them.
    QCoro::Task<> read(QList<QUrl> files, bool pictures, QStringList notes);
    // Appends build files to the session's waiting ones.
    void attach(const QVariantList &files);

    QPointer<BuildSession> m_session;
    bool m_reading = false;
    int m_picks = 0;
    std::shared_ptr<PickTurns> m_turns;
};
