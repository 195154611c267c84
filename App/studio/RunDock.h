#pragma once
// The run dock's rules as plain functions: which AIs a studio of a kind offers, which are shown
// as unavailable and why, the model id of the chosen AI, and the name, provider and subtitle of
// the Run button. `models` is the store's map of model id to available (an id it lacks counts
// as available). Any thread; QML reaches them through the RunDock singleton.
#include "Route.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace Dock {

struct Entry
{
    QString name;
    QString model;
    friend bool operator==(const Entry &, const Entry &) = default;
};
struct Off
{
    QString name;
    QString why;
    friend bool operator==(const Off &, const Off &) = default;
};

// The AIs in display order.
[[nodiscard]] const QStringList &order();
// The AIs a kind offers, in display order, with their model ids (unfiltered).
[[nodiscard]] QList<Entry> table(const QString &kind);
// The same less those the store reports unavailable.
[[nodiscard]] QList<Entry> models(const QString &kind, const QVariantMap &available);
// "here" first, then the offered AIs in display order.
[[nodiscard]] QStringList targets(const QString &kind, const QVariantMap &available);
// The AIs shown as unavailable, each with the note shown when it is tapped.
[[nodiscard]] QList<Off> offTargets(const QString &kind, const QVariantMap &available);
// The model id of the chosen AI: none for "here" or for a name the kind does not offer.
[[nodiscard]] std::optional<QString> chosenModel(const QString &target, const QString &kind,
                                                 const QVariantMap &available);
// The name on the Run button.
[[nodiscard]] QString runName(const QString &target, const QString &kind, const std::optional<Route> &route);
// The provider whose mark the Run button shows.
[[nodiscard]] QString runProvider(const QString &target, const std::optional<Route> &route);
// The Run button's subtitle: the name, then about how many points.
[[nodiscard]] QString subtitle(const QString &target, const QString &kind, const std::optional<Route> &route);
// The prompt card shows the photo strip even without a photo for these.
[[nodiscard]] bool stripShown(const QStringList &needs, bool hasPhoto, const QString &kind);
// The note for a paused AI, in the language in force.
[[nodiscard]] QString pausedNote(const QString &name);
[[nodiscard]] QString claudeNote();

} // namespace Dock

class RunDock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE QStringList targets(const QString &kind, const QVariantMap &available) const;
    // Maps of name and why.
    Q_INVOKABLE QVariantList offTargets(const QString &kind, const QVariantMap &available) const;
    // A model id, or undefined.
    Q_INVOKABLE QVariant chosenModel(const QString &target, const QString &kind, const QVariantMap &available) const;
    Q_INVOKABLE QString runName(const QString &target, const QString &kind, const QVariant &route) const;
    Q_INVOKABLE QString runProvider(const QString &target, const QVariant &route) const;
    Q_INVOKABLE QString subtitle(const QString &target, const QString &kind, const QVariant &route) const;
    Q_INVOKABLE bool stripShown(const QStringList &needs, bool hasPhoto, const QString &kind) const
    {
        return Dock::stripShown(needs, hasPhoto, kind);
    }

    static RunDock *create(QQmlEngine *, QJSEngine *);

private:
    RunDock() = default;
};
