#pragma once
// What the result screen shows of one job, worked out from the job's fields: which sections
// are present, how far the job has come, the live status sentence, the card texts, the unique
// sources and the next steps. The screen binds to it and never reads these rules itself.
// Every value is recomputed when a job field changes and told only when it changed.
#include "Job.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <memory>

// The follow-on actions offered after a finished result, in this order.
namespace NextStep {
Q_NAMESPACE
QML_ELEMENT
enum Step { Picture, Video, Song, Post };
Q_ENUM_NS(Step)
} // namespace NextStep

class ResultState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The job shown; the screen never writes it.
    Q_PROPERTY(Job *job READ job WRITE setJob NOTIFY jobChanged)

    // The kind of output the job makes or made ("image", "video", "audio", "music", a route
    // kind, or "").
    Q_PROPERTY(QString made READ made NOTIFY madeChanged)
    // The answer is words (no failure, no media): the dock then holds the follow-up field.
    Q_PROPERTY(bool wordsReply READ wordsReply NOTIFY wordsReplyChanged)
    // How far the job has come, 0 to 3: the progress steps lit are those up to it.
    Q_PROPERTY(int phase READ phase NOTIFY phaseChanged)
    // The four labels of the progress bar.
    Q_PROPERTY(QStringList steps READ steps NOTIFY stepsChanged)
    // The step that was under way when the job failed (drawn red), or -1.
    Q_PROPERTY(int failedStep READ failedStep NOTIFY failedStepChanged)
    // The live status sentence of the working indicator.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // Which working view shows while the job works: "song", "making" or "thinking".
    Q_PROPERTY(QString indicator READ indicator NOTIFY indicatorChanged)
    // The line under the making canvas (about the first look once there is one).
    Q_PROPERTY(QString makingText READ makingText NOTIFY makingTextChanged)
    // More answer text is expected.
    Q_PROPERTY(bool streaming READ streaming NOTIFY streamingChanged)
    // The action dock floats over the bottom (done, answered or failed).
    Q_PROPERTY(bool docked READ docked NOTIFY dockedChanged)
    // The sections of the column present now, top to bottom, by name: header, route, progress,
    // prompt, photo, working, media, answer, check, searching, sources, more, ideas, problem.
    Q_PROPERTY(QStringList sections READ sections NOTIFY sectionsChanged)
    // Web sources to show, one per host, at most 8: [{title, url, host, site}].
    Q_PROPERTY(QVariantList uniqueSources READ uniqueSources NOTIFY uniqueSourcesChanged)
    // The searches the working card lists: the last four, oldest first.
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY recentSearchesChanged)
    // The searches have found sources (the job's list of sources is not empty).
    Q_PROPERTY(bool foundSources READ foundSources NOTIFY foundSourcesChanged)
    // Follow-on actions offered for the result: [{step, name, icon}].
    Q_PROPERTY(QVariantList nextSteps READ nextSteps NOTIFY nextStepsChanged)

    // Route card: the model's name, why it was chosen, its provider's key, and the points line
    // ("9 points" once charged, "~12" as an estimate, else empty).
    Q_PROPERTY(QString routeName READ routeName NOTIFY routeNameChanged)
    Q_PROPERTY(QString routeWhy READ routeWhy NOTIFY routeWhyChanged)
    Q_PROPERTY(QString routeProvider READ routeProvider NOTIFY routeProviderChanged)
    Q_PROPERTY(QString pointsLine READ pointsLine NOTIFY pointsLineChanged)
    // Photo chip: whether the attached photo went in, in words.
    Q_PROPERTY(QString photoLine READ photoLine NOTIFY photoLineChanged)
    // Check card: the score as "8/10", whether it is low (6 or less), and "Fixed: …" or empty.
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY scoreTextChanged)
    Q_PROPERTY(bool scoreLow READ scoreLow NOTIFY scoreLowChanged)
    Q_PROPERTY(QString fixedLine READ fixedLine NOTIFY fixedLineChanged)
    // Problem card: the symbol and heading for the failure's code.
    Q_PROPERTY(QString problemIcon READ problemIcon NOTIFY problemIconChanged)
    Q_PROPERTY(QString problemHeading READ problemHeading NOTIFY problemHeadingChanged)

    // The attached photo and the latest first look as image addresses ("" when none), for
    // views that take a picture by address: the pictures themselves, held in memory and served
    // by the "held" image provider; a new address only for a new picture.
    Q_PROPERTY(QString photoData READ photoData NOTIFY photoDataChanged)
    Q_PROPERTY(QString previewData READ previewData NOTIFY previewDataChanged)

