#pragma once
// Runs one job of the home screen from the moment it is sent until its result is kept in Mine:
// shows it, records it as pending work (so a relaunch can pick it up), feeds the service's
// event stream into it, and finishes it: a failure sentence when the stream ended without an
// outcome, the wait for media still being made, the song put under the video, the result kept
// in Mine, the pending record removed, the answer read aloud when the voice conversation asked
// for it, and the points refreshed.
//
// One runner serves the whole app, so a run outlives the screen that started it: leaving the
// result, starting another job, a sign-out or a change of language stop nothing. While a job
// runs the runner owns it; afterwards it goes back to the object that showed it (or away, when
// that is gone). Main thread only.
//
// The run body can carry the user's MCP tokens and document text: it lives in the job's
// request (to send it again) and goes to the service, and is never logged or written anywhere.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

class Job;

class JobRunner : public QObject
{
    Q_OBJECT

public:
    static JobRunner &shared();

    // show: puts the job on the result screen (called at once); holder: where the job lives
    // after its run; speak: read the answer aloud when it ends (the job came from a spoken
    // request). Returns once the run has started.
    void start(Job *job, const QJsonObject &body, const std::function<void(Job *)> &show, QObject *holder,
               bool speak);

    // Runs in progress.
    [[nodiscard]] int running() const { return m_running; }

    // Keeps a finished job in Mine (the creations store's keep: only a done job without an
    // error that has text or media, once per id).
    static void keepInMine(Job *job);

    // Tests: where kept jobs and spoken answers go, and how long a pass of the media wait is.
    std::function<void(Job *)> keep = &JobRunner::keepInMine;
    std::function<void(const QString &)> speak;
    std::chrono::milliseconds mediaPass{2000};

    // The sentence of a run that stopped without an outcome.
    [[nodiscard]] static QString stoppedSentence();

Q_SIGNALS:
    // A run has gone through all its steps.
    void finished(Job *job);

private:
    explicit JobRunner(QObject *parent);
    QCoro::Task<> run(QPointer<Job> job, QJsonObject body, QPointer<QObject> holder, bool speak);

    int m_running = 0;
};
