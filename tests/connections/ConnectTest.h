#pragma once
// What the Connect screen's tests need from QML: the stand-in service (scripted answers and
// the requests it got), the hub's operations awaited, the clipboard and the screenshot folder.
#include "API.h"
#include "ConnectHub.h"
#include "Connections.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "Settings.h"
#include "StandIn.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QUrlQuery>

class ConnectTest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    ConnectTest()
    {
        Settings::set(QStringLiteral("apiBase"), m_standIn.base().toString());
        // Icons come from the stand-in, which knows none: the stand-in symbol shows.
        Settings::set(QStringLiteral("faviconLookup"), QStringLiteral("https://127.0.0.1:1/favicons"));
        API::reopenForTesting();
        Keychain::write(QStringLiteral("session"), QStringLiteral("token"));
    }

    Q_INVOKABLE void script(const QVariantList &rules) { m_standIn.script(QJsonArray::fromVariantList(rules)); }
    // One answer for an action; `times` > 0 answers only that many requests.
    Q_INVOKABLE void answer(const QString &action, int status, const QVariantMap &json, double delay = 0, int times = 0)
    {
        auto rule = StandIn::answer(action, status, QJsonObject::fromVariantMap(json));
        if (delay > 0)
            rule.insert(QStringLiteral("delay"), delay);
        if (times > 0)
            rule.insert(QStringLiteral("times"), times);
        m_standIn.script(rule);
    }
    Q_INVOKABLE void reset()
    {
        m_standIn.reset();
        Keychain::write(std::nullopt, QStringLiteral("mcp"));
        Connections::forgetForTesting();
    }
    // The requests of one action: [{method, path, body}] with the body parsed.
    Q_INVOKABLE QVariantList requests(const QString &action) const
    {
        QVariantList out;
        for (const auto &r : m_standIn.requests()) {
            if (QUrlQuery(QUrl(r.path).query()).queryItemValue(QStringLiteral("action")) != action)
                continue;
            out << QVariantMap{{QStringLiteral("method"), r.method}, {QStringLiteral("path"), r.path},
                               {QStringLiteral("body"), r.json().toVariantMap()}};
        }
        return out;
    }
    // The device list as stored.
    Q_INVOKABLE void setDevice(const QString &json)
    {
        Keychain::write(json, QStringLiteral("mcp"));
        Connections::forgetForTesting(); // as at the next launch
    }
    Q_INVOKABLE QString device() const { return Keychain::read(QStringLiteral("mcp")).value_or(QString()); }
    Q_INVOKABLE void load(ConnectHub *hub) { QCoro::waitFor(hub->loadAll()); }
    Q_INVOKABLE void find(ConnectHub *hub) { QCoro::waitFor(hub->find()); }
    Q_INVOKABLE void setClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    Q_INVOKABLE void clearClipboard() { QGuiApplication::clipboard()->clear(); }
    Q_INVOKABLE QString shot(const QString &name) const
    {
        const auto dir = qEnvironmentVariable("TAMSOR_SHOTS");
        return dir.isEmpty() ? QString() : dir + QStringLiteral("/") + name + QStringLiteral("-")
                                               + Settings::string(QStringLiteral("lang")).value_or(QStringLiteral("en"))
                                               + QStringLiteral(".png");
    }
    Q_INVOKABLE QString lang() const { return Settings::string(QStringLiteral("lang")).value_or(QStringLiteral("en")); }
    // A keyring that answers (held in memory): "login" keeps what is written, "session" only
    // in its session collection (the login one refuses); or "none", the desktop's own: none
    // in these runs, which have no session bus.
    Q_INVOKABLE void useKeyring(const QString &kind)
    {
        m_keyring.items.clear();
        m_keyring.legacy.clear();
        m_keyring.refuseDefault = kind == QLatin1String("session");
        Keychain::setBackendForTesting(kind == QLatin1String("none") ? nullptr : &m_keyring);
        Keychain::write(QStringLiteral("session"), QStringLiteral("token"));
        Connections::forgetForTesting();
    }
    // From now on the login collection refuses writes (it was locked meanwhile), or takes them.
    Q_INVOKABLE void refuseLogin(bool refuse) { m_keyring.refuseDefault = refuse; }

private:
    StandIn m_standIn;
    MemoryKeychain m_keyring;
};