public:
    // Everything derived from a job at one moment; a plain value so the rules can be checked
    // without a screen.
    struct Derived
    {
        QString made;
        bool wordsReply = true;
        int phase = 0;
        QStringList steps;
        int failedStep = -1;
        QString status;
        QString indicator;
        QString makingText;
        bool streaming = true;
        bool docked = false;
        QStringList sections;
        QVariantList uniqueSources;
        QStringList recentSearches;
        bool foundSources = false;
        QVariantList nextSteps;
        QString routeName;
        QString routeWhy;
        QString routeProvider;
        QString pointsLine;
        QString photoLine;
        QString scoreText;
        bool scoreLow = false;
        QString fixedLine;
        QString problemIcon;
        QString problemHeading;
    };
    // The derived values for a job in its present state, in the language in force.
    [[nodiscard]] static Derived derive(const Job &job);

    // The pieces of derive(), each on its own.
    [[nodiscard]] static QString made(const Job &job);
    [[nodiscard]] static bool wordsReply(const Job &job);
    [[nodiscard]] static int phase(const Job &job);
    [[nodiscard]] static QString status(const Job &job);
    [[nodiscard]] static QVariantList uniqueSources(const Job &job);
    [[nodiscard]] static QVariantList nextSteps(const Job &job);

    explicit ResultState(QObject *parent = nullptr);
    ~ResultState() override;

    [[nodiscard]] Job *job() const { return m_job; }
    void setJob(Job *job);

    [[nodiscard]] QString made() const { return m_now.made; }
    [[nodiscard]] bool wordsReply() const { return m_now.wordsReply; }
    [[nodiscard]] int phase() const { return m_now.phase; }
    [[nodiscard]] QStringList steps() const { return m_now.steps; }
    [[nodiscard]] int failedStep() const { return m_now.failedStep; }
    [[nodiscard]] QString status() const { return m_now.status; }
    [[nodiscard]] QString indicator() const { return m_now.indicator; }
    [[nodiscard]] QString makingText() const { return m_now.makingText; }
    [[nodiscard]] bool streaming() const { return m_now.streaming; }
    [[nodiscard]] bool docked() const { return m_now.docked; }
    [[nodiscard]] QStringList sections() const { return m_now.sections; }
    [[nodiscard]] QVariantList uniqueSources() const { return m_now.uniqueSources; }
    [[nodiscard]] QStringList recentSearches() const { return m_now.recentSearches; }
    [[nodiscard]] bool foundSources() const { return m_now.foundSources; }
    [[nodiscard]] QVariantList nextSteps() const { return m_now.nextSteps; }
    [[nodiscard]] QString routeName() const { return m_now.routeName; }
    [[nodiscard]] QString routeWhy() const { return m_now.routeWhy; }
    [[nodiscard]] QString routeProvider() const { return m_now.routeProvider; }
    [[nodiscard]] QString pointsLine() const { return m_now.pointsLine; }
    [[nodiscard]] QString photoLine() const { return m_now.photoLine; }
    [[nodiscard]] QString scoreText() const { return m_now.scoreText; }
    [[nodiscard]] bool scoreLow() const { return m_now.scoreLow; }
    [[nodiscard]] QString fixedLine() const { return m_now.fixedLine; }
    [[nodiscard]] QString problemIcon() const { return m_now.problemIcon; }
    [[nodiscard]] QString problemHeading() const { return m_now.problemHeading; }
    [[nodiscard]] QString photoData() const;
    [[nodiscard]] QString previewData() const;

    // Whether a section is present now (see sections).
    Q_INVOKABLE bool shows(const QString &section) const { return m_now.sections.contains(section); }

Q_SIGNALS:
    void jobChanged();
    void madeChanged();
    void wordsReplyChanged();
    void phaseChanged();
    void stepsChanged();
    void failedStepChanged();
    void statusChanged();
    void indicatorChanged();
    void makingTextChanged();
    void streamingChanged();
    void dockedChanged();
    void sectionsChanged();
    void uniqueSourcesChanged();
    void recentSearchesChanged();
    void foundSourcesChanged();
    void nextStepsChanged();
    void routeNameChanged();
    void routeWhyChanged();
    void routeProviderChanged();
    void pointsLineChanged();
    void photoLineChanged();
    void scoreTextChanged();
    void scoreLowChanged();
    void fixedLineChanged();
    void problemIconChanged();
    void problemHeadingChanged();
    void photoDataChanged();
    void previewDataChanged();

private Q_SLOTS:
    void refresh();

private:
    // uniqueSources() of a job whose sources only grow, worked out as they come: each refresh
    // looks only at the sources added since the last one (and none once eight are shown).
    class SourcesSeen
    {
    public:
        const QVariantList &follow(const Job &job);

    private:
        const Job *m_job = nullptr;
        qsizetype m_taken = 0;
        Job::Source m_last; // the source at m_taken - 1, to tell a list that was replaced
        QSet<QString> m_hosts;
        QVariantList m_shown;
    };
    static Derived derive(const Job &job, SourcesSeen *seen);
    void showImages();

    QPointer<Job> m_job;
    // Stands for the job while there is none: what a job shows before its first event.
    std::unique_ptr<Job> m_blank;
    QList<QMetaObject::Connection> m_watch;
    Derived m_now;
    SourcesSeen m_sources;
    // The pictures the data addresses stand for, and the addresses once made.
    QImage m_photo;
    QImage m_preview;
    QString m_photoData;
    QString m_previewData;
};
