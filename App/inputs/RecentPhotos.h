#pragma once
// The recently attached photos, so the attach sheet can offer them again: one private folder
// "recent-photos" in the data folder, one JPEG per photo named after a hash of its bytes, the
// newest 24 kept. The file's modification time is when the photo was last kept.
//
// One shared instance (QML singleton `RecentPhotos`), main thread only. File-system failures
// are silent: the list shows what the folder holds.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>

class RecentPhotos : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The kept photos as file addresses, newest first.
    Q_PROPERTY(QList<QUrl> items READ items NOTIFY itemsChanged)
    // The folder, fixed when the store is made.
    Q_PROPERTY(QUrl dir READ dirUrl CONSTANT)

public:
    static constexpr int kMost = 24;

    // The one store, made on first use and living as long as the application.
    static RecentPhotos &shared();
    static RecentPhotos *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QList<QUrl> items() const { return m_items; }
    [[nodiscard]] QString dir() const { return m_dir; }
    [[nodiscard]] QUrl dirUrl() const { return QUrl::fromLocalFile(m_dir); }

    // The file name for these JPEG bytes: their FNV-1a 64-bit hash as a signed number in
    // lower-case hexadecimal, "n" for the minus sign, then ".jpg".
    [[nodiscard]] static QString nameFor(const QByteArray &jpeg);

    // The square thumbnail the attach sheet shows of a kept file: its middle square, `side`
    // pixels (8 to 1024), corners rounded as the sheet draws them; null when the file can't be
    // read. The picture is decoded no longer than kCoverSides squares along its length, whatever
    // its proportions. Safe on any thread.
    static constexpr int kCoverSides = 16;
    [[nodiscard]] static QImage thumbnail(const QString &path, int side);

    // Stores (or renews) one photo given as Base64 JPEG text and keeps only the newest 24.
    Q_INVOKABLE void keep(const QString &base64);
    // Reads the folder again.
    Q_INVOKABLE void reload();
    // Deletes one kept photo.
    Q_INVOKABLE void remove(const QUrl &file);

    // Kept photos to attach again, in the order given, as maps of "mime", "data", "preview": the
    // stored bytes unchanged (decoded only for the preview). Files that can no longer be read
    // or decoded are left out. Read and decoded on the photo workers; the list arrives on the
    // calling thread.
    static QCoro::Task<QVariantList> photosOf(QList<QUrl> files);
    // The same for views (file addresses as a list of urls or strings): returns a ticket, and
    // `photosRead` brings the photos with it.
    Q_INVOKABLE int readPhotos(const QVariantList &files);

Q_SIGNALS:
    void itemsChanged();
    void photosRead(int ticket, const QVariantList &photos);

private:
    explicit RecentPhotos(QObject *parent = nullptr);
    // The time a keep stamps: now, but always later than any stamp in the folder, so photos
    // kept within one clock tick keep their order and a trim never takes the one just kept.
    QDateTime nextStamp() const;

    QString m_dir;
    QList<QUrl> m_items;
    QDateTime m_newest; // the newest stamp in the folder at the last reload
    int m_tickets = 0;
};
