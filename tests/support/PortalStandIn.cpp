#include "PortalStandIn.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <optional>

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString iface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");
} // namespace

// The file chooser beside the settings, on the same object (an adaptor is a second interface of
// it). Who called is known to the object the adaptor belongs to.
class PortalFileChooser : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit PortalFileChooser(PortalStandIn *parent, QDBusConnection bus)
        : QDBusAbstractAdaptor(parent), m_bus(std::move(bus))
    {
    }

    QList<PortalStandIn::FileCall> calls;
    QList<bool> answered;
    std::optional<std::pair<uint, QStringList>> next;
    bool ownPaths = false;

    bool respond(qsizetype at, uint response, const QStringList &uris)
    {
        if (at < 0 || at >= calls.size() || answered.at(at))
            return false;
        answered[at] = true;
        return respondOn(calls.at(at).requestPath, response, uris);
    }
    bool respondOn(const QString &requestPath, uint response, const QStringList &uris)
    {
        auto signal = QDBusMessage::createSignal(requestPath, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Response"));
        QVariantMap results;
        if (!uris.isEmpty())
            results.insert(QStringLiteral("uris"), uris);
        signal << response << results;
        return m_bus.send(signal);
    }

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return take(QStringLiteral("OpenFile"), parentWindow, title, options);
    }
    QDBusObjectPath SaveFile(const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        return take(QStringLiteral("SaveFile"), parentWindow, title, options);
    }

private:
    QDBusObjectPath take(const QString &method, const QString &parentWindow, const QString &title, const QVariantMap &options)
    {
        auto sender = static_cast<PortalStandIn *>(parent())->caller().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString requestPath = path + QStringLiteral("/request/") + sender + QLatin1Char('/')
                                    + (ownPaths ? QStringLiteral("portal%1").arg(calls.size() + 1)
                                                : options.value(QStringLiteral("handle_token")).toString());
        calls.append({method, parentWindow, title, options, requestPath});
        answered.append(false);
        if (next) {
            const auto [response, uris] = *next;
            next.reset();
            const qsizetype at = calls.size() - 1;
            // After the reply with the handle, as the real portal answers.
            QMetaObject::invokeMethod(this, [this, at, response, uris] { respond(at, response, uris); }, Qt::QueuedConnection);
        }
        return QDBusObjectPath(requestPath);
    }

    QDBusConnection m_bus;
};

PortalStandIn::PortalStandIn(const QString &connectionName)
    : m_connectionName(connectionName)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    qDBusRegisterMetaType<Namespaces>();
    m_chooser = new PortalFileChooser(this, m_bus);
}

QString PortalStandIn::caller() const
{
    return calledFromDBus() ? message().service() : QString();
}

QList<PortalStandIn::FileCall> PortalStandIn::fileCalls() const
{
    return m_chooser->calls;
}

void PortalStandIn::answerNext(uint response, const QStringList &uris)
{
    m_chooser->next = std::make_pair(response, uris);
}

bool PortalStandIn::respondOn(const QString &requestPath, uint response, const QStringList &uris)
{
    return m_chooser->respondOn(requestPath, response, uris);
}

void PortalStandIn::forgetFileCalls()
{
    m_chooser->calls.clear();
    m_chooser->answered.clear();
    m_chooser->next.reset();
    m_chooser->ownPaths = false;
}

void PortalStandIn::setOwnRequestPaths(bool own)
{
    m_chooser->ownPaths = own;
}

bool PortalStandIn::respond(uint response, const QStringList &uris)
{
    for (qsizetype at = m_chooser->calls.size() - 1; at >= 0; --at)
        if (!m_chooser->answered.at(at))
            return m_chooser->respond(at, response, uris);
    return false;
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
    if (!m_bus.registerObject(path, this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                  | QDBusConnection::ExportAdaptors))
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

#include "PortalStandIn.moc"
