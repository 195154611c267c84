#pragma once
// What the page suites share: a studio, scripted senders, and small builders of events.
#include "Page.h"
#include "StudioInfo.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

namespace PageFixture {

inline StudioInfo studio(const QString &key = QStringLiteral("essay"))
{
    StudioInfo s;
    s.key = key;
    s.name = key.toUpper();
    return s;
}

struct Event
{
    QString name;
    QJsonObject data;
};

inline Event block(const QString &type, QJsonObject more = {})
{
    more.insert(QStringLiteral("type"), type);
    return {QStringLiteral("block"), more};
}

// A sender that hands over these events and then ends, or fails with failure after them.
inline Page::Sender scripted(QList<Event> events, std::optional<API::Failure> failure = std::nullopt)
{
    return [events, failure](Page::Handler on) -> QCoro::Task<> {
        for (const auto &e : events)
            on(e.name, e.data);
        if (failure)
            throw *failure;
        co_return;
    };
}

} // namespace PageFixture
