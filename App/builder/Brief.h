#pragma once
// The questions the service asks about a request before a page is made or a site is built,
// and what the user gives as answers: words, chosen options, photos and documents. A brief
// sends the "brief" request, reads picked photos and files into uploads, and composes what the
// maker receives: the request with the answers, the documents' text (pages) and the build
// files (builds). Build files are made only here: the build screen's composer reads its
// attachments through a brief of its own as well.
//
// Main thread only. Nothing of a brief is stored. Comparable fields notify only on change.
// File picks are read one after another: a pick made while another is still being read waits
// for it, so every pick's room counts the text of the picks before it, and `reading` stays
// true until the last pick ends.
#include "AttachedPhoto.h"
#include "Cancel.h"
#include "StudioInfo.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <memory>
#include <optional>

// Work that must not overlap (reading one pick of files after another) takes a ticket and
// waits for its turn. Shared with the waiting work, so an owner that goes can wake it and every
// waiting turn gives up.
class PickTurns : public QObject
{
    Q_OBJECT
public:
    // Waits for a new ticket's turn; false when the owner went meanwhile.
    static QCoro::Task<bool> take(std::shared_ptr<PickTurns> turns);
    // Ends the turn being served; the next ticket's begins.
    void pass();
    // The owner goes: on the next turn of the event loop every waiting ticket wakes and gives up.
    static void close(const std::shared_ptr<PickTurns> &turns);

Q_SIGNALS:
    void moved();

private:
    int m_next = 0;
    int m_serving = 0;
    bool m_over = false;
};

// One question of the service. The key is also the key of its answer and of its uploads.
struct BriefQuestion
{
    QString key;
    QString text; // never empty
    QString kind; // "upload", "text", or a choice shown as chips
    QStringList options;
    bool operator==(const BriefQuestion &) const = default;
    [[nodiscard]] QVariantMap toMap() const;
};

// A photo or a document given as an answer (key "_" for the request's own attachments, which
// answer no question). Exactly one of photo and text is set.
struct BriefUpload
{
    QUuid id = QUuid::createUuid();
    QString key;
    QString name;
    std::optional<AttachedPhoto> photo;
    std::optional<QString> text;
};

// The uploads in the order they were added, as a list model.
class BriefUploads : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Uploads belong to a brief")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, KeyRole, NameRole, IsPhotoRole, PreviewRole, TextRole };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_items.size()); }
    [[nodiscard]] const QList<BriefUpload> &items() const { return m_items; }
    void append(BriefUpload upload);
    // Removes every upload with this id (a QUuid or its text).
    Q_INVOKABLE void remove(const QVariant &id);
    // How many uploads answer this key.
    Q_INVOKABLE int countFor(const QString &key) const;

Q_SIGNALS:
    void countChanged();
    // Any change of the list.
    void changed();

private:
    QList<BriefUpload> m_items;
};

class Brief : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A brief is made by the home screen")

    // What follows the questions: a studioInfo (a page in that studio), or the text "build".
    Q_PROPERTY(QVariant then READ thenValue CONSTANT)
    // A site or web app is built afterwards (not a page).
    Q_PROPERTY(bool build READ isBuild CONSTANT)
    // The name of the page's studio; empty for a build.
    Q_PROPERTY(QString studioName READ studioName CONSTANT)
    // The request as the user typed it.
    Q_PROPERTY(QString text READ text CONSTANT)
    // The service's one-line reading of the request.
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    // The questions as maps {key, text, kind, options}, in the service's order.
    Q_PROPERTY(QVariantList questions READ qmlQuestions NOTIFY questionsChanged)
    // Question key → the answer as the user left it (chosen options and words in one text).
    Q_PROPERTY(QVariantMap answers READ answers WRITE setAnswers NOTIFY answersChanged)
    // Photos and documents given as answers, and the request's own attachments.
    Q_PROPERTY(BriefUploads *uploads READ uploads CONSTANT)
    // The questions are being fetched (true from the start).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Picked files are being read.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    // Why fetching the questions failed; undefined when it did not.
    Q_PROPERTY(QVariant error READ qmlError NOTIFY errorChanged)
    // The documents as one block of prompt text; empty without documents.
    Q_PROPERTY(QString docsText READ docsText NOTIFY uploadsChanged)
    // The first upload's photo that has one, as {mime, data, preview}; undefined when none.
    Q_PROPERTY(QVariant firstPhoto READ qmlFirstPhoto NOTIFY uploadsChanged)
    // One build file per upload: {name, mime, data} for a photo, {name, text} for a document.
    Q_PROPERTY(QVariantList buildFiles READ buildFiles NOTIFY uploadsChanged)

