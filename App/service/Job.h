#pragma once
// One request to the service and its live result. The home screen creates a job, the run's
// events fill it through take(), the result screen binds to its properties and Mine keeps it
// when it ends. Main thread only.
//
// Notification: a field tells its observers only when an assignment changes it; the request
// dictionary and the three lists of pairs (council, checks, sources) notify on every
// assignment, and appending to a field in place always notifies.
//
// Media that arrive inside events are decoded and written to files off the main thread. Events
// that arrive meanwhile wait and are applied afterwards, in order; so after the last event has
// been handed to take(), await settled() before reading the outcome (done, error, media).
#include "Route.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <optional>

struct PendingWork;
struct JobMediaOutcome;

class Job : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A job is made by the home screen")

    // Identity and request
    // The job's identity; the service knows the job by it and its media files carry it.
    Q_PROPERTY(QUuid id READ id CONSTANT)
    // What the user asked.
    Q_PROPERTY(QString brief READ brief CONSTANT)
    // The conversation the job belongs to; follow-ups share it.
    Q_PROPERTY(QUuid thread READ thread NOTIFY threadChanged)
    // The job's title as kept: the first 60 characters of what was asked, for a typed request.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The title as shown: one cut inside a word ends at the word before, with "…".
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY titleChanged)
    // The body of the run request, kept to run it again.
    Q_PROPERTY(QJsonObject request READ request NOTIFY requestChanged)
    // The photo the user attached (null when none); the first when there are several.
    Q_PROPERTY(QImage photo READ photo NOTIFY photoChanged)
    // Every photo the user attached, in order (pictures); empty when none.
    Q_PROPERTY(QVariantList photos READ qmlPhotos NOTIFY photoChanged)
    // Whether the service used the attached photo; undefined when not told.
    Q_PROPERTY(QVariant photoUsed READ qmlPhotoUsed NOTIFY photoUsedChanged)
    // A media file to combine with this job's media (the chosen video or song); empty when none.
    Q_PROPERTY(QUrl join READ join NOTIFY joinChanged)
    // The song has been put under the video.
    Q_PROPERTY(bool joined READ joined NOTIFY joinedChanged)

    // Route and prompt
    // The chosen model and why (a route value); undefined until known.
    Q_PROPERTY(QVariant route READ qmlRoute NOTIFY routeChanged)
    // The prompt written for the model; undefined when none.
    Q_PROPERTY(QVariant prompt READ qmlPrompt NOTIFY promptChanged)
    // The prompt's score; undefined when none.
    Q_PROPERTY(QVariant promptScore READ qmlPromptScore NOTIFY promptScoreChanged)
    // What the prompt writer added to the request.
    Q_PROPERTY(QStringList added READ added NOTIFY addedChanged)

    // Answer
    // The answer shown so far (Markdown). Streamed text is added at the end, and each addition
    // is also told as textAppended(piece), so a view can follow it piece by piece.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The answer has some text: what a view that only asks whether there is an answer binds to,
    // so it is not told of every flush and holds no copy of the growing text.
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)
    // The answer text is complete.
    Q_PROPERTY(bool answered READ answered NOTIFY answeredChanged)
    // Answers of a council of models, in arrival order: [{model, text}].
    Q_PROPERTY(QVariantList council READ qmlCouncil NOTIFY councilChanged)

    // Check and fix
    // Score of the service's check of the answer; undefined when none.
    Q_PROPERTY(QVariant checkScore READ qmlCheckScore NOTIFY checkScoreChanged)
    // The individual checks: [{ok, text}].
    Q_PROPERTY(QVariantList checks READ qmlChecks NOTIFY checksChanged)
    // A fix the check proposes; undefined when none.
    Q_PROPERTY(QVariant fix READ qmlFix NOTIFY fixChanged)
    // The miss being fixed now ("" when the service gave no text); undefined when none.
    Q_PROPERTY(QVariant fixing READ qmlFixing NOTIFY fixingChanged)
    // What the last fix changed; undefined when none.
    Q_PROPERTY(QVariant fixed READ qmlFixed NOTIFY fixedChanged)

    // Media
    // The made picture, video or song: a file of ours or an https address; empty when none.
    Q_PROPERTY(QUrl mediaURL READ mediaURL NOTIFY mediaURLChanged)
    // "image", "video" or "audio"; undefined when not known.
    Q_PROPERTY(QVariant mediaKind READ qmlMediaKind NOTIFY mediaKindChanged)
    // State of the media request ("queued", "completed", the service's word); undefined when none.
    Q_PROPERTY(QVariant mediaStatus READ qmlMediaStatus NOTIFY mediaStatusChanged)
    // A short note about the media; undefined when none.
    Q_PROPERTY(QVariant note READ qmlNote NOTIFY noteChanged)
    // The latest partial picture while a picture is being made (null when none).
    Q_PROPERTY(QImage preview READ preview NOTIFY previewChanged)
    // 0 without a partial picture, else its index plus one.
    Q_PROPERTY(int previewStep READ previewStep NOTIFY previewStepChanged)
    // Media made before a retry, oldest first.
    Q_PROPERTY(QList<QUrl> earlier READ earlier NOTIFY earlierChanged)
    // Why the media is being made again; undefined when it is not.
    Q_PROPERTY(QVariant retrying READ qmlRetrying NOTIFY retryingChanged)

    // Points, searches, next steps
    // Points the job cost; undefined until done.
    Q_PROPERTY(QVariant points READ qmlPoints NOTIFY pointsChanged)
    // Points left after it; undefined until told.
    Q_PROPERTY(QVariant left READ qmlLeft NOTIFY leftChanged)
    // The web searches made, in arrival order.
    Q_PROPERTY(QStringList searches READ searches NOTIFY searchesChanged)
    // Web sources, https only, each address once: [{title, url}].
    Q_PROPERTY(QVariantList sources READ qmlSources NOTIFY sourcesChanged)
    // Suggested next requests.
    Q_PROPERTY(QStringList next READ next NOTIFY nextChanged)

    // Error, timings and flags
    // The failure text shown to the user; undefined while the job has not failed.
    Q_PROPERTY(QVariant error READ qmlError NOTIFY errorChanged)
    // The failure's code; undefined when none.
    Q_PROPERTY(QVariant errorCode READ qmlErrorCode NOTIFY errorCodeChanged)
    // When the job started.
    Q_PROPERTY(QDateTime started READ started NOTIFY startedChanged)
    // Whole seconds from the start to "done"; undefined until then.
    Q_PROPERTY(QVariant seconds READ qmlSeconds NOTIFY secondsChanged)
    // The service finished the job.
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)
    // The service can't be reached for now and the app keeps trying; false again at the next
    // event or answer.
    Q_PROPERTY(bool stillTrying READ stillTrying NOTIFY stillTryingChanged)

    // Events are still being applied (a media file is being written and later events wait).
    Q_PROPERTY(bool settling READ settling NOTIFY settlingChanged)

