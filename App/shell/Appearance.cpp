#include "Appearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

QVariant unwrap(QVariant value)
{
    // Portals before 1.15 answer Read with the value wrapped twice; a few levels is plenty.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto arg = value.value<QDBusArgument>();
            if (arg.currentType() != QDBusArgument::VariantType)
                return {};
            value = arg.asVariant();
        } else
            break;
    }
    return value;
}
} // namespace

Appearance::Appearance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    const auto env = qEnvironmentVariable("TAMSOR_COLOR_SCHEME").trimmed().toLower();
    if (env == QLatin1String("light") || env == QLatin1String("dark"))
        m_forced = env;
    if (qApp)
        qApp->installEventFilter(this);
    if (m_bus.isConnected()) {
        // QtDBus finds the slot's parameter types by name: QDBusVariant must be registered
        // under its name first, or the connection silently fails (the first read still works,
        // so the window opens in the right scheme and then never follows a change).
        qRegisterMetaType<QDBusVariant>("QDBusVariant");
        if (!m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                           SLOT(settingChanged(QString, QString, QDBusVariant))))
            qWarning("The desktop's light or dark preference can't be followed: %s", qPrintable(m_bus.lastError().message()));
        askPortal();
    }
    decide();
}

Appearance::~Appearance()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

Appearance &Appearance::shared()
{
    static auto *instance = new Appearance(QDBusConnection::sessionBus());
    return *instance;
}

Appearance *Appearance::create(QQmlEngine *, QJSEngine *)
{
    auto *instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void Appearance::setForced(const QString &forced)
{
    const auto value = (forced == QLatin1String("light") || forced == QLatin1String("dark")) ? forced : QString();
    if (value == m_forced)
        return;
    m_forced = value;
    Q_EMIT forcedChanged();
    decide();
}

Appearance::Scheme Appearance::fromPortal(const QVariant &value)
{
    const auto plain = unwrap(value);
    bool ok = false;
    const auto number = plain.toUInt(&ok);
    if (!ok || plain.metaType() == QMetaType::fromType<QString>())
        return Scheme::Unspecified;
    if (number == 1)
        return Scheme::Dark;
    if (number == 2)
        return Scheme::Light;
    return Scheme::Unspecified;
}

Appearance::Scheme Appearance::fromPalette(const QPalette &palette)
{
    const auto window = palette.color(QPalette::Window);
    const auto text = palette.color(QPalette::WindowText);
    return window.lightness() < text.lightness() ? Scheme::Dark : Scheme::Light;
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        decide();
    return QObject::eventFilter(watched, event);
}

void Appearance::askPortal()
{
    // Asynchronous, so a desktop without a portal never holds up the first frame. ReadOne
    // (portal interface version 2) answers the value once wrapped; older portals only have Read,
    // whose answer wraps it twice, and a few only ReadAll.
    read(QStringLiteral("ReadOne"));
}

void Appearance::read(const QString &method)
{
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << appearanceNamespace << schemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher *answer) {
        readAnswered(method, answer);
    });
}

void Appearance::readAnswered(const QString &method, QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (reply.type() == QDBusMessage::ReplyMessage) {
        takePortal(reply.arguments().isEmpty() ? Scheme::Unspecified : fromPortal(reply.arguments().constFirst()));
        return;
    }
    const auto error = QDBusError(reply).type();
    if (error == QDBusError::ServiceUnknown || error == QDBusError::NoReply)
        return;
    // A portal without the method asked for: the older one, then ReadAll.
    if (method == QLatin1String("ReadOne") && error == QDBusError::UnknownMethod) {
        read(QStringLiteral("Read"));
        return;
    }
    if (error != QDBusError::UnknownMethod)
        return; // e.g. the portal has no such setting: nothing stated
    auto all = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("ReadAll"));
    all << QStringList{appearanceNamespace};
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(all, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &Appearance::readAllAnswered);
}

void Appearance::readAllAnswered(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    // a{sa{sv}}: namespace -> (key -> value)
    const auto outer = reply.arguments().constFirst().value<QDBusArgument>();
    if (outer.currentType() != QDBusArgument::MapType)
        return;
    Scheme found = Scheme::Unspecified;
    outer.beginMap();
    while (!outer.atEnd()) {
        QString ns;
        outer.beginMapEntry();
        outer >> ns;
        outer.beginMap();
        while (!outer.atEnd()) {
            QString key;
            QDBusVariant value;
            outer.beginMapEntry();
            outer >> key >> value;
            outer.endMapEntry();
            if (ns == appearanceNamespace && key == schemeKey)
                found = fromPortal(value.variant());
        }
        outer.endMap();
        outer.endMapEntry();
    }
    outer.endMap();
    takePortal(found);
}

void Appearance::settingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    if (ns == appearanceNamespace && key == schemeKey)
        takePortal(fromPortal(value.variant()));
}

void Appearance::takePortal(Scheme scheme)
{
    m_portal = scheme;
    decide();
}

void Appearance::decide()
{
    bool dark = false;
    if (!m_forced.isEmpty())
        dark = m_forced == QLatin1String("dark");
    else if (m_portal != Scheme::Unspecified)
        dark = m_portal == Scheme::Dark;
    else if (qApp)
        dark = fromPalette(QGuiApplication::palette()) == Scheme::Dark;
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}
