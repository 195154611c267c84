#pragma once
// The stand-in service for the studio's Quick Test suite: started once, pointed to by
// "apiBase", scripted and read back from QML (rules and requests as plain JSON values). It is
// signed in to the demo after every reset (which forgets the demo's sign-ins).
#include "API.h"
#include "StandIn.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QVariant>

class StandInBridge : public QObject
{
    Q_OBJECT

public:
    explicit StandInBridge(StandIn *standIn, QObject *parent = nullptr)
        : QObject(parent)
        , m_standIn(standIn)
    {
        signIn();
    }

    // Adds rules (see tools/standin/standin.py).
    Q_INVOKABLE void script(const QVariantList &rules) { m_standIn->script(QJsonArray::fromVariantList(rules)); }
    Q_INVOKABLE void reset()
    {
        m_standIn->reset();
        signIn();
    }
    // Lets the answers held by "hold" rules go.
    Q_INVOKABLE void release() { m_standIn->release(); }
    // The requests so far: {method, path, body} with the body parsed.
    Q_INVOKABLE QVariantList requests() const
    {
        QVariantList out;
        for (const auto &r : m_standIn->requests())
            out << QVariantMap{{QStringLiteral("method"), r.method},
                               {QStringLiteral("path"), r.path},
                               {QStringLiteral("body"), r.json().toVariantMap()}};
        return out;
    }

private:
    void signIn()
    {
        const auto email = QStringLiteral("studio@example.com");
        QCoro::waitFor(API::shared().startSignIn(email));
        const auto code = m_standIn->output().section(email + QStringLiteral(": "), -1).section(u'\n', 0, 0).left(6);
        QCoro::waitFor(API::shared().verify(email, code));
    }

    StandIn *m_standIn;
};
