#pragma once
// Drives tools/standin/standin.py from a test: starts it on a free loopback port, scripts its
// answers per test and reads back the requests it received.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QUrl>

class StandIn
{
public:
    struct Request
    {
        QString method;
        QString path; // relative, with the query, as sent
        QHash<QString, QString> headers; // names in lower case
        QByteArray body;
        double at = 0; // arrival, seconds on the stand-in's monotonic clock
        double answered = 0; // when a rule's answer had gone out, on the same clock; 0 before
        [[nodiscard]] QJsonObject json() const;
    };

    // demo: also answer like the demo service where no rule matches.
    explicit StandIn(bool demo = false);
    ~StandIn();

    [[nodiscard]] bool running() const { return m_port > 0 && m_process.state() == QProcess::Running; }
    // Ends the service: its port refuses connections until start(). Rules and recorded
    // requests go with it.
    void stop();
    // Starts the service again on the same port, as a fresh one answering with rules from its
    // first request on; true once it listens.
    bool start(const QJsonArray &rules = {});
    [[nodiscard]] QUrl base() const; // "http://127.0.0.1:<port>/"
    [[nodiscard]] quint16 port() const { return m_port; }

    // Adds rules (see standin.py); replace drops the earlier ones first.
    void script(const QJsonArray &rules, bool replace = false);
    void script(const QJsonObject &rule) { script(QJsonArray{rule}); }
    void reset();
    // Lets one stream held by a rule's "cut_when_told" make its cut.
    void cut();
    // These two block without running the event loop, as a thread busy with other work would:
    // answers that reach the app meanwhile wait to be handled.
    // Opens the gate that answers of rules with "hold": "<gate>" wait for.
    bool open(const QString &gate) const;
    // Returns once a request to path (with its query, as sent) has had a rule's answer; false
    // when none came within a minute.
    bool waitUntilAnswered(const QString &path) const;
    // Lets every answer held by a rule's "hold": true go (and later ones, until the next reset).
    void release();
    [[nodiscard]] QList<Request> requests() const;
    // The requests to exactly this path (with its query), in order.
    [[nodiscard]] QList<Request> requestsTo(const QString &path) const;
    // Lines the service printed (the demo prints sign-in codes there).
    [[nodiscard]] QString output();

    // Builders for common rules.
    static QJsonObject answer(const QString &action, int status, const QJsonObject &json,
                              const QString &path = QStringLiteral("api/ai"));
    static QJsonObject event(const QString &name, const QJsonObject &data, double pause = 0);

private:
    void launch(quint16 port, const QJsonArray &rules = {});
    QJsonObject control(const QByteArray &verb, const QString &action, const QJsonObject &body = {}) const;
    // A control POST over a plain blocking socket; true on a 200.
    bool blockingControl(const QString &action, const QJsonObject &body, int waitMs) const;

    bool m_demo = false;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_output;
};
