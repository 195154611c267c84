#include "Json.h"

#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace Json {

QString str(const QJsonObject &o, QLatin1StringView key, const QString &def)
{
    const auto v = o.value(key);
    return v.isString() ? v.toString() : def;
}

std::optional<QString> optStr(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

qint64 truncate(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(v));
}

qint64 integer(const QJsonObject &o, QLatin1StringView key, qint64 def)
{
    return optInteger(o, key).value_or(def);
}

std::optional<qint64> optInteger(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return truncate(v.toDouble());
}

double number(const QJsonObject &o, QLatin1StringView key, double def)
{
    return optNumber(o, key).value_or(def);
}

std::optional<double> optNumber(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

bool boolean(const QJsonObject &o, QLatin1StringView key, bool def)
{
    return optBoolean(o, key).value_or(def);
}

std::optional<bool> optBoolean(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

QJsonObject object(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    return v.isObject() ? v.toObject() : QJsonObject{};
}

QJsonArray array(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    return v.isArray() ? v.toArray() : QJsonArray{};
}

QStringList strings(const QJsonObject &o, QLatin1StringView key)
{
    QStringList out;
    for (const auto &item : array(o, key))
        if (item.isString())
            out << item.toString();
    return out;
}

QList<QJsonObject> objects(const QJsonObject &o, QLatin1StringView key)
{
    QList<QJsonObject> out;
    for (const auto &item : array(o, key))
        if (item.isObject())
            out << item.toObject();
    return out;
}

std::optional<QStringList> allStrings(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const auto &item : v.toArray()) {
        if (!item.isString())
            return std::nullopt;
        out << item.toString();
    }
    return out;
}

std::optional<QList<QJsonObject>> allObjects(const QJsonObject &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!v.isArray())
        return std::nullopt;
    QList<QJsonObject> out;
    for (const auto &item : v.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        out << item.toObject();
    }
    return out;
}

QJsonObject parseObject(const QByteArray &bytes)
{
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace Json
