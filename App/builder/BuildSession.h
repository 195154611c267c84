#pragma once
// One website or web-app build project: the user's messages to the service's build agent, the
// visible log of the agent's work (steps), and everything the build screen and the publishing
// panel show about the project (files, versions, schema, domain, links, repositories).
//
// Main thread only. Comparable fields (texts, flags, numbers, optional texts and addresses)
// notify only when they change; lists, maps, the schema and the domain notify on every store.
//
// The session owns its streams: they run until the build's stream ends, whatever becomes of the
// screen that started them, and end only when the session is destroyed. A stream that ends
// that way is not an error, and its pending-work record stays so a later launch resumes it.
// Each session keeps one pending-work record at a time for its stream chain.
//
// The publishing operations are further members, defined in App/publishing.
#include "BuildStep.h"
#include "Cancel.h"
#include "ShipKind.h"
#include "SiteDomain.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <optional>

struct PendingWork;

// A file of the project; body absent for a file the service sends without content.
struct BuildFile
{
    QString path;
    std::optional<QString> body;
    bool operator==(const BuildFile &) const = default;
};

// The database tables the site needs and the SQL that makes them.
struct BuildSchema
{
    QStringList tables;
    QString sql;
    bool operator==(const BuildSchema &) const = default;
};

// One of the user's repositories at the code host.
struct BuildRepo
{
    QString name;
    QString about;
    bool priv = false;
    bool operator==(const BuildRepo &) const = default;
};

class BuildSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A build session is made by the home screen")

    // The service's id of the project; undefined for a new build until the service names it.
    Q_PROPERTY(QVariant projectId READ qmlProjectId NOTIFY projectIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The published site's path segment; undefined while nothing is published.
    Q_PROPERTY(QVariant slug READ qmlSlug NOTIFY slugChanged)
    // The site's address; undefined without a (usable) slug.
    Q_PROPERTY(QVariant siteURL READ qmlSiteURL NOTIFY slugChanged)
    // The site's address as shown: host/s/slug/.
    Q_PROPERTY(QString siteDisplay READ siteDisplay NOTIFY slugChanged)
    // The visible log, oldest first.
    Q_PROPERTY(BuildSteps *steps READ steps CONSTANT)
    // A build stream is open.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // The agent works and has said nothing yet.
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    // The service can't be reached for now and the session goes on trying; false again at the
    // next word from the service and when the stream or the follow ends.
    Q_PROPERTY(bool stillTrying READ stillTrying NOTIFY stillTryingChanged)
    // Stopped at its step budget; waits for keepGoing.
    Q_PROPERTY(bool budgetHit READ budgetHit NOTIFY budgetHitChanged)
    // "Keep going" is on its way: each request costs points, so one at a time.
    Q_PROPERTY(bool askingMore READ askingMore NOTIFY askingMoreChanged)
    // The last failure; undefined when none.
    Q_PROPERTY(QVariant error READ qmlError NOTIFY errorChanged)
    // What this session's build events cost, summed.
    Q_PROPERTY(int points READ points NOTIFY pointsChanged)
    // Raised by one at every publish; the preview reloads on a change.
    Q_PROPERTY(int siteVersion READ siteVersion NOTIFY siteVersionChanged)
    // [{path, body (undefined without content)}], in the service's order.
    Q_PROPERTY(QVariantList files READ qmlFiles NOTIFY filesChanged)
    // Per publishing target: what the service keeps of the connected account.
    Q_PROPERTY(QVariantMap connections READ qmlConnections NOTIFY connectionsChanged)
    // Per publishing target: what the last deploy, push or table creation returned.
    Q_PROPERTY(QVariantMap links READ qmlLinks NOTIFY linksChanged)
    // The published versions (buildVersion values).
    Q_PROPERTY(QVariantList versions READ qmlVersions NOTIFY versionsChanged)
    // {tables, sql}; undefined when none.
    Q_PROPERTY(QVariant schema READ qmlSchema NOTIFY schemaChanged)
    // The custom domain (a siteDomain value); undefined when none.
    Q_PROPERTY(QVariant domain READ qmlDomain NOTIFY domainChanged)
    Q_PROPERTY(bool domainsOn READ domainsOn NOTIFY domainsOnChanged)
    Q_PROPERTY(QVariant domainError READ qmlDomainError NOTIFY domainErrorChanged)
    // The busy marker of the publishing operation in flight; undefined when none.
    Q_PROPERTY(QVariant shipping READ qmlShipping NOTIFY shippingChanged)
    Q_PROPERTY(QVariant shipError READ qmlShipError NOTIFY shipErrorChanged)
    Q_PROPERTY(QVariant pasteSQL READ qmlPasteSQL NOTIFY pasteSQLChanged)
    Q_PROPERTY(QVariant pasteLink READ qmlPasteLink NOTIFY pasteLinkChanged)
    // Build files ({name, mime, data} or {name, text}) waiting to go with the next message.
    Q_PROPERTY(QVariantList attach READ attach WRITE setAttach NOTIFY attachChanged)
    // The repository chosen to start a new project from; undefined when none.
    Q_PROPERTY(QVariant repo READ qmlRepo WRITE setQmlRepo NOTIFY repoChanged)
    // [{name, about, priv}]; undefined until loaded.
    Q_PROPERTY(QVariant repos READ qmlRepos NOTIFY reposChanged)
    // The user's GitHub account is connected (true until loadRepos learns otherwise).
    Q_PROPERTY(bool githubConnected READ githubConnected NOTIFY githubConnectedChanged)
    // A history is being replayed (views skip their animations).
    Q_PROPERTY(bool replaying READ replaying NOTIFY replayingChanged)

public:
    // A new build: no id, an empty title, no slug. A project of Mine: its id, title and slug.
    // A build resumed at launch: the pending record's project and title.
    explicit BuildSession(std::optional<QString> projectId = std::nullopt, QString title = {},
                          std::optional<QString> slug = std::nullopt, QObject *parent = nullptr);
    ~BuildSession() override;

    // --- Fields ---
    [[nodiscard]] std::optional<QString> projectId() const { return m_projectId; }
    void setProjectId(const std::optional<QString> &v);
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &v);
    [[nodiscard]] std::optional<QString> slug() const { return m_slug; }
    void setSlug(const std::optional<QString> &v);
    [[nodiscard]] std::optional<QUrl> siteURL() const;
    [[nodiscard]] QString siteDisplay() const;
    [[nodiscard]] BuildSteps *steps() const { return m_steps; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool thinking() const { return m_thinking; }
    [[nodiscard]] bool stillTrying() const { return m_stillTrying; }
    // Told by the service client while a stream or a pick-up runs (and by tests that play it).
    void setStillTrying(bool v);
    [[nodiscard]] bool budgetHit() const { return m_budgetHit; }
    [[nodiscard]] bool askingMore() const { return m_askingMore; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &v);
    [[nodiscard]] int points() const { return m_points; }
    [[nodiscard]] int siteVersion() const { return m_siteVersion; }
    void setSiteVersion(int v);
    [[nodiscard]] const QList<BuildFile> &files() const { return m_files; }
    void setFiles(const QList<BuildFile> &v);
    [[nodiscard]] QJsonObject connections() const { return m_connections; }
    void setConnections(const QJsonObject &v);
    [[nodiscard]] QJsonObject links() const { return m_links; }
    void setLinks(const QJsonObject &v);
    [[nodiscard]] const QList<BuildVersion> &versions() const { return m_versions; }
    void setVersions(const QList<BuildVersion> &v);
    [[nodiscard]] std::optional<BuildSchema> schema() const { return m_schema; }
    void setSchema(const std::optional<BuildSchema> &v);
    [[nodiscard]] std::optional<SiteDomain> domain() const { return m_domain; }
    void setDomain(const std::optional<SiteDomain> &v);
    [[nodiscard]] bool domainsOn() const { return m_domainsOn; }
    void setDomainsOn(bool v);
    [[nodiscard]] std::optional<QString> domainError() const { return m_domainError; }
    void setDomainError(const std::optional<QString> &v);
    [[nodiscard]] std::optional<QString> shipping() const { return m_shipping; }
    void setShipping(const std::optional<QString> &v);
    [[nodiscard]] std::optional<QString> shipError() const { return m_shipError; }
    void setShipError(const std::optional<QString> &v);
    [[nodiscard]] std::optional<QString> pasteSQL() const { return m_pasteSQL; }
    void setPasteSQL(const std::optional<QString> &v);
    [[nodiscard]] std::optional<QUrl> pasteLink() const { return m_pasteLink; }
    void setPasteLink(const std::optional<QUrl> &v);
    [[nodiscard]] QVariantList attach() const { return m_attach; }
    void setAttach(const QVariantList &v);
    [[nodiscard]] std::optional<QString> repo() const { return m_repo; }
    void setRepo(const std::optional<QString> &v);
    [[nodiscard]] std::optional<QList<BuildRepo>> repos() const { return m_repos; }
    [[nodiscard]] bool githubConnected() const { return m_githubConnected; }
    // Internal to the session; read by tests.
    [[nodiscard]] bool replaying() const { return m_replaying; }
    [[nodiscard]] std::optional<QString> after() const { return m_after; }
    [[nodiscard]] bool reconnect() const { return m_reconnect; }
    // Something drives the build from here: a stream, a confirmation, a keep-going or a
    // pick-up is under way. Whoever lets the session go waits for the end of it.
    [[nodiscard]] bool inFlight() const { return m_flights > 0; }

    // --- Operations (main thread; each suspends only while a request is in flight) ---
    // A message to the agent: trimmed; nothing while blank or while a stream runs. The files go
    // first, then those waiting in attach; a briefed text shows only its request in the step.
    QCoro::Task<> send(QString text, QVariantList files, bool briefed);
    // Answers a permission request (marked at once), then re-attaches when idle.
    QCoro::Task<> confirm(QString stepId, bool allow);
    QCoro::Task<> stop();
    QCoro::Task<> keepGoing();
    // Files, links, connections, versions, schema and domain from the service.
    QCoro::Task<> loadFiles();
    // The steps of a project opened afresh (only into an empty log). A permission request the
    // agent still waits on ("waiting": its step's id) comes back as a request to answer.
    QCoro::Task<> loadHistory();
    QCoro::Task<> loadRepos();
    // Re-attaches to a build still running at the service, from the cursor.
    QCoro::Task<> watch();
    // Follows a build left running at the last launch from the first event of its log; true
    // when it ended without an error and the project is known. Never throws.
    QCoro::Task<bool> pickUp(PendingWork work);
    // Applies one build event.
    void take(const QString &event, const QJsonObject &data);

    // For QML: the same operations, started and left to run.
    Q_INVOKABLE void startSend(const QString &text, const QVariantList &files, bool briefed);
    Q_INVOKABLE void startConfirm(const QString &stepId, bool allow);
    Q_INVOKABLE void startStop();
    Q_INVOKABLE void startKeepGoing();
    Q_INVOKABLE void startLoadFiles();
    Q_INVOKABLE void startLoadHistory();
    Q_INVOKABLE void startLoadRepos();
    // A project opened afresh: its files, then its history, then, while the agent still works
    // on it, its events from the history's cursor on.
    QCoro::Task<> reopen();
    Q_INVOKABLE void startReopen();

    // --- Publishing (App/publishing) ---
    // Every publishing request is a POST. Those bound to the project send nothing, set no marker
    // and change nothing without one. The busy marker `shipping` is set before the request and
    // cleared last on every path that sent it; failures become texts in shipError/domainError.
    // Each operation lives on after its screen: it touches nothing once the session is gone.
    using QObject::connect;
    using QObject::disconnect;
    // The account of one target (the credentials travel only in this request; no project):
    // none on success, else the failure's text.
    QCoro::Task<std::optional<QString>> connect(ShipKind kind, QMap<QString, QString> fields);
    // Forgets the account at the service. On success the entry of `connections` goes; on
    // failure it stays and shipError says why (the service still holds the account).
    QCoro::Task<> disconnect(ShipKind kind);
    // Deploys or pushes the build; the answer is merged into the target's entry of `links`.
    QCoro::Task<> ship(ShipKind kind);
    // Creates the build's tables in the user's database, or hands over the SQL to paste.
    QCoro::Task<> applyTables();
    // The domain text goes unchanged; trimming and checking it is the caller's work.
    QCoro::Task<bool> addDomain(QString domain);
    QCoro::Task<bool> checkDomain();
    QCoro::Task<> removeDomain();
    // Puts version n live again, then reloads the files before the marker clears.
    QCoro::Task<> restore(BuildVersion version);

    // For QML. The connect sheet hears its result through connectFinished, the domain form
    // through domainAdded.
    Q_INVOKABLE void startConnect(const QString &kind, const QVariantMap &fields);
    Q_INVOKABLE void startDisconnect(const QString &kind);
    Q_INVOKABLE void startShip(const QString &kind);
    Q_INVOKABLE void startApplyTables();
    Q_INVOKABLE void startAddDomain(const QString &domain);
    Q_INVOKABLE void startCheckDomain();
    Q_INVOKABLE void startRemoveDomain();
    Q_INVOKABLE void startRestore(int n);
    // The domain block's Cancel.
    Q_INVOKABLE void clearDomainError() { setDomainError(std::nullopt); }

    // The texts of the steps, in the language in force.
    [[nodiscard]] static QString publishedTitle();
    [[nodiscard]] static QString attachedWord();
    [[nodiscard]] static QString briefHeader();

Q_SIGNALS:
    void projectIdChanged();
    void titleChanged();
    void slugChanged();
    void runningChanged();
    void thinkingChanged();
    void stillTryingChanged();
    void budgetHitChanged();
    void askingMoreChanged();
    void errorChanged();
    void pointsChanged();
    void siteVersionChanged();
    void filesChanged();
    void connectionsChanged();
    void linksChanged();
    void versionsChanged();
    void schemaChanged();
    void domainChanged();
    void domainsOnChanged();
    void domainErrorChanged();
    void shippingChanged();
    void shipErrorChanged();
    void pasteSQLChanged();
    void pasteLinkChanged();
    void attachChanged();
    void repoChanged();
    void reposChanged();
    void githubConnectedChanged();
    void replayingChanged();
    void inFlightChanged();
    // A connect started from QML ended: error undefined on success.
    void connectFinished(const QString &kind, const QVariant &error);
    void domainAdded(bool ok);

private:
    // Counts one operation that drives the build while it lasts; the session may go meanwhile.
    class Flight
    {
    public:
        explicit Flight(BuildSession *session);
        ~Flight();
        Flight(const Flight &) = delete;
        Flight &operator=(const Flight &) = delete;

    private:
        QPointer<BuildSession> m_session;
    };
    int m_flights = 0;

    // One POST of a build action ("api/ai?action=" + action): its answer, or the failure's
    // sentence. None when the session went while it waited (the request goes with it).
    struct Posted
    {
        QJsonObject answer;
        std::optional<QString> failure;
    };
    QCoro::Task<std::optional<Posted>> post(QString action, QJsonObject body);
    // The one path of the project's publishing requests: {"project"} plus extra, shipping = busy
    // and the last error cleared before it sends; a refusal lands in shipError. The caller has
    // checked the project and clears the marker last (nothing to touch when this gives none).
    QCoro::Task<std::optional<Posted>> shipCall(QString action, QJsonObject extra, QString busy);
    // The one path of every domain request: {"project"} plus extra to "api/ai?action=" + action,
    // shipping = busy meanwhile; the answer's domain replaces the session's. False without a
    // project or on failure (domainError set).
    QCoro::Task<bool> domainCall(QString action, QJsonObject extra, QString busy);
    // Runs one stream, then the next of its chain after each "more", under one record at a time.
    QCoro::Task<> stream(QString path, QJsonObject body);
    // The body of a re-attachment; nothing without a project.
    [[nodiscard]] std::optional<QJsonObject> watchBody() const;
    // A "site" event's reload: one in flight, one queued.
    void reloadFiles();
    QCoro::Task<> reloadLoop();
    // The path of a GET about this project, the id encoded as a query value.
    [[nodiscard]] static QString projectPath(const QString &action, const QString &project);
    void tool(const QString &id, const QJsonObject &data);
    void appendStep(BuildStep step);

    void setRunning(bool v);
    void setThinking(bool v);
    void setBudgetHit(bool v);
    void setAskingMore(bool v);
    void setPoints(int v);
    void setRepos(const std::optional<QList<BuildRepo>> &v);
    void setGithubConnected(bool v);
    void setReplaying(bool v);

    [[nodiscard]] QVariant qmlProjectId() const;
    [[nodiscard]] QVariant qmlSlug() const;
    [[nodiscard]] QVariant qmlSiteURL() const;
    [[nodiscard]] QVariant qmlError() const;
    [[nodiscard]] QVariantList qmlFiles() const;
    [[nodiscard]] QVariantMap qmlConnections() const { return m_connections.toVariantMap(); }
    [[nodiscard]] QVariantMap qmlLinks() const { return m_links.toVariantMap(); }
    [[nodiscard]] QVariantList qmlVersions() const;
    [[nodiscard]] QVariant qmlSchema() const;
    [[nodiscard]] QVariant qmlDomain() const;
    [[nodiscard]] QVariant qmlDomainError() const;
    [[nodiscard]] QVariant qmlShipping() const;
    [[nodiscard]] QVariant qmlShipError() const;
    [[nodiscard]] QVariant qmlPasteSQL() const;
    [[nodiscard]] QVariant qmlPasteLink() const;
    [[nodiscard]] QVariant qmlRepo() const;
    void setQmlRepo(const QVariant &v);
    [[nodiscard]] QVariant qmlRepos() const;

    std::optional<QString> m_projectId;
    QString m_title;
    std::optional<QString> m_slug;
    BuildSteps *m_steps = nullptr;
    bool m_running = false;
    bool m_thinking = false;
    bool m_stillTrying = false;
    bool m_budgetHit = false;
    bool m_askingMore = false;
    std::optional<QString> m_error;
    int m_points = 0;
    int m_siteVersion = 0;
    QList<BuildFile> m_files;
    QJsonObject m_connections;
    QJsonObject m_links;
    QList<BuildVersion> m_versions;
    std::optional<BuildSchema> m_schema;
    std::optional<SiteDomain> m_domain;
    bool m_domainsOn = false;
    std::optional<QString> m_domainError;
    std::optional<QString> m_shipping;
    std::optional<QString> m_shipError;
    std::optional<QString> m_pasteSQL;
    std::optional<QUrl> m_pasteLink;
    QVariantList m_attach;
    std::optional<QString> m_repo;
    std::optional<QList<BuildRepo>> m_repos;
    bool m_githubConnected = true;
    bool m_replaying = false;
    std::optional<QString> m_after;
    bool m_reconnect = false;
    // The last history said the agent still works on the build.
    bool m_goesOn = false;

    // Fired when the session goes: every request and stream of it ends.
    Cancellation m_gone;
    bool m_reloading = false;
    bool m_reloadAgain = false;
};
