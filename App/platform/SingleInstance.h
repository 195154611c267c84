#pragma once
// One running copy per user: two would resume the same work and overwrite each other's files.
// The first copy holds a lock on a file of the runtime folder (the system's own, which ends with
// the process however it ends: no lock is ever left behind, and taking it writes nothing) and
// listens on a private local socket; a later launch tells it to come forward and then leaves.
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name identifies the program; folder holds the socket and lock (the user's runtime folder
    // when empty).
    explicit SingleInstance(const QString &name, const QString &folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy; false after asking the running copy to raise itself.
    bool claim();

Q_SIGNALS:
    // Another launch asked this copy to show its window.
    void raiseRequested();

private:
    QString m_socketPath;
    QString m_lockPath;
    QLocalServer *m_server = nullptr;
    // The lock file's descriptor while the lock is held, else -1.
    int m_lock = -1;
};
