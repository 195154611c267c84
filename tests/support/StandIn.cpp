#include "StandIn.h"

#include "Json.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>

StandIn::StandIn(bool demo) : m_demo(demo)
{
    launch(0);
}

void StandIn::launch(quint16 port, const QJsonArray &rules)
{
    QStringList args{QStringLiteral(TAMSOR_STANDIN_SCRIPT), QStringLiteral("--port"), QString::number(port)};
    if (m_demo)
        args << QStringLiteral("--demo");
    if (!rules.isEmpty())
        args << QStringLiteral("--rules") << QString::fromUtf8(QJsonDocument(rules).toJson(QJsonDocument::Compact));
    m_process.setProgram(QStringLiteral(TAMSOR_PYTHON));
    m_process.setArguments(args);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return;
    QDeadlineTimer deadline(60000); // generous: a busy machine can take long to start Python
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (m_process.canReadLine()) {
            const auto line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("LISTENING "))) {
                m_port = quint16(line.mid(10).toUInt());
                return;
            }
            m_output += line + QLatin1Char('\n');
        }
    }
}

StandIn::~StandIn()
{
    m_process.kill();
    m_process.waitForFinished(2000);
}

void StandIn::stop()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

bool StandIn::start(const QJsonArray &rules)
{
    if (m_process.state() != QProcess::NotRunning)
        return true;
    const auto port = m_port;
    m_port = 0;
    launch(port, rules);
    return m_port == port;
}

QUrl StandIn::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QJsonObject StandIn::control(const QByteArray &verb, const QString &action, const QJsonObject &body) const
{
    QNetworkAccessManager nam;
    QNetworkRequest request(base().resolved(QUrl(QStringLiteral("__standin/") + action)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = verb == "GET" ? nam.get(request) : nam.post(request, Json::compact(body));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const auto answer = Json::parseObject(reply->readAll());
    reply->deleteLater();
    return answer;
}

void StandIn::script(const QJsonArray &rules, bool replace)
{
    control("POST", QStringLiteral("rules"), {{QStringLiteral("rules"), rules}, {QStringLiteral("replace"), replace}});
}

void StandIn::reset()
{
    control("POST", QStringLiteral("reset"));
}

void StandIn::cut()
{
    control("POST", QStringLiteral("cut"));
}

bool StandIn::open(const QString &gate) const
{
    return blockingControl(QStringLiteral("open"), {{QStringLiteral("name"), gate}}, 10000);
}

bool StandIn::waitUntilAnswered(const QString &path) const
{
    return blockingControl(QStringLiteral("answered"), {{QStringLiteral("path"), path}}, 70000);
}

bool StandIn::blockingControl(const QString &action, const QJsonObject &body, int waitMs) const
{
    // Plain blocking socket calls: no event of the app is handled until the answer is here.
    const QByteArray json = Json::compact(body);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(10000))
        return false;
    socket.write("POST /__standin/" + action.toUtf8()
                 + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nConnection: close\r\n"
                   "Content-Length: "
                 + QByteArray::number(json.size()) + "\r\n\r\n" + json);
    if (!socket.waitForBytesWritten(10000))
        return false;
    QByteArray answer;
    while (socket.waitForReadyRead(waitMs))
        answer += socket.readAll();
    answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 200") || answer.startsWith("HTTP/1.0 200");
}

void StandIn::release()
{
    control("POST", QStringLiteral("release"));
}

QList<StandIn::Request> StandIn::requestsTo(const QString &path) const
{
    auto all = requests();
    all.removeIf([&](const Request &r) { return r.path != path; });
    return all;
}

QList<StandIn::Request> StandIn::requests() const
{
    QList<Request> out;
    for (const auto &item : Json::objects(control("GET", QStringLiteral("requests")), QLatin1StringView("requests"))) {
        Request r;
        r.method = Json::str(item, QLatin1StringView("method"));
        r.path = Json::str(item, QLatin1StringView("path"));
        r.body = Json::str(item, QLatin1StringView("body")).toUtf8();
        r.at = Json::number(item, QLatin1StringView("at"));
        r.answered = Json::number(item, QLatin1StringView("answered"));
        const auto headers = Json::object(item, QLatin1StringView("headers"));
        for (auto it = headers.begin(); it != headers.end(); ++it)
            r.headers.insert(it.key().toLower(), it.value().toString());
        out << r;
    }
    return out;
}

QString StandIn::output()
{
    while (m_process.waitForReadyRead(50) || m_process.canReadLine()) {
        while (m_process.canReadLine())
            m_output += QString::fromUtf8(m_process.readLine());
        if (!m_process.canReadLine())
            break;
    }
    return m_output;
}

QJsonObject StandIn::Request::json() const
{
    return Json::parseObject(body);
}

QJsonObject StandIn::answer(const QString &action, int status, const QJsonObject &json, const QString &path)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("query"), QJsonObject{{QStringLiteral("action"), action}}},
            {QStringLiteral("status"), status},
            {QStringLiteral("json"), json}};
}

QJsonObject StandIn::event(const QString &name, const QJsonObject &data, double pause)
{
    return {{QStringLiteral("event"), name}, {QStringLiteral("data"), data}, {QStringLiteral("pause"), pause}};
}
