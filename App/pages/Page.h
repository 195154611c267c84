#pragma once
// One page: a document the service writes for a studio and a request, as a stream of typed
// blocks, with every version that later change requests ("steers") made. Main thread only.
//
// make() asks the service for a version; pickUp() follows an interrupted make after a
// relaunch. Both go through fill(), whose sender is the seam tests drive: it receives the event
// handler, calls it once per event in order and returns (or throws) when the events end.
#include "API.h"
#include "PageBlock.h"
#include "PageModels.h"
#include "PendingJobs.h"
#include "StudioInfo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUuid>
#include <QVariant>
#include <functional>
#include <optional>

class Page : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Pages are made by the home screen")
    Q_PROPERTY(StudioInfo studio READ studio CONSTANT)
    Q_PROPERTY(QUuid id READ id CONSTANT)
    // The request text, as the user asked it.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Every version, oldest first.
    Q_PROPERTY(VersionList *versions READ versionList CONSTANT)
    // The index of the version on screen.
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    // The version on screen; null when current is out of range.
    Q_PROPERTY(VersionItem *page READ pageItem NOTIFY pageChanged)
    // Follow-up suggestions of the latest "next" event.
    Q_PROPERTY(QList<NextStudio> next READ next NOTIFY nextChanged)
    // The name of the model that wrote the page, and why it was chosen.
    Q_PROPERTY(QString model READ model NOTIFY modelChanged)
    Q_PROPERTY(QString why READ why NOTIFY whyChanged)
    // A make (or pick-up) is under way.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // The service can't be reached for now and the make goes on trying; false again at the next
    // word from the service and when the make ends.
    Q_PROPERTY(bool stillTrying READ stillTrying NOTIFY stillTryingChanged)
    // The failure text of the latest fill; undefined when none.
    Q_PROPERTY(QVariant error READ errorValue NOTIFY errorChanged)
    // Points the latest fill cost; undefined when not told.
    Q_PROPERTY(QVariant points READ pointsValue NOTIFY pointsChanged)
    // A photo sent with every make: {"mime", "data"}; undefined when none.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    // The version on screen as plain text.
    Q_PROPERTY(QString plain READ plain NOTIFY contentChanged)

public:
    using Version = PageVersion;
    // Called once per event, in order, on the main thread.
    using Handler = API::EventHandler;
    using Sender = std::function<QCoro::Task<>(Handler)>;

    Page(const StudioInfo &studio, const QString &text, const QUuid &id, QObject *parent = nullptr);

    [[nodiscard]] const StudioInfo &studio() const { return m_studio; }
    [[nodiscard]] QUuid id() const { return m_id; }
    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] QList<Version> versions() const { return m_versions->values(); }
    [[nodiscard]] VersionList *versionList() const { return m_versions; }
    // Replaces every version (a kept page rebuilt); current is left as it was.
    void setVersions(const QList<Version> &versions);
    [[nodiscard]] int current() const { return m_current; }
    void setCurrent(int current);
    [[nodiscard]] std::optional<Version> page() const;
    [[nodiscard]] VersionItem *pageItem() const { return m_versions->at(m_current); }
    [[nodiscard]] QList<NextStudio> next() const { return m_next; }
    [[nodiscard]] QString model() const { return m_model; }
    [[nodiscard]] QString why() const { return m_why; }
    [[nodiscard]] bool running() const { return m_running; }
    [[nodiscard]] bool stillTrying() const { return m_stillTrying; }
    // Told by the service client while a make or pick-up runs (and by tests that play it).
    void setStillTrying(bool stillTrying);
    [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
    [[nodiscard]] QVariant errorValue() const { return m_error ? QVariant(*m_error) : QVariant(); }
    [[nodiscard]] std::optional<qint64> points() const { return m_points; }
    [[nodiscard]] QVariant pointsValue() const { return m_points ? QVariant(*m_points) : QVariant(); }
    [[nodiscard]] const std::optional<QJsonObject> &image() const { return m_image; }
    void setImage(const std::optional<QJsonObject> &image);
    [[nodiscard]] QVariant imageValue() const { return m_image ? QVariant(m_image->toVariantMap()) : QVariant(); }
    void setImageValue(const QVariant &image);
    [[nodiscard]] QString plain() const;

    // Makes a version: the first without a change request, later ones steered by it. Does
    // nothing while a fill runs. Never throws: failures end up in error.
    QCoro::Task<> make(std::optional<QString> steer);
    // The same for QML, left to run on its own; "" makes a version without a change request.
    Q_INVOKABLE void request(const QString &steer = {});
    // Follows the interrupted make of a leftover record into a new version. True when it ended
    // without an error; false at once while a fill runs. The record is left as it is.
    QCoro::Task<bool> pickUp(PendingWork work);
    // One fill: a new version made current, the sender's events into it, the end rules.
    QCoro::Task<> fill(std::optional<QString> steer, Sender sender);

    // The "make" body for a change request, as the version on screen now stands.
    [[nodiscard]] QJsonObject body(const std::optional<QString> &steer) const;

    // The page sentences, in the language in force.
    [[nodiscard]] static QString unfinishedSentence();
    [[nodiscard]] static QString lostSentence();

Q_SIGNALS:
    void textChanged();
    void currentChanged();
    void pageChanged();
    void nextChanged();
    void modelChanged();
    void whyChanged();
    void runningChanged();
    void stillTryingChanged();
    void errorChanged();
    void pointsChanged();
    void imageChanged();
    // A title, summary or block changed anywhere (plain follows it).
    void contentChanged();

private:
    void take(const QString &name, const QJsonObject &data);
    void setRunning(bool running);
    // What the service's reach tells this page, for as long as it lives.
    [[nodiscard]] API::ReachHandler reach();
    void setError(const std::optional<QString> &error);
    void setPoints(const std::optional<qint64> &points);
    void setModel(const QString &model);
    void setWhy(const QString &why);
    void setNext(const QList<NextStudio> &next);

    StudioInfo m_studio;
    QUuid m_id;
    QString m_text;
    VersionList *m_versions;
    int m_current = 0;
    QList<NextStudio> m_next;
    QString m_model;
    QString m_why;
    bool m_running = false;
    bool m_stillTrying = false;
    std::optional<QString> m_error;
    std::optional<qint64> m_points;
    std::optional<QJsonObject> m_image;
    // The version the fill under way writes into.
    int m_filling = -1;
};
