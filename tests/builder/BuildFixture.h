#pragma once
// What the build session suites share: the stand-in's rules for build requests, reading back
// the requests of one action, and the steps of a session as short lines.
#include "BuildSession.h"
#include "Json.h"
#include "StandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace Build {

inline QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

inline QJsonArray array(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

inline QString query(const QString &path, const QString &key)
{
    return QUrlQuery(path.mid(path.indexOf(QLatin1Char('?')) + 1)).queryItemValue(key, QUrl::FullyDecoded);
}

inline QList<StandIn::Request> requestsFor(const StandIn &s, const QString &action)
{
    QList<StandIn::Request> out;
    for (const auto &r : s.requests())
        if (r.path.startsWith(QLatin1String("api/ai?")) && query(r.path, QStringLiteral("action")) == action)
            out << r;
    return out;
}

// A stream rule: events as [[name, data], ...] (JSON text), with extra keys of the rule.
inline QJsonObject stream(const QString &action, const QJsonArray &events, QJsonObject extra = {})
{
    QJsonArray out;
    for (const auto &e : events) {
        const auto pair = e.toArray();
        QJsonObject ev{{QStringLiteral("event"), pair.at(0).toString()}, {QStringLiteral("data"), pair.at(1).toObject()}};
        if (pair.size() > 2)
            ev.insert(QStringLiteral("pause"), pair.at(2).toDouble());
        out << ev;
    }
    extra.insert(QStringLiteral("path"), QStringLiteral("api/ai"));
    extra.insert(QStringLiteral("query"), QJsonObject{{QStringLiteral("action"), action}});
    extra.insert(QStringLiteral("events"), out);
    if (!extra.contains(QStringLiteral("times")))
        extra.insert(QStringLiteral("times"), 1);
    return extra;
}

inline QJsonObject answer(const QString &action, const QJsonObject &json, int status = 200)
{
    return StandIn::answer(action, status, json);
}

// "kind:title|detail|code" plus "!" when failed and "=allow"/"=deny" once answered.
inline QStringList lines(const BuildSession &session)
{
    QStringList out;
    for (const auto &s : session.steps()->all()) {
        auto line = BuildStep::kindName(s.kind) + QLatin1Char(':') + s.title;
        if (!s.detail.isEmpty() || !s.code.isEmpty())
            line += QLatin1Char('|') + s.detail;
        if (!s.code.isEmpty())
            line += QLatin1Char('|') + s.code;
        if (s.error)
            line += QLatin1Char('!');
        if (s.answered)
            line += *s.answered ? QStringLiteral("=allow") : QStringLiteral("=deny");
        out << line;
    }
    return out;
}

} // namespace Build
