#include "Settings.h"

#include "Files.h"
#include "Json.h"
#include "StoreDamage.h"

#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <memory>
#include <utility>

namespace {

// Values that JSON cannot tell apart keep their type through a small tag object.
QJsonValue toJson(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonObject{{QStringLiteral("$int"), QString::number(v.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(v.toStringList());
    case QMetaType::QByteArray:
        return QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(v.toByteArray().toBase64())}};
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const auto map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            o.insert(it.key(), toJson(it.value()));
        return QJsonObject{{QStringLiteral("$map"), o}};
    }
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const auto &item : v.toList())
            a.append(toJson(item));
        return QJsonObject{{QStringLiteral("$list"), a}};
    }
    default:
        return QJsonValue::fromVariant(v);
    }
}

QVariant fromJson(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble();
    if (v.isString())
        return v.toString();
    if (v.isArray()) {
        QStringList list;
        for (const auto &item : v.toArray())
            list << item.toString();
        return list;
    }
    if (v.isObject()) {
        const auto o = v.toObject();
        if (o.contains(QStringLiteral("$int")))
            return o.value(QStringLiteral("$int")).toString().toLongLong();
        if (o.contains(QStringLiteral("$data")))
            return QByteArray::fromBase64(o.value(QStringLiteral("$data")).toString().toLatin1());
        if (o.contains(QStringLiteral("$map"))) {
            QVariantMap map;
            const auto inner = o.value(QStringLiteral("$map")).toObject();
            for (auto it = inner.begin(); it != inner.end(); ++it)
                map.insert(it.key(), fromJson(it.value()));
            return map;
        }
        if (o.contains(QStringLiteral("$list"))) {
            QVariantList list;
            for (const auto &item : o.value(QStringLiteral("$list")).toArray())
                list << fromJson(item);
            return list;
        }
    }
    return {};
}

// The settings are small values, caches among them: a file past this is not the app's own, and
// keeps what its first part holds.
constexpr qint64 kFileMost = 64 * 1024 * 1024;

// Set when the file read was damaged: what was kept is written back once, so the next launch
// reads a whole file instead of recovering (and setting aside) the same damage again.
bool &recovered()
{
    static bool flag = false;
    return flag;
}

// The files read damaged of which no copy could be kept: they are not written over (every write
// tries the copy again first).
QSet<QString> &held()
{
    static QSet<QString> files;
    return files;
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const auto *file = qobject_cast<QFileDevice *>(&device);
    const QString name = file ? file->fileName() : QString();
    held().remove(name);
    const auto bytes = device.read(kFileMost);
    const bool cut = !device.atEnd();
    if (!cut && bytes.trimmed().isEmpty())
        return true;
    // A damaged file keeps every setting that still reads; the file itself is written over only
    // once a copy of it is kept aside.
    const auto members = Json::members(bytes);
    const auto &o = members.object;
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    if (!members.whole || cut) {
        const auto aside = name.isEmpty() ? Files::Aside::Failed : Files::setAside(name);
        if (aside == Files::Aside::Failed)
            held().insert(name);
        StoreDamage::shared().found(aside);
        // Whether the user turned off silent sign-in through the menu-bar app may be what was
        // lost: off it stays, until the user picks that app again.
        if (!map.contains(QString::fromLatin1(Settings::barOptOut)))
            map.insert(QString::fromLatin1(Settings::barOptOut), true);
        // So may the sync's queue of unsent changes: then everything kept is queued again.
        if (!map.contains(QString::fromLatin1(Settings::syncQueue)))
            map.insert(QString::fromLatin1(Settings::syncQueuedAll), false);
        recovered() = true;
    }
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    if (const auto *file = qobject_cast<QFileDevice *>(&device); file && held().contains(file->fileName())) {
        if (Files::setAside(file->fileName()) == Files::Aside::Failed)
            return false; // the file stays as it was
        held().remove(file->fileName());
    }
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), toJson(it.value()));
    return device.write(QJsonDocument(o).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const auto format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

std::unique_ptr<QSettings> &holder()
{
    static std::unique_ptr<QSettings> s;
    return s;
}

} // namespace

namespace Settings {

QSettings &store()
{
    auto &s = holder();
    if (!s) {
        s = std::make_unique<QSettings>(jsonFormat(), QSettings::UserScope, QString::fromLatin1(organization),
                                        QString::fromLatin1(application));
        if (std::exchange(recovered(), false)) {
            // Writing any value writes the whole map: the file then holds what was kept.
            const auto key = QString::fromLatin1(barOptOut);
            s->setValue(key, s->value(key));
            s->sync();
        }
    }
    return *s;
}

bool contains(const QString &key)
{
    return store().contains(key);
}

QVariant value(const QString &key)
{
    return store().value(key);
}

std::optional<QString> string(const QString &key)
{
    const auto v = value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<bool> boolean(const QString &key)
{
    const auto v = value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> integer(const QString &key)
{
    const auto v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return qint64(v.toDouble());
    default:
        return std::nullopt;
    }
}

std::optional<double> number(const QString &key)
{
    const auto v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> strings(const QString &key)
{
    const auto v = value(key);
    if (v.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return v.toStringList();
}

void set(const QString &key, const QVariant &value)
{
    store().setValue(key, value);
}

void remove(const QString &key)
{
    store().remove(key);
}

void sync()
{
    store().sync();
}

void reopenForTesting()
{
    auto &s = holder();
    if (s)
        s->sync();
    s.reset();
}

} // namespace Settings
