#include "SingleInstance.h"

#include "Files.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    if (m_lock >= 0)
        ::close(m_lock);
}

bool SingleInstance::claim()
{
    // The lock serialises two launches that start at the same moment.
    // A lock that cannot be taken at all (no such folder) does not keep the app from running.
    const QByteArray path = QFile::encodeName(m_lockPath);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    bool held = false;
    if (fd >= 0) {
        int taken;
        do
            taken = ::flock(fd, LOCK_EX | LOCK_NB);
        while (taken != 0 && errno == EINTR);
        held = taken != 0 && errno == EWOULDBLOCK;
        if (taken == 0)
            m_lock = fd;
        else
            ::close(fd);
    }
    if (held) {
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
