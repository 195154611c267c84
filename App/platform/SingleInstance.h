#pragma once
// One running copy per user: two would resume the same work and overwrite each other's files.
// The first copy listens on a private local socket; a later launch tells it to come forward
// and then leaves.
#include <QObject>
#include <QString>

class QLocalServer;
class QLockFile;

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
    QLockFile *m_lock = nullptr;
};
