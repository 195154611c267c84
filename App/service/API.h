#pragma once
// The one client of the Tamsor service. Every request of the app goes through it: it builds the
// request (base URL, session token, JSON body), sends it, reads the JSON answer and turns every
// answer that is not 2xx into API::Failure, whose message is ready for the screen. Transport
// failures pass through as API::Transport, cancellation as Cancelled (Cancel.h).
//
// Main thread only. Network waits are coroutines; event handlers are called synchronously on
// the main thread, one event at a time.
#include "Cancel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
namespace ApiReply {
class Lanes;
}

class API : public QObject
{
    Q_OBJECT

public:
    // The error of every service operation: a sentence for the user and the HTTP status
    // (0 when there was none, or when the client found the fault itself).
    struct Failure : std::exception
    {
        Failure() = default;
        Failure(QString message, int status);
        QString message;
        int status = 0;
        const char *what() const noexcept override;

    private:
        mutable QByteArray m_what;
    };

    // A failure of the network itself (refused, reset, timed out, TLS) with the platform's
    // code; its description is what the screen shows: a sentence in the user's language for
    // the common failures (transportSentence), the platform's own text for the rest.
    struct Transport : std::exception
    {
        Transport() = default;
        Transport(QNetworkReply::NetworkError code, const QString &platformText);
        QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
        QString message;
        const char *what() const noexcept override;

    private:
        mutable QByteArray m_what;
    };

    // The service no longer knows the job: its event log answered 404 four times in a row.
    struct Lost : std::exception
    {
        const char *what() const noexcept override { return "job lost"; }
    };

    // The resume cursor of one job run, shared by its live stream, the stream's foreground
    // watchdog and the follower that continues it. Main thread only.
    struct Place
    {
        // Counted events handed on so far; sent to the service as "after".
        qint64 seen = 0;
        // "done", "more" or "budget" was handed on.
        bool ended = false;
        // "error" was handed on.
        bool failed = false;
        // When the last event, counted or not, was handed on (monotonic clock).
        std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::time_point::min();

        void note(const QString &name, const QJsonObject &data);
        // Partial-picture updates are not filed in the service's log, so they are not counted.
        [[nodiscard]] static bool counted(const QString &name, const QJsonObject &data);
    };

    using EventHandler = std::function<void(const QString &name, const QJsonObject &data)>;
    // Told false when the service has not been reached for a while (the work goes on trying),
    // and true when it answers again.
    using ReachHandler = std::function<void(bool reached)>;

