#include "PortalStandIn.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString iface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
} // namespace

PortalStandIn::PortalStandIn(const QString &connectionName)
    : m_connectionName(connectionName)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    qDBusRegisterMetaType<Namespaces>();
}

PortalStandIn::~PortalStandIn()
{
    stop();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool PortalStandIn::start()
{
    if (!m_bus.isConnected())
        return false;
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
        return false;
    return m_bus.registerService(service);
}

void PortalStandIn::stop()
{
    if (!m_bus.isConnected())
        return;
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
}

bool PortalStandIn::announce(uint scheme)
{
    m_scheme = scheme;
    return announce(appearance, colorScheme, QVariant(scheme));
}

bool PortalStandIn::announce(const QString &ns, const QString &key, const QVariant &value)
{
    auto signal = QDBusMessage::createSignal(path, iface, QStringLiteral("SettingChanged"));
    signal << ns << key << QVariant::fromValue(QDBusVariant(value));
    // The signature the bus carries, from the arguments' D-Bus types.
    m_lastSignature.clear();
    for (const auto &argument : signal.arguments())
        m_lastSignature += QString::fromLatin1(QDBusMetaType::typeToSignature(argument.metaType()));
    return m_bus.send(signal);
}

bool PortalStandIn::flush()
{
    const auto id = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    return m_bus.call(id).type() == QDBusMessage::ReplyMessage;
}

QVariant PortalStandIn::value(const QString &method, const QString &ns, const QString &key)
{
    ++m_reads;
    if (m_readAllOnly || (method == QLatin1String("ReadOne") && m_version < 2)) {
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method \"%1\"").arg(method));
        return {};
    }
    if (ns == appearance && key == colorScheme)
        return QVariant(m_scheme);
    sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
    return {};
}

QDBusVariant PortalStandIn::ReadOne(const QString &ns, const QString &key)
{
    const auto v = value(QStringLiteral("ReadOne"), ns, key);
    return v.isValid() ? QDBusVariant(v) : QDBusVariant();
}

QDBusVariant PortalStandIn::Read(const QString &ns, const QString &key)
{
    const auto v = value(QStringLiteral("Read"), ns, key);
    return v.isValid() ? QDBusVariant(QVariant::fromValue(QDBusVariant(v))) : QDBusVariant();
}

PortalStandIn::Namespaces PortalStandIn::ReadAll(const QStringList &namespaces)
{
    ++m_reads;
    Namespaces all;
    if (namespaces.isEmpty() || namespaces.contains(appearance) || namespaces.contains(QString()))
        all.insert(appearance, QVariantMap{{colorScheme, QVariant(m_scheme)}});
    return all;
}
