#include "SingleInstance.h"

#include "Files.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent)
{
    auto dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = Files::tempDir();
    QDir().mkpath(dir);
    m_socketPath = dir + QLatin1Char('/') + name + QStringLiteral(".sock");
    m_lockPath = dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    delete m_lock;
}

bool SingleInstance::claim()
{
    // The lock serialises two launches that start at the same moment.
    m_lock = new QLockFile(m_lockPath);
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // The running copy may still be starting: give it a moment to listen.
        for (int attempt = 0; attempt < 10; ++attempt) {
            QLocalSocket probe;
            probe.connectToServer(m_socketPath);
            if (probe.waitForConnected(200)) {
                probe.write("raise\n");
                probe.waitForBytesWritten(1000);
                probe.disconnectFromServer();
                break;
            }
            QThread::msleep(200);
        }
        return false;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_socketPath); // a copy that crashed can leave its socket behind
    if (!m_server->listen(m_socketPath))
        return true; // still the only copy; it just cannot be raised from outside

    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (auto *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith("raise"))
                    Q_EMIT raiseRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}