public:
    // A page in `studio`, or a build when there is none.
    using Then = std::optional<StudioInfo>;

    // At most this many files of one pick are read.
    static constexpr int kMostFiles = 6;

    Brief(Then then, QString text, QObject *parent = nullptr);
    ~Brief() override;

    // A studioInfo value gives a page; anything else a build.
    [[nodiscard]] static Then thenOf(const QVariant &value);
    // The job text the service is told: the studio's name, or the words for a build.
    [[nodiscard]] QString job() const;

    [[nodiscard]] const Then &then() const { return m_then; }
    [[nodiscard]] QVariant thenValue() const;
    [[nodiscard]] bool isBuild() const { return !m_then.has_value(); }
    [[nodiscard]] QString studioName() const { return m_then ? m_then->name : QString(); }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QString summary() const { return m_summary; }
    [[nodiscard]] const QList<BriefQuestion> &questions() const { return m_questions; }
    [[nodiscard]] QVariantMap answers() const { return m_answers; }
    void setAnswers(const QVariantMap &v);
    [[nodiscard]] BriefUploads *uploads() const { return m_uploads; }
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool reading() const { return m_reading; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }

    // The body of the "brief" request for the language given.
    [[nodiscard]] QJsonObject body(const QString &lang) const;
    // Asks the service its questions; ends with questions or an error, loading false. Never throws.
    QCoro::Task<> load(QString lang);
    Q_INVOKABLE void startLoad(const QString &lang);

    // The request the maker receives: the text, then (unless skipped or nothing was answered)
    // a blank line, the header and one line per answered question.
    Q_INVOKABLE QString composed(bool skip) const;
    [[nodiscard]] QString docsText() const;
    [[nodiscard]] std::optional<AttachedPhoto> firstPhoto() const;
    [[nodiscard]] QVariantList buildFiles() const;

    // One answer as the user left it (empty when none), and its replacement.
    Q_INVOKABLE QString answer(const QString &key) const;
    Q_INVOKABLE void setAnswer(const QString &key, const QString &text);

    // A picture through the photo recipe, kept among the recent photos and appended as an
    // upload. Nothing when it can't be encoded.
    void addPhoto(const QImage &image, const QString &key, const QString &name);
    // Photos already made (the attach sheet's {mime, data, preview}), appended in order as
    // "Photo 1", "Photo 2"… of this batch.
    Q_INVOKABLE void addPhotos(const QVariantList &photos, const QString &key);
    // What a pick of the photo library gave: photos appended; the files that are no picture this
    // app reads, in order; the notes of pictures too large to read.
    struct Pictures
    {
        QStringList notes;
        QList<QUrl> others;
    };
    // The first six picked files, each tried as a picture whatever its name: those that decode
    // go through the recipe, are kept among the recent photos and appended, named `name`.
    QCoro::Task<Pictures> takePictures(QList<QUrl> files, QString key, QString name);
    // A pick of the photo library: takePictures, then the files that gave no picture (a PDF
    // saved under a picture's name) read as documents, as a file pick reads them. Returns the
    // notes, in order: too large, unreadable, a picture format the app doesn't read.
    QCoro::Task<QStringList> addPictures(QList<QUrl> files, QString key, QString name);
    // The same, started; `filesRead` tells the notes when it ends.
    Q_INVOKABLE void startAddPictures(const QList<QUrl> &files, const QString &key, const QString &name);
    // Reads the first six files: a picture (by its name) that loads becomes a photo named after
    // the file, anything else is read as a document within the room left of the budget less
    // `used` (text held outside this brief). Returns the readers' notes, in order.
    QCoro::Task<QStringList> addFiles(QList<QUrl> files, QString key, qsizetype used);
    // The same with every file read as a document (what a photo pick couldn't take).
    QCoro::Task<QStringList> addDocuments(QList<QUrl> files, QString key, qsizetype used);
    // addFiles, started; `filesRead` tells the notes when it ends.
    Q_INVOKABLE void startAddFiles(const QList<QUrl> &files, const QString &key, int used);

    // What the document pickers offer, as file dialog filters.
    Q_INVOKABLE static QStringList fileFilters();
    // Tests: holds the reading state as if a pick were being read.
    void setReadingForTesting(bool on) { setReading(on); }
    // A photo as views hand it over ({mime, data, preview}); nothing without data.
    [[nodiscard]] static std::optional<AttachedPhoto> photoFrom(const QVariant &handed);

Q_SIGNALS:
    void summaryChanged();
    void questionsChanged();
    void answersChanged();
    void loadingChanged();
    void readingChanged();
    void errorChanged();
    void uploadsChanged();
    // A pick of files has been read; the notes for the user, in order (maybe none).
    void filesRead(const QStringList &notes);

private:
    void setSummary(const QString &v);
    void setQuestions(const QList<BriefQuestion> &v);
    void setLoading(bool v);
    void setReading(bool v);
    void setError(const std::optional<QString> &v);
    // Appends the photo, kept among the recent photos first when it is newly made.
    void appendPhoto(const AttachedPhoto &photo, const QString &key, const QString &name, bool keep);
    void appendDocument(const QString &text, const QString &key, const QString &name);
    // A pick of files in its turn (pictures by their names first when `pictures`), reading
    // while it runs; the notes in order.
    QCoro::Task<QStringList> readFiles(QList<QUrl> files, QString key, qsizetype used, bool pictures);
    // Tells the pick's notes through `filesRead` when it ends (while the brief lives).
    void told(QCoro::Task<QStringList> pick);
    // Text held by all uploads, in UTF-16 units.
    [[nodiscard]] qsizetype heldText() const;

    [[nodiscard]] QVariantList qmlQuestions() const;
    [[nodiscard]] QVariant qmlError() const;
    [[nodiscard]] QVariant qmlFirstPhoto() const;

    Then m_then;
    QString m_text;
    QString m_summary;
    QList<BriefQuestion> m_questions;
    QVariantMap m_answers;
    BriefUploads *m_uploads = nullptr;
    bool m_loading = true;
    bool m_reading = false;
    std::optional<QString> m_error;

    // Picks of files not yet ended, and whose turn it is.
    int m_picks = 0;
    std::shared_ptr<PickTurns> m_turns;
    // Fired when the brief goes: its request ends.
    Cancellation m_gone;
};

// Parses the "brief" answer's questions with their defaults (tests read it too).
[[nodiscard]] QList<BriefQuestion> briefQuestions(const QJsonObject &answer);
