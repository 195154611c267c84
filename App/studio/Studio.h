#pragma once
// One guided studio: the user's request, the prompt lines and questions the service lays out
// for it, its needs (a photo), the prompt-strength scores, the route and the attached photos.
// The home screen makes it and starts its first load; the studio screen shows it, answers and
// chooses, adds photos and finally reads `brief` to run the request. Nothing of it is saved.
//
// Every studio request is numbered: only the latest one's answer or failure applies and ends
// `loading`, so a slower, older answer never lands over a newer one. Main thread only; fields
// notify only when they change, except the photo fields and photoBetter (every set).
#include "StudioLine.h"
#include "StudioLines.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <optional>

struct Route;

class Studio : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // A studio request is under way (also from creation until the first load ends).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The message of the last failed studio request; undefined while none is shown.
    Q_PROPERTY(QVariant error READ qmlError WRITE setQmlError NOTIFY errorChanged)
    // The user's request as typed; may be empty (library cards).
    Q_PROPERTY(QString words READ words WRITE setWords NOTIFY wordsChanged)
    // A numeric library prompt id, sent as "id"; undefined when none.
    Q_PROPERTY(QVariant libraryId READ qmlLibraryId WRITE setQmlLibraryId NOTIFY libraryIdChanged)
    // The studio's title.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // The output kind of the request ("general" until laid out).
    Q_PROPERTY(QString kind READ kind NOTIFY kindChanged)
    // The picture key of the studio's banner; undefined when none.
    Q_PROPERTY(QVariant picture READ qmlPicture WRITE setQmlPicture NOTIFY pictureChanged)
    // The prompt lines (StudioLine values), in order.
    Q_PROPERTY(QVariantList lines READ qmlLines NOTIFY linesChanged)
    // The same lines as a list model keyed by line id.
    Q_PROPERTY(StudioLines *lineModel READ lineModel CONSTANT)
    // The questions asked for the blank lines (StudioQuestion values).
    Q_PROPERTY(QVariantList questions READ qmlQuestions NOTIFY questionsChanged)
    // What the request needs from the user; only "photo" means something to the app.
    Q_PROPERTY(QStringList needs READ needs NOTIFY needsChanged)
    // Prompt strength of the bare and of the filled-in request; undefined when not given.
    Q_PROPERTY(QVariant before READ qmlBefore NOTIFY beforeChanged)
    Q_PROPERTY(QVariant after READ qmlAfter NOTIFY afterChanged)
    // The AI the service would pick (a route value); undefined until laid out.
    Q_PROPERTY(QVariant route READ qmlRoute NOTIFY routeChanged)
    // The photo sent with the studio request and as the run's image (mime, data, preview);
    // undefined when none. Always the first of photos once photos were added.
    Q_PROPERTY(QVariant photo READ photo WRITE setPhoto NOTIFY photoChanged)
    // All attached photos, at most 6.
    Q_PROPERTY(QVariantList photos READ photos WRITE setPhotos NOTIFY photosChanged)
    // What the service sees in the photo.
    Q_PROPERTY(QString photoSees READ photoSees NOTIFY photoSeesChanged)
    // The service's warning that this prompt will not use the photo well; empty when none.
    Q_PROPERTY(QString photoAdvice READ photoAdvice WRITE setPhotoAdvice NOTIFY photoAdviceChanged)
    // Better studios for the photo: maps of title and text.
    Q_PROPERTY(QVariantList photoBetter READ qmlPhotoBetter NOTIFY photoBetterChanged)
    // A new photo is being looked at.
    Q_PROPERTY(bool seeing READ seeing NOTIFY seeingChanged)
    // The id of the line most recently filled in or chosen (text form); empty when none.
    Q_PROPERTY(QString flash READ qmlFlash NOTIFY flashChanged)
    // The conversation thread the resulting job joins; undefined when none.
    Q_PROPERTY(QVariant thread READ qmlThread WRITE setQmlThread NOTIFY threadChanged)
    // Media of an earlier job the result is joined with; empty when none.
    Q_PROPERTY(QUrl join READ join WRITE setJoin NOTIFY joinChanged)
    // A forced output kind, sent as "kind"; undefined when none.
    Q_PROPERTY(QVariant kindHint READ qmlKindHint WRITE setQmlKindHint NOTIFY kindHintChanged)
    // Needs added to the service's needs.
    Q_PROPERTY(QStringList needsHint READ needsHint WRITE setNeedsHint NOTIFY needsHintChanged)
    // The prompt-library card the studio starts from, sent as "pid"; undefined when none.
    Q_PROPERTY(QVariant pid READ qmlPid WRITE setQmlPid NOTIFY pidChanged)

    // Derived from the fields above; told together whenever one of their inputs changes.
    // The filled-in prompt as sent for the run.
    Q_PROPERTY(QString brief READ brief NOTIFY derivedChanged)
    // The prompt strength shown in the header.
    Q_PROPERTY(int score READ score NOTIFY derivedChanged)
    // Nothing is missing (every blank answered, a needed photo attached).
    Q_PROPERTY(bool ready READ ready NOTIFY derivedChanged)
    // The question for the first unanswered blank; undefined when none.
    Q_PROPERTY(QVariant openQuestion READ qmlOpenQuestion NOTIFY derivedChanged)
    // The blank lines, in order.
    Q_PROPERTY(QVariantList blanks READ qmlBlanks NOTIFY derivedChanged)
    // How many lines are missing.
    Q_PROPERTY(int missingCount READ missingCount NOTIFY derivedChanged)