public:
    struct CouncilAnswer
    {
        QString model;
        QString text;
        friend bool operator==(const CouncilAnswer &, const CouncilAnswer &) = default;
    };
    struct Check
    {
        bool ok = false;
        QString text;
        friend bool operator==(const Check &, const Check &) = default;
    };
    struct Source
    {
        QString title;
        QUrl url;
        friend bool operator==(const Source &, const Source &) = default;
    };

    // A new job for a request; a new thread unless one is given.
    explicit Job(const QString &brief, std::optional<QUuid> thread = std::nullopt, QObject *parent = nullptr);
    // A finished result as the library keeps it, in the terms a job needs to show it again.
    // The library's own record sits above this one; it fills this in when it reopens one.
    struct Kept
    {
        QUuid id;
        QUuid thread;
        QString title;
        QString brief;
        QString kind; // the route's kind
        std::optional<QString> prompt;
        QString text;
        std::optional<QString> file; // name of the media copy inside the data folder
        std::optional<QString> mediaKind;
        QString model; // display name of the model that answered
        QString provider;
        std::optional<int> score;
        std::optional<QString> why;
        QList<Check> checks;
        std::optional<int> points;
        bool joined = false;
    };

    // A finished job rebuilt from a kept result.
    explicit Job(const Kept &kept, QObject *parent = nullptr);
    // A job rebuilt to resume an unfinished run: the record's id, text (as the brief), title,
    // thread (a new one when it has none) and start date; everything else starts empty and is
    // filled again from the service's event log.
    explicit Job(const PendingWork &work, QObject *parent = nullptr);

    // Applies one server event. Never fails: every key is read with a type test and a default.
    // Call on the main thread, one event at a time, in stream order.
    void take(const QString &event, const QJsonObject &data);
    // Completes once every event handed to take() so far has been applied.
    QCoro::Task<> settled();
    [[nodiscard]] bool settling() const { return m_mediaBusy || !m_backlog.isEmpty(); }
    // Puts the song under the video when the job has its `join` and made a song or a video:
    // on success the mixed video becomes the media and `joined` is set; a failure only shows in
    // `note`, and the job keeps the media it had. Never throws. (JobMedia.cpp)
    QCoro::Task<> joinUp();

    // Readers
    [[nodiscard]] QUuid id() const { return m_id; }
    [[nodiscard]] QString brief() const { return m_brief; }
    [[nodiscard]] QUuid thread() const { return m_thread; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString shownTitle() const;
    [[nodiscard]] QJsonObject request() const { return m_request; }
    [[nodiscard]] QImage photo() const { return m_photo; }
    [[nodiscard]] QList<QImage> photos() const { return m_photos; }
    [[nodiscard]] std::optional<bool> photoUsed() const { return m_photoUsed; }
    [[nodiscard]] QUrl join() const { return m_join; }
    [[nodiscard]] bool joined() const { return m_joined; }
    [[nodiscard]] std::optional<Route> route() const { return m_route; }
    [[nodiscard]] std::optional<QString> prompt() const { return m_prompt; }
    [[nodiscard]] std::optional<int> promptScore() const { return m_promptScore; }
    [[nodiscard]] QStringList added() const { return m_added; }
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] bool hasText() const { return !m_text.isEmpty(); }
    [[nodiscard]] bool answered() const { return m_answered; }
    [[nodiscard]] QList<CouncilAnswer> council() const { return m_council; }
    [[nodiscard]] std::optional<int> checkScore() const { return m_checkScore; }
    [[nodiscard]] QList<Check> checks() const { return m_checks; }
    [[nodiscard]] std::optional<QString> fix() const { return m_fix; }
    [[nodiscard]] std::optional<QString> fixing() const { return m_fixing; }
    [[nodiscard]] std::optional<QString> fixed() const { return m_fixed; }
    [[nodiscard]] QUrl mediaURL() const { return m_mediaURL; }
    [[nodiscard]] std::optional<QString> mediaKind() const { return m_mediaKind; }
    [[nodiscard]] std::optional<QString> mediaStatus() const { return m_mediaStatus; }
    [[nodiscard]] std::optional<QString> note() const { return m_note; }
    [[nodiscard]] QImage preview() const { return m_preview; }
    [[nodiscard]] int previewStep() const { return m_previewStep; }
    [[nodiscard]] QList<QUrl> earlier() const { return m_earlier; }
    [[nodiscard]] std::optional<QString> retrying() const { return m_retrying; }
    [[nodiscard]] std::optional<int> points() const { return m_points; }
    [[nodiscard]] std::optional<int> left() const { return m_left; }
    [[nodiscard]] QStringList searches() const { return m_searches; }
    [[nodiscard]] QList<Source> sources() const { return m_sources; }
    [[nodiscard]] QStringList next() const { return m_next; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    [[nodiscard]] std::optional<QString> errorCode() const { return m_errorCode; }
    [[nodiscard]] QDateTime started() const { return m_started; }
    [[nodiscard]] std::optional<int> seconds() const { return m_seconds; }
    [[nodiscard]] bool done() const { return m_done; }
    [[nodiscard]] bool stillTrying() const { return m_stillTrying; }

    // Writers (the home screen, the media poller and the song join write these besides take()).
    void setThread(const QUuid &v);
    void setTitle(const QString &v);
    void setRequest(const QJsonObject &v);
    // One photo (a null picture for none), or all of them; `photo` is the first.
    void setPhoto(const QImage &v);
    void setPhotos(const QList<QImage> &v);
    void setPhotoUsed(std::optional<bool> v);
    void setJoin(const QUrl &v);
    void setJoined(bool v);
    void setRoute(std::optional<Route> v);
    void setPrompt(std::optional<QString> v);
    void setPromptScore(std::optional<int> v);
    void setAdded(const QStringList &v);
    void setText(const QString &v);
    void setAnswered(bool v);
    void setCouncil(const QList<CouncilAnswer> &v);
    void setCheckScore(std::optional<int> v);
    void setChecks(const QList<Check> &v);
    void setFix(std::optional<QString> v);
    void setFixing(std::optional<QString> v);
    void setFixed(std::optional<QString> v);
    void setMediaURL(const QUrl &v);
    void setMediaKind(std::optional<QString> v);
    void setMediaStatus(std::optional<QString> v);
    void setNote(std::optional<QString> v);
    void setPreview(const QImage &v);
    void setPreviewStep(int v);
    void setEarlier(const QList<QUrl> &v);
    void setRetrying(std::optional<QString> v);
    void setPoints(std::optional<int> v);
    void setLeft(std::optional<int> v);
    void setSearches(const QStringList &v);
    void setSources(const QList<Source> &v);
    void setNext(const QStringList &v);
    void setError(std::optional<QString> v);
    void setErrorCode(std::optional<QString> v);
    void setStarted(const QDateTime &v);
    void setSeconds(std::optional<int> v);
    void setDone(bool v);
    void setStillTrying(bool v);

    // The file a "job" event's media is written to, in the app's private temporary folder.
    // mime is the event's "mime" (nothing when it has none).
    [[nodiscard]] QString songFile(const std::optional<QString> &mime) const;
    [[nodiscard]] QString videoFile() const;
    [[nodiscard]] QString pictureFile(const std::optional<QString> &mime) const;

    // The shortest pause between two moves of streamed text onto the screen.
    static constexpr std::chrono::milliseconds flushDelay{100};

Q_SIGNALS:
    void threadChanged();
    void titleChanged();
    void requestChanged();
    void photoChanged();
    void photoUsedChanged();
    void joinChanged();
    void joinedChanged();
    void routeChanged();
    void promptChanged();
    void promptScoreChanged();
    void addedChanged();
    void textChanged();
    // Streamed text reached the answer: `piece` was added to the end of `text`. Told right before
    // the textChanged of the same change; a textChanged without it replaced the text some other
    // way (emptied by a fix, set whole), and `text` must then be read again whole.
    void textAppended(const QString &piece);
    void hasTextChanged();
    void answeredChanged();
    void councilChanged();
    void checkScoreChanged();
    void checksChanged();
    void fixChanged();
    void fixingChanged();
    void fixedChanged();
    void mediaURLChanged();
    void mediaKindChanged();
    void mediaStatusChanged();
    void noteChanged();
    void previewChanged();
    void previewStepChanged();
    void earlierChanged();
    void retryingChanged();
    void pointsChanged();
    void leftChanged();
    void searchesChanged();
    void sourcesChanged();
    void nextChanged();
    void errorChanged();
    void errorCodeChanged();
    void startedChanged();
    void secondsChanged();
    void doneChanged();
    void stillTryingChanged();
    void settlingChanged();

private:
    Job(const QUuid &id, const QString &brief, QObject *parent);

    struct Event
    {
        QString name;
        QJsonObject data;
    };

    void apply(const QString &event, const QJsonObject &data);
    void applyBacklog();
    void flush();
    void scheduleFlush();
    void takeRoute(const QJsonObject &data);
    void takePrompt(const QJsonObject &data);
    void takeText(const QJsonObject &data);
    void takeCheck(const QJsonObject &data);
    void takeJob(const QJsonObject &data);
    void finishJob(const QJsonObject &data, const JobMediaOutcome &outcome);
    void takeDone(const QJsonObject &data);
    void takeSearch(const QJsonObject &data);
    void takeRetry(const QJsonObject &data);
    void takeError(const QJsonObject &data);
    // Tells observers when settling() has changed since they were last told.
    void showSettling();
    static QCoro::Task<> flushLater(QPointer<Job> job);
    // Starts the media poller for a request id handed out by a "job" event; one poller per event.
    void startPoller(const QString &requestId);
    // The poller itself (JobMedia.cpp): every 4 s, at most 120 requests, until the media is
    // ready or the request failed; stops early only when the job is gone.
    static QCoro::Task<> poll(QPointer<Job> job, QString requestId);

    [[nodiscard]] QVariant qmlPhotoUsed() const;
    [[nodiscard]] QVariantList qmlPhotos() const;
    [[nodiscard]] QVariant qmlRoute() const;
    [[nodiscard]] QVariant qmlPrompt() const;
    [[nodiscard]] QVariant qmlPromptScore() const;
    [[nodiscard]] QVariantList qmlCouncil() const;
    [[nodiscard]] QVariant qmlCheckScore() const;
    [[nodiscard]] QVariantList qmlChecks() const;
    [[nodiscard]] QVariant qmlFix() const;
    [[nodiscard]] QVariant qmlFixing() const;
    [[nodiscard]] QVariant qmlFixed() const;
    [[nodiscard]] QVariant qmlMediaKind() const;
    [[nodiscard]] QVariant qmlMediaStatus() const;
    [[nodiscard]] QVariant qmlNote() const;
    [[nodiscard]] QVariant qmlRetrying() const;
    [[nodiscard]] QVariant qmlPoints() const;
    [[nodiscard]] QVariant qmlLeft() const;
    [[nodiscard]] QVariantList qmlSources() const;
    [[nodiscard]] QVariant qmlError() const;
    [[nodiscard]] QVariant qmlErrorCode() const;
    [[nodiscard]] QVariant qmlSeconds() const;

    const QUuid m_id;
    const QString m_brief;
    QUuid m_thread;
    QString m_title;
    QJsonObject m_request;
    QImage m_photo;
    QList<QImage> m_photos;
    std::optional<bool> m_photoUsed;
    QUrl m_join;
    bool m_joined = false;
    std::optional<Route> m_route;
    std::optional<QString> m_prompt;
    std::optional<int> m_promptScore;
    QStringList m_added;
    QString m_text;
    bool m_answered = false;
    QList<CouncilAnswer> m_council;
    std::optional<int> m_checkScore;
    QList<Check> m_checks;
    std::optional<QString> m_fix;
    std::optional<QString> m_fixing;
    std::optional<QString> m_fixed;
    QUrl m_mediaURL;
    std::optional<QString> m_mediaKind;
    std::optional<QString> m_mediaStatus;
    std::optional<QString> m_note;
    QImage m_preview;
    int m_previewStep = 0;
    QList<QUrl> m_earlier;
    std::optional<QString> m_retrying;
    std::optional<int> m_points;
    std::optional<int> m_left;
    QStringList m_searches;
    QList<Source> m_sources;
    // The addresses among m_sources: a search event costs its own sources, not all before it.
    QSet<QUrl> m_sourceUrls;
    QStringList m_next;
    std::optional<QString> m_error;
    std::optional<QString> m_errorCode;
    QDateTime m_started;
    std::optional<int> m_seconds;
    bool m_done = false;
    bool m_stillTrying = false;

    // The streamed-text buffer: the next "again" chunk replaces the answer; text not yet
    // shown; a move onto the screen is scheduled.
    bool m_restart = false;
    QString m_waiting;
    bool m_flushing = false;

    // Events waiting behind a media write, and whether one is under way.
    QList<Event> m_backlog;
    bool m_mediaBusy = false;
    bool m_settlingShown = false;
};
