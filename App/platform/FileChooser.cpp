#include "FileChooser.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QWindow>

namespace {
const auto portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const auto portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const auto requestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Long enough for the portal to be started on demand; the user's time in the dialog is not
// counted here (the answer comes later, as a signal).
constexpr int callTimeout = 30'000;

void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<PortalFilter::Rule>();
        qDBusRegisterMetaType<QList<PortalFilter::Rule>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    Q_UNUSED(once)
}

// Paths go to the portal as bytes ending in a NUL.
QByteArray pathBytes(const QString &path)
{
    return QFile::encodeName(path) + '\0';
}

PortalFilter portalFilter(const FileChooser::Filter &filter)
{
    PortalFilter out{filter.name, {}};
    for (const auto &pattern : filter.patterns) {
        out.rules.append({0, pattern});
        // The desktop's dialog may match patterns by case: "*.PDF" too.
        const auto upper = pattern.toUpper();
        if (upper != pattern)
            out.rules.append({0, upper});
    }
    return out;
}

FileChooser::Request fromMap(const QVariantMap &map, bool save)
{
    FileChooser::Request request;
    request.save = save;
    request.title = map.value(QStringLiteral("title")).toString();
    request.acceptLabel = map.value(QStringLiteral("acceptLabel")).toString();
    const auto folder = map.value(QStringLiteral("folder")).toUrl();
    request.folder = folder.isLocalFile() ? folder.toLocalFile() : QString();
    request.name = map.value(QStringLiteral("name")).toString();
    request.multiple = map.value(QStringLiteral("multiple")).toBool();
    for (const auto &item : map.value(QStringLiteral("filters")).toList()) {
        const auto entry = item.toMap();
        const auto patterns = entry.value(QStringLiteral("patterns")).toStringList();
        if (!patterns.isEmpty())
            request.filters.append({entry.value(QStringLiteral("name")).toString(), patterns});
    }
    request.parentWindow = FileChooser::windowHandle(map.value(QStringLiteral("window")).value<QWindow *>());
    return request;
}
} // namespace

QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter::Rule &rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter::Rule &rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

FileChooser::FileChooser(QObject *parent)
    : QObject(parent)
{
    registerTypes();
}

FileChooser::~FileChooser()
{
    if (!m_path.isEmpty())
        m_bus.disconnect(QString(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
}

QVariantMap FileChooser::options(const Request &request, const QString &token)
{
    registerTypes();
    QVariantMap options{{QStringLiteral("handle_token"), token}, {QStringLiteral("modal"), true}};
    if (!request.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), request.acceptLabel);
    if (!request.folder.isEmpty())
        options.insert(QStringLiteral("current_folder"), pathBytes(request.folder));
    if (request.save) {
        if (!request.name.isEmpty())
            options.insert(QStringLiteral("current_name"), request.name);
        return options;
    }
    options.insert(QStringLiteral("multiple"), request.multiple);
    if (!request.filters.isEmpty()) {
        QList<PortalFilter> filters;
        for (const auto &filter : request.filters)
            filters.append(portalFilter(filter));
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.constFirst()));
    }
    return options;
}

std::pair<FileChooser::Outcome, QList<QUrl>> FileChooser::read(uint response, const QVariantMap &results)
{
    // 1: the user cancelled; 2 (or anything else): the dialog was closed some other way (its
    // window closed, Escape). Either way the user has seen the desktop's dialog and is done
    // with it: a second dialog of the app's own would ask again what was just answered.
    if (response != 0)
        return {Outcome::Cancelled, {}};
    QList<QUrl> files;
    for (const auto &uri : results.value(QStringLiteral("uris")).toStringList()) {
        // Addresses come encoded ("file:///home/me/My%20notes.txt").
        const auto url = QUrl::fromEncoded(uri.toUtf8(), QUrl::StrictMode);
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url);
    }
    if (files.isEmpty())
        return {Outcome::Cancelled, {}};
    return {Outcome::Chosen, files};
}

QString FileChooser::windowHandle(QWindow *window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

bool FileChooser::ask(const Request &request, const QDBusConnection &bus)
{
    if (m_waiting)
        return false;
    m_waiting = true;
    Q_EMIT waitingChanged();
    m_bus = bus;
    if (!m_bus.isConnected() || m_bus.baseService().isEmpty()) {
        // Told after this call returns, as a portal's answer would be.
        QMetaObject::invokeMethod(this, [this] { finish(Outcome::Unavailable); }, Qt::QueuedConnection);
        return true;
    }

    // The answer comes as a signal on a request object whose path the token fixes; listening
    // there before asking means an early answer cannot be missed.
    const auto token = QStringLiteral("tamsor%1").arg(QRandomGenerator::global()->generate());
    auto sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    listen(portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    // A portal that goes away while its dialog is up will not answer.
    m_watcher = new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        if (m_waiting)
            finish(Outcome::Unavailable);
    });

    auto call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface,
                                               request.save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << request.parentWindow << request.title << options(request, token);
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeout), this);
    const QString asked = m_path;
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, asked] {
        pending->deleteLater();
        if (!m_waiting || m_path != asked)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *pending;
        if (reply.isError()) {
            finish(Outcome::Unavailable);
            return;
        }
        // Older portals chose the request's path themselves.
        const auto handle = reply.value().path();
        if (!handle.isEmpty() && handle != m_path)
            listen(handle);
    });
    return true;
}

void FileChooser::listen(const QString &path)
{
    if (!m_path.isEmpty())
        m_bus.disconnect(QString(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
    m_path = path;
    m_bus.connect(QString(), m_path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
}

void FileChooser::onResponse(uint response, const QVariantMap &results)
{
    if (!m_waiting)
        return;
    const auto [outcome, files] = read(response, results);
    finish(outcome, files);
}

void FileChooser::finish(Outcome outcome, const QList<QUrl> &files)
{
    if (!m_waiting)
        return;
    if (!m_path.isEmpty())
        m_bus.disconnect(QString(), m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
    m_path.clear();
    if (m_watcher)
        m_watcher->deleteLater();
    m_waiting = false;
    Q_EMIT waitingChanged();
    Q_EMIT answered(outcome, files);
    switch (outcome) {
    case Outcome::Chosen:
        Q_EMIT chosen(files);
        break;
    case Outcome::Cancelled:
        Q_EMIT cancelled();
        break;
    case Outcome::Unavailable:
        Q_EMIT unavailable();
        break;
    }
}

bool FileChooser::open(const QVariantMap &request)
{
    return ask(fromMap(request, false));
}

bool FileChooser::save(const QVariantMap &request)
{
    return ask(fromMap(request, true));
}