public:
    struct Better
    {
        QString title;
        QString text;
        friend bool operator==(const Better &, const Better &) = default;
    };

    explicit Studio(QObject *parent = nullptr);
    Studio(const QString &words, std::optional<int> libraryId, const QString &title,
           const std::optional<QString> &picture, QObject *parent = nullptr);
    ~Studio() override;

    // --- The service exchange ---

    // The studio request and its answer. Never throws: a failure sets only error and loading.
    QCoro::Task<> load(QString lang);
    // Looks at a newly added photo again, keeping the user's answers. Nothing without a photo.
    QCoro::Task<> look(QString lang);
    // Becomes a better studio for the photo and looks at the photo again.
    QCoro::Task<> switchTo(Better better, QString lang);
    // The same for views, started and left to run.
    Q_INVOKABLE void startLoad(const QString &lang);
    Q_INVOKABLE void startLook(const QString &lang);
    Q_INVOKABLE void startSwitchTo(const QVariant &better, const QString &lang);

    // The body of the studio request.
    [[nodiscard]] QJsonObject requestBody(const QString &lang) const;
    // Applies a studio answer (a JSON object, every key read defensively).
    void apply(const QJsonObject &answer);

    // --- Photos ---

    // Appends photos (maps of mime, data, preview), at most 6 in all.
    Q_INVOKABLE void add(const QVariantList &photos);
    Q_INVOKABLE void removePhoto(int at);
    // A picture file the user chose: drawn through the photo recipe on the photo workers
    // (`scale` display pixels per point), kept among the recent photos and added; the studio
    // looks at it only when it had no photo before. A file that gives no photo adds nothing
    // and photoNotTaken tells why. Never throws.
    QCoro::Task<> loadPhoto(QUrl file, qreal scale, QString lang);
    Q_INVOKABLE void startLoadPhoto(const QUrl &file, qreal scale, const QString &lang);
    // Takes the picture as the single photo: at most 1600 points on the longer side at the
    // display's scale, JPEG quality 85. Drawn and encoded on the photo workers; the studio's
    // requests wait for it, and of several pictures taken the last one stays. A picture (or
    // file) that cannot be encoded changes nothing.
    Q_INVOKABLE void usePicture(const QImage &image);
    void usePictureFile(const QString &path);
    // True while a picture taken over is still being drawn.
    [[nodiscard]] bool takingPicture() const { return m_picturesPending > 0; }

    // --- Answers ---

    // Fills the first blank line with that key (an empty text too, leaving it missing).
    Q_INVOKABLE void answer(const QString &key, const QString &text);
    // Sets the value of the line with that id (a line value or its id text).
    Q_INVOKABLE void choose(const QVariant &line, const QString &value);

    // --- Derived ---

    [[nodiscard]] QString brief() const;
    [[nodiscard]] int score() const;
    [[nodiscard]] bool ready() const;
    [[nodiscard]] std::optional<StudioQuestion> openQuestion() const;
    [[nodiscard]] QList<StudioLine> blanks() const;
    [[nodiscard]] int missingCount() const;

    // The default banner picture of a kind.
    Q_INVOKABLE static QString pictureFor(const QString &kind);
    // The sentence the brief ends with when a photo is attached, in the language in force.
    [[nodiscard]] static QString photoSentence();

    // --- Fields ---

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &error);
    [[nodiscard]] QString words() const { return m_words; }
    void setWords(const QString &words);
    [[nodiscard]] std::optional<int> libraryId() const { return m_libraryId; }
    void setLibraryId(std::optional<int> id);
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);
    [[nodiscard]] QString kind() const { return m_kind; }
    [[nodiscard]] std::optional<QString> picture() const { return m_picture; }
    void setPicture(const std::optional<QString> &picture);
    [[nodiscard]] const QList<StudioLine> &lines() const { return m_lineModel->lines(); }
    // Replaces the lines (tests and the re-analysis; the service's answer goes through apply).
    void setLines(const QList<StudioLine> &lines);
    [[nodiscard]] StudioLines *lineModel() const { return m_lineModel; }
    [[nodiscard]] const QList<StudioQuestion> &questions() const { return m_questions; }
    void setQuestions(const QList<StudioQuestion> &questions);
    [[nodiscard]] QStringList needs() const { return m_needs; }
    void setNeeds(const QStringList &needs);
    [[nodiscard]] std::optional<int> before() const { return m_before; }
    [[nodiscard]] std::optional<int> after() const { return m_after; }
    void setScores(std::optional<int> before, std::optional<int> after);
    [[nodiscard]] std::optional<Route> route() const;
    [[nodiscard]] QVariant photo() const { return m_photo; }
    void setPhoto(const QVariant &photo);
    [[nodiscard]] bool hasPhoto() const { return m_photo.isValid() && !m_photo.isNull(); }
    [[nodiscard]] QVariantList photos() const { return m_photos; }
    void setPhotos(const QVariantList &photos);
    [[nodiscard]] QString photoSees() const { return m_photoSees; }
    [[nodiscard]] QString photoAdvice() const { return m_photoAdvice; }
    void setPhotoAdvice(const QString &advice);
    [[nodiscard]] QList<Better> photoBetter() const { return m_photoBetter; }
    void setPhotoBetter(const QList<Better> &better);
    [[nodiscard]] bool seeing() const { return m_seeing; }
    [[nodiscard]] std::optional<QUuid> flash() const { return m_flash; }
    [[nodiscard]] std::optional<QUuid> thread() const { return m_thread; }
    void setThread(const std::optional<QUuid> &thread);
    [[nodiscard]] QUrl join() const { return m_join; }
    void setJoin(const QUrl &join);
    [[nodiscard]] std::optional<QString> kindHint() const { return m_kindHint; }
    void setKindHint(const std::optional<QString> &hint);
    [[nodiscard]] QStringList needsHint() const { return m_needsHint; }
    void setNeedsHint(const QStringList &hint);
    [[nodiscard]] std::optional<QString> pid() const { return m_pid; }
    void setPid(const std::optional<QString> &pid);

