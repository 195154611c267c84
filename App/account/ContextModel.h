#pragma once
// The personal-context sheet's state: the facts the service adds to prompts, and the switch
// that hides names and numbers. Read when the sheet shows; nothing is sent before that read has
// succeeded. Every change sends the whole list through `ContextSaves`, which keeps one save in
// flight and sends the latest state once it returns, so an older list never overwrites a newer
// one (also after the sheet has closed). Main thread.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The saves of the personal context, one at a time, for the life of the app.
class ContextSaves : public QObject
{
    Q_OBJECT

public:
    static ContextSaves &shared();
    // Sends these facts and switch: now, or once the save in flight has returned (only the
    // latest state waits).
    void save(const QStringList &facts, bool mask);
    [[nodiscard]] bool busy() const { return m_busy; }

Q_SIGNALS:
    // Every save has returned.
    void idle();

private:
    using QObject::QObject;
    QCoro::Task<> sending();
    bool m_busy = false;
    bool m_waiting = false;
    QStringList m_facts;
    bool m_mask = true;
};

class ContextModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The facts, in the service's order.
    Q_PROPERTY(QStringList facts READ facts NOTIFY factsChanged)
    // "Hide names and numbers before sending"; a change by the user is saved.
    Q_PROPERTY(bool mask READ mask WRITE setMask NOTIFY maskChanged)
    // The context has been read; changes are sent only from then on.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    using QObject::QObject;

    [[nodiscard]] QStringList facts() const { return m_facts; }
    [[nodiscard]] bool mask() const { return m_mask; }
    void setMask(bool mask);
    [[nodiscard]] bool loaded() const { return m_loaded; }

    // Reads the context (the sheet was shown).
    Q_INVOKABLE void startLoad();
    QCoro::Task<> load();
    // Adds a typed fact, trimmed of spaces and tabs; false (nothing done) when that is empty.
    Q_INVOKABLE bool add(const QString &text);
    // Deletes the fact at this row.
    Q_INVOKABLE void remove(int row);

Q_SIGNALS:
    void factsChanged();
    void maskChanged();
    void loadedChanged();

private:
    void save();

    QStringList m_facts;
    bool m_mask = true;
    bool m_loaded = false;
};
