#pragma once
// What the make screen holds besides its page: the photos and documents attached on its request
// form, how they get in (picked photos, picked files, pasted pictures, the camera and the attach
// sheet), and the rules its buttons follow (sending a request, steering a version, the quick
// chips and the input tiles). The screen draws it; the rules are plain functions.
//
// Main thread only. Photos and documents are read on the workers of the inputs library.
#include "AttachPick.h"
#include "Cancel.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

class MakeForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Attached photos, in the order added: {mime, data, preview} maps; at most six.
    Q_PROPERTY(QVariantList photos READ photos NOTIFY photosChanged)
    // Attached documents, in the order added: {name, text} maps; at most six, their texts
    // within one budget.
    Q_PROPERTY(QVariantList files READ files NOTIFY filesChanged)
    // Documents are being read (any pick still under way).
    Q_PROPERTY(bool readingFiles READ readingFiles NOTIFY readingFilesChanged)
    // Device pixels per point of the window the photos are drawn for.
    Q_PROPERTY(qreal scale READ scale WRITE setScale NOTIFY scaleChanged)
    // Requests the service suggests for the studio; empty until an answer came.
    Q_PROPERTY(QStringList ideas READ ideas NOTIFY ideasChanged)

public:
    static constexpr int maxPhotos = AttachPick::maxPhotos;
    static constexpr int maxDocuments = AttachPick::maxDocuments;
    static constexpr int filesPerPick = AttachPick::filesPerPick;

    explicit MakeForm(QObject *parent = nullptr);
    ~MakeForm() override;

    [[nodiscard]] QVariantList photos() const { return m_photos; }
    [[nodiscard]] QVariantList files() const { return m_files; }
    [[nodiscard]] bool readingFiles() const { return m_reading > 0; }
    [[nodiscard]] qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    [[nodiscard]] QStringList ideas() const { return m_ideas; }

    // Asks the service for ideas for the studio (each time the form shows); a failure, or an
    // answer without a list of texts, changes nothing. stopIdeas() calls a pending one off.
    Q_INVOKABLE void askIdeas(const QString &studioKey, const QString &lang);
    Q_INVOKABLE void stopIdeas();
    QCoro::Task<> fetchIdeas(QString studioKey, QString lang);

    // Ready-made photos (camera, attach sheet): as many as there is room for, the rest dropped.
    Q_INVOKABLE void appendPhotos(const QVariantList &photos);
    // Picked pictures (the photo picker): read in order, each taken while there is room.
    Q_INVOKABLE void loadPhotos(const QList<QUrl> &urls);
    // A pasted picture, when there is room.
    Q_INVOKABLE void addImage(const QImage &image);
    // Picked files (the file importer): the first six looked at; pictures become photos, the
    // rest documents read into the room left.
    Q_INVOKABLE void addFiles(const QList<QUrl> &urls);
    QCoro::Task<> readFiles(QList<QUrl> urls);
    Q_INVOKABLE void removePhoto(int index);
    Q_INVOKABLE void removeFile(int index);
    // Empties both lists (the request took them).
    Q_INVOKABLE void clear();

    // The clipboard into the request: a picture (or a copied picture file) becomes a photo and
    // the field stays; otherwise its trimmed text joins the field after one space.
    Q_INVOKABLE QString pasteInto(const QString &asking);
    // The file importer's filters: the documents the reader takes, pictures included.
    [[nodiscard]] Q_INVOKABLE static QStringList documentFilters();

    // Whether the file name says it is a picture.
    [[nodiscard]] Q_INVOKABLE static bool isPicture(const QUrl &url);

    // The rules of the buttons.
    // The go button: not while reading; words after trimming spaces and tabs, or attachments.
    [[nodiscard]] Q_INVOKABLE static bool canGo(const QString &asking, bool attached, bool reading);
    // The steer bar's send button: words after trimming spaces and tabs, and the page idle.
    [[nodiscard]] Q_INVOKABLE static bool canSteer(const QString &steer, bool running);
    // A request as sent: trimmed of all white space and line breaks.
    [[nodiscard]] Q_INVOKABLE static QString request(const QString &text);
    // Pasted text after a field's text: one space between; scanned text: a line break.
    [[nodiscard]] Q_INVOKABLE static QString joinPaste(const QString &field, const QString &text);
    [[nodiscard]] Q_INVOKABLE static QString joinScan(const QString &field, const QString &text);
    // The six quick change requests, in the language in force.
    [[nodiscard]] Q_INVOKABLE static QStringList quick();
    // The input tiles of a studio: {id, title, icon} in a fixed order (never a barcode tile).
    [[nodiscard]] Q_INVOKABLE static QVariantList tiles(const QString &studioKey, const QStringList &inputs);

Q_SIGNALS:
    void photosChanged();
    void filesChanged();
    void readingFilesChanged();
    void scaleChanged();
    void ideasChanged();
    // A notice for the screen's toast.
    void say(const QString &text);

private:
    [[nodiscard]] int room() const { return maxPhotos - int(m_photos.size()); }
    // How the shared pick code reaches the lists.
    AttachPick::Holder holder();
    void setReading(int delta);

    QStringList m_ideas;
    Cancellation m_ideasCall;
    QVariantList m_photos;
    QVariantList m_files;
    int m_reading = 0;
    qreal m_scale = 1;
};