Q_SIGNALS:
    void loadingChanged();
    void errorChanged();
    void wordsChanged();
    void libraryIdChanged();
    void titleChanged();
    void kindChanged();
    void pictureChanged();
    void linesChanged();
    void questionsChanged();
    void needsChanged();
    void beforeChanged();
    void afterChanged();
    void routeChanged();
    void photoChanged();
    void photosChanged();
    // A chosen file gave no photo: the sentence for the user (too large, not there, or in no
    // picture format the app reads), in the interface language.
    void photoNotTaken(const QUrl &file, const QString &note);
    void photoSeesChanged();
    void photoAdviceChanged();
    void photoBetterChanged();
    void seeingChanged();
    void flashChanged();
    void threadChanged();
    void joinChanged();
    void kindHintChanged();
    void needsHintChanged();
    void pidChanged();
    void derivedChanged();
    // A picture taken over has been drawn (or given up).
    void pictureTaken();

private:
    // One numbered studio request; true when it was still the latest when it ended, so its
    // answer or failure was applied.
    QCoro::Task<bool> request(QString lang);
    QCoro::Task<> takePicture(QImage image, QString path);
    // Returns once no picture taken over is still being drawn.
    QCoro::Task<> pictureReady();
    // The longest side, in pixels, of a picture taken over on this display.
    [[nodiscard]] static int pictureSide();
    // The single-photo rule: a lone photo joins the list before the list changes.
    [[nodiscard]] QVariantList heldPhotos() const;
    void setLoading(bool v);
    void setKind(const QString &kind);
    void setRoute(const std::optional<Route> &route);
    void setPhotoSees(const QString &sees);
    void setSeeing(bool v);
    void setFlash(const std::optional<QUuid> &id);

    [[nodiscard]] QVariant qmlError() const { return m_error ? QVariant(*m_error) : QVariant(); }
    void setQmlError(const QVariant &v);
    [[nodiscard]] QVariant qmlLibraryId() const { return m_libraryId ? QVariant(*m_libraryId) : QVariant(); }
    void setQmlLibraryId(const QVariant &v);
    [[nodiscard]] QVariant qmlPicture() const { return m_picture ? QVariant(*m_picture) : QVariant(); }
    void setQmlPicture(const QVariant &v);
    [[nodiscard]] QVariantList qmlLines() const;
    [[nodiscard]] QVariantList qmlQuestions() const;
    [[nodiscard]] QVariant qmlBefore() const { return m_before ? QVariant(*m_before) : QVariant(); }
    [[nodiscard]] QVariant qmlAfter() const { return m_after ? QVariant(*m_after) : QVariant(); }
    [[nodiscard]] QVariant qmlRoute() const;
    [[nodiscard]] QVariantList qmlPhotoBetter() const;
    [[nodiscard]] QString qmlFlash() const { return m_flash ? m_flash->toString(QUuid::WithoutBraces) : QString(); }
    [[nodiscard]] QVariant qmlThread() const { return m_thread ? QVariant(*m_thread) : QVariant(); }
    void setQmlThread(const QVariant &v);
    [[nodiscard]] QVariant qmlKindHint() const { return m_kindHint ? QVariant(*m_kindHint) : QVariant(); }
    void setQmlKindHint(const QVariant &v);
    [[nodiscard]] QVariant qmlPid() const { return m_pid ? QVariant(*m_pid) : QVariant(); }
    void setQmlPid(const QVariant &v);
    [[nodiscard]] QVariant qmlOpenQuestion() const;
    [[nodiscard]] QVariantList qmlBlanks() const;

    bool m_loading = true;
    std::optional<QString> m_error;
    QString m_words;
    std::optional<int> m_libraryId;
    QString m_title;
    QString m_kind = QStringLiteral("general");
    std::optional<QString> m_picture;
    StudioLines *m_lineModel = nullptr;
    QList<StudioQuestion> m_questions;
    QStringList m_needs;
    std::optional<int> m_before;
    std::optional<int> m_after;
    QVariant m_route; // a Route, or nothing
    QVariant m_photo;
    int m_picturesPending = 0;
    quint64 m_pictureTakes = 0;
    QVariantList m_photos;
    QString m_photoSees;
    QString m_photoAdvice;
    QList<Better> m_photoBetter;
    bool m_seeing = false;
    std::optional<QUuid> m_flash;
    std::optional<QUuid> m_thread;
    QUrl m_join;
    std::optional<QString> m_kindHint;
    QStringList m_needsHint;
    std::optional<QString> m_pid;

    // The number of the latest studio request, and of the latest look.
    quint64 m_requests = 0;
    quint64 m_looks = 0;
};
