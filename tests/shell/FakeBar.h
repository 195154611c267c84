#pragma once
// A stand-in for the sibling menu-bar app "Tamsor Bar" on its socket under the scratch data
// home: answers "status" and "token" with what the test set. The app accepts it as the sibling
// app when the "bar.executable" setting names the test program itself.
// (No raw string literals: moc 6.4 loses the test class after some of them.)
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

class FakeBar : public QObject
{
public:
    QByteArray status = "{\"ok\":true,\"signedIn\":false}";
    QByteArray token = "{\"ok\":false,\"error\":\"signedOut\"}";
    int asked = 0;

    static QString folder() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tamsor Bar"); }

    bool open()
    {
        QDir().mkpath(folder());
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto path = folder() + QStringLiteral("/sso.sock");
        QLocalServer::removeServer(path);
        if (!m_server.listen(path))
            return false;
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    const auto request = QJsonDocument::fromJson(socket->readLine()).object();
                    ++asked;
                    const bool wantsToken = request.value(QStringLiteral("op")).toString() == QLatin1String("token");
                    socket->write((wantsToken ? token : status) + '\n');
                    socket->disconnectFromServer();
                });
            }
        });
        return true;
    }

private:
    QLocalServer m_server;
};