    // Waits and limits of the client. The defaults are the real ones; tests shrink them.
    struct Pace
    {
        std::chrono::milliseconds request{90'000}; // per service request
        std::chrono::milliseconds stream{310'000}; // longest silence of an event stream
        std::chrono::milliseconds quick{1'000}; // follower pause while events keep coming
        std::chrono::milliseconds slow{2'000}; // follower pause otherwise
        std::chrono::milliseconds recent{4'000}; // "events keep coming": one within this time
        std::chrono::milliseconds watchdog{3'000}; // grace after the app comes back
        // The follower's requests have failed at the network level for this long (from the
        // sending of the first that failed): the caller hears that the service can't be reached.
        std::chrono::milliseconds unreachable{5'000};
        // A follower that hears no counted event for this long gives up: a log that never
        // says done, or a 2xx answer that is not the log at all (a captive portal).
        std::chrono::milliseconds giveUp{15 * 60'000};
    };

    static API &shared();

    // Loads and starts the TLS library (every request asks for its settings, plain http too):
    // safe on any thread, so the start runs it beside the window's loading rather than in the
    // first request, on the main thread, before the first frame.
    static void prepareTransport();

    // The service's base URL: the "apiBase" setting as read when the client was created,
    // else the built-in origin.
    [[nodiscard]] QUrl base() const { return m_base; }

    // Sends one request and returns the answer's JSON object (empty when the body is not an
    // object). Throws Failure for any status outside 200-299, Transport, or Cancelled.
    QCoro::Task<QJsonObject> call(QString path, QString method = QStringLiteral("GET"),
                                  std::optional<QJsonObject> body = std::nullopt, Cancellation cancel = {});
    // POSTs body and returns the answer as text (the page's printable HTML).
    QCoro::Task<QString> text(QString path, QJsonObject body, Cancellation cancel = {});
    // POSTs body and reads the answer as a server-sent event stream, handing each event to
    // onEvent as its line arrives. Returns when the service closes the stream.
    QCoro::Task<> stream(QString path, QJsonObject body, EventHandler onEvent, Cancellation cancel = {});

    // Runs a streamed job that survives a cut connection and a stay in the background: tags the
    // body with the job id, follows the job's event log when the stream ends before the job,
    // and sends the request once more (resend) when the service never got it.
    // reach hears when the service can't be reached (the first connection refused, or the
    // follower failing at the network level for `Pace::unreachable`) and when it answers again.
    QCoro::Task<> live(QString path, QJsonObject body, QUuid job, bool resend, EventHandler onEvent,
                       Cancellation cancel = {}, ReachHandler reach = {});
    // Polls the job's event log from the cursor on, handing on every event not yet seen, until
    // the service says the job is done. Throws Lost when the service does not know the job.
    // When no counted event came for `Pace::giveUp`, it fails: that the service stopped
    // answering about a job it had started, else that the request never reached it.
    QCoro::Task<> follow(QUuid job, std::shared_ptr<Place> from, EventHandler onEvent, Cancellation cancel = {},
                         ReachHandler reach = {});

    // Account actions.
    QCoro::Task<QString> startSignIn(QString email);
    QCoro::Task<> verify(QString email, QString code);
    QCoro::Task<> passwordSignIn(QString email, QString password);
    // Never fails: the token is deleted whatever the service said.
    QCoro::Task<> signOut();

    // Writing and catalogue actions; each returns the service's answer object.
    QCoro::Task<QJsonObject> shape(QString text, QString lang);
    QCoro::Task<QJsonObject> write(QString brief, std::optional<QString> kind, QString lang);
    QCoro::Task<QJsonObject> fix(QString brief, QString answer, QString reason);
    QCoro::Task<QJsonObject> rewrite(QString prompt, QString target, QString lang);
    QCoro::Task<QJsonObject> job(QString id);
    QCoro::Task<> saveContext(QStringList facts, QMap<QString, bool> sources, bool mask);
    QCoro::Task<QJsonObject> studios(QString profile, QString lang);
    QCoro::Task<QJsonObject> libPrompt(QString id);

    // Tests: forget the instance so the next shared() reads "apiBase" again (a relaunch).
    static void reopenForTesting();
    static void setPaceForTesting(const Pace &pace);
    [[nodiscard]] static const Pace &pace();

    // The failure sentences, in the language in force when they are asked for.
    // What the screen says for a request that threw e: the sentence of a Failure or a Transport,
    // else the exception's own words.
    [[nodiscard]] static QString sentenceOf(const std::exception &e);
    // What the screen says for a network failure: the service can't be reached, took too
    // long, cut the connection or had no secure connection, in the interface language; the
    // platform's text for any other code.
    [[nodiscard]] static QString transportSentence(QNetworkReply::NetworkError code, const QString &platformText);
    [[nodiscard]] static QString statusSentence(int status);
    [[nodiscard]] static QString streamSentence(int status);
    [[nodiscard]] static QString droppedSentence();
    // A job the service had started went silent for good.
    [[nodiscard]] static QString silentSentence();

private:
    API();

    struct Built
    {
        QNetworkRequest request;
        QByteArray verb;
        QByteArray body;
        bool hasBody = false;
        std::optional<QString> token; // the token the request carries, if any
    };
    // The request for a path relative to the base URL, signed when the origin may see the token.
    [[nodiscard]] Built request(const QString &path, const QString &method,
                                const std::optional<QJsonObject> &body) const;
    // A 401 refuses the token the request carried; a newer one stored meanwhile stays.
    static void refused(const std::optional<QString> &sent);
    // Sends a sign-in and keeps the token it answers with.
    QCoro::Task<> signIn(QString path, QJsonObject body);
    // call(), and with objectOnly a 2xx body that is not a JSON object fails like a bad status
    // instead of reading as an empty object.
    QCoro::Task<QJsonObject> exchangeObject(QString path, QString method, std::optional<QJsonObject> body,
                                            Cancellation cancel, bool objectOnly);

    QUrl m_base;
    QNetworkAccessManager *m_calls = nullptr;
    // The connections of m_calls, handed to requests in the order they were asked.
    ApiReply::Lanes *m_lanes = nullptr;
};
