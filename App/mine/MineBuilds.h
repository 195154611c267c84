#pragma once
// The user's website and app builds as the Mine screen lists them: asked of the service each
// time the screen shows ("build_list"), never stored. A failed request keeps what is shown.
// Main thread only; destroying the object calls off a request in flight.
#include "Cancel.h"

#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <optional>

// One build of the list: id, title and, once published, its slug.
struct BuildProject
{
    QString id;
    QString title;
    std::optional<QString> slug; // absent until the build is published

    // Texts only: a missing key or another type counts as absent.
    [[nodiscard]] static BuildProject from(const QJsonObject &object);
    // What the home screen reads: "id", "title", "slug" (only when published).
    [[nodiscard]] QVariantMap map() const;
    friend bool operator==(const BuildProject &, const BuildProject &) = default;
};

class MineBuilds : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The builds, in the service's order, each a map of BuildProject::map(); empty until the
    // first answer.
    Q_PROPERTY(QVariantList projects READ qmlProjects NOTIFY projectsChanged)
    // A request is in flight.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit MineBuilds(QObject *parent = nullptr) : QObject(parent) {}
    ~MineBuilds() override;

    [[nodiscard]] QList<BuildProject> projects() const { return m_projects; }
    [[nodiscard]] bool loading() const { return m_loading; }

    // Asks the service again (an earlier request still in flight is called off).
    Q_INVOKABLE void load();
    // Calls off a request in flight; what is shown stays.
    Q_INVOKABLE void stop();

    // Reads a "build_list" answer: the projects, or an empty list when "projects" is missing or
    // not a list (non-object items are skipped).
    [[nodiscard]] static QList<BuildProject> read(const QJsonObject &answer);

Q_SIGNALS:
    void projectsChanged();
    void loadingChanged();

private:
    void setLoading(bool v);
    [[nodiscard]] QVariantList qmlProjects() const;
    static QCoro::Task<> run(QPointer<MineBuilds> self, Cancellation cancel);

    QList<BuildProject> m_projects;
    bool m_loading = false;
    std::optional<Cancellation> m_cancel;
};
