#include "Connections.h"

#include "Keychain.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Connections {

namespace {
const QString item = QStringLiteral("mcp");
const QString aside = QStringLiteral("mcp.unreadable");

std::optional<Server> decode(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const auto o = value.toObject();
    const auto name = o.value(QLatin1String("name"));
    const auto url = o.value(QLatin1String("url"));
    const auto token = o.value(QLatin1String("token"));
    if (!name.isString() || !url.isString() || !token.isString())
        return std::nullopt;
    return Server{name.toString(), url.toString(), token.toString()};
}
} // namespace

QList<Server> list()
{
    const auto stored = Keychain::read(item);
    if (!stored || stored->isEmpty())
        return {};
    const auto document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isArray())
        return {};
    QList<Server> out;
    for (const auto &element : document.array()) {
        if (auto server = decode(element))
            out.append(*server);
    }
    return out;
}

QJsonArray wire(const QList<Server> &servers)
{
    QJsonArray out;
    for (const auto &s : servers) {
        out.append(QJsonObject{{QStringLiteral("name"), s.name},
                               {QStringLiteral("url"), s.url},
                               {QStringLiteral("token"), s.token}});
    }
    return out;
}

void save(const QList<Server> &servers)
{
    const auto stored = Keychain::read(item);
    if (stored && !stored->isEmpty() && !QJsonDocument::fromJson(stored->toUtf8()).isArray())
        Keychain::write(*stored, aside);
    // QJsonObject sorts its keys, which gives exactly the stored form {name, token, url}.
    Keychain::write(QString::fromUtf8(QJsonDocument(wire(servers)).toJson(QJsonDocument::Compact)), item);
}

} // namespace Connections
