/*
 * compose() starts a coroutine that awaits hand(), which awaits one route at a time and moves to
 * the next only when the last gave false. The program and link routes both end in
 * Launch::helper(), where an executable that was not found arrives as an empty path and so counts
 * as a failed route. hand() keeps the message by value in its own frame, which is why the routes
 * can take it by reference across their suspensions.
 */
#include "Mail.h"

#include "Launch.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {
const auto portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const auto portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const auto portalInterface = QStringLiteral("org.freedesktop.portal.Email");

// A portal that is not running still counts when the bus lists it as activatable, since a call to
// it would start it. That second question blocks the calling thread for up to 2 seconds.
bool portalPresent()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(portalService))
        return true;
    const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")), QDBus::Block, 2000);
    return names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty()
           && names.arguments().constFirst().toStringList().contains(portalService);
}

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QCoro::Task<bool> throughPortal(const Mail::Message &message)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    // The descriptor list travels inside a QVariant, and QtDBus can only marshal it there once its
    // type is registered. Registering again on later calls does no harm.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();

    QVariantMap options;
    if (!message.subject.isEmpty())
        options.insert(QStringLiteral("subject"), message.subject);
    if (!message.body.isEmpty())
        options.insert(QStringLiteral("body"), message.body);
    if (message.attachment.isLocalFile()) {
        // The portal takes open files, so a sandboxed mail app can read them too.
        const int fd = ::open(QFile::encodeName(message.attachment.toLocalFile()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // QDBusUnixFileDescriptor holds its own duplicate of fd, so the original can be closed
            // at once while the duplicate stays open for the message.
            QList<QDBusUnixFileDescriptor> fds{QDBusUnixFileDescriptor(fd)};
            ::close(fd);
            options.insert(QStringLiteral("attachment_fds"), QVariant::fromValue(fds));
        }
    }
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("ComposeEmail"));
    call << QString() << options;
    QDBusPendingCall pending = bus.asyncCall(call, 25000);
    co_await pending;
    // True means the portal answered without an error, not that anything was sent. An error reply
    // or no answer within 25 seconds gives false, and hand() goes on to xdg-email.
    co_return !pending.isError();
}

QCoro::Task<bool> throughProgram(const Mail::Message &message)
{
    co_return co_await Launch::helper(program(), Mail::programArguments(message));
}

// The mailto: address through the desktop's opener, whose exit code says whether anything
// handles mail; Qt's own opener reports success as soon as the opener starts.
QCoro::Task<bool> throughLink(const Mail::Message &message)
{
    // Built before the await: GCC 12 mis-compiles a braced list in a coroutine's call.
    QStringList arguments;
    // toEncoded() yields only ASCII, so the Latin-1 conversion loses nothing and the percent
    // escapes reach the opener intact.
    arguments << QString::fromLatin1(Mail::link(message).toEncoded());
    const auto opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    co_return co_await Launch::helper(opener, arguments);
}
} // namespace

bool Mail::available()
{
    // The portal is asked first, so xdg-email is looked up only without it. The mailto: route is
    // not counted here, though hand() still tries it.
    return portalPresent() || !program().isEmpty();
}

QStringList Mail::programArguments(const Message &message)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    if (message.attachment.isLocalFile() && QFileInfo(message.attachment.toLocalFile()).isReadable())
        args << QStringLiteral("--attach") << message.attachment.toLocalFile();
    return args;
}

QUrl Mail::link(const Message &message)
{
    QByteArray query;
    // Adds one key=value pair and skips empty values, so '&' appears only between two pairs.
    // Subject "A & B" with body "x y" gives subject=A%20%26%20B&body=x%20y; an unescaped '&' in
    // the subject would end it early.
    auto add = [&](const char *key, const QString &value) {
        if (value.isEmpty())
            return;
        if (!query.isEmpty())
            query += '&';
        query += key;
        query += '=';
        query += QUrl::toPercentEncoding(value);
    };
    add("subject", message.subject);
    add("body", message.body);
    // The query is already encoded, so it is parsed as encoded rather than set as plain text. With
    // neither subject nor body the result is a bare "mailto:", without the '?'.
    return QUrl::fromEncoded("mailto:" + (query.isEmpty() ? QByteArray() : "?" + query), QUrl::StrictMode);
}

QCoro::Task<Mail::Way> Mail::hand(Message message)
{
    // Each step is awaited on its own line: GCC 12 mis-compiles co_await inside a condition.
    const bool portal = co_await throughPortal(message);
    if (portal)
        co_return Way::Portal;
    const bool program = co_await throughProgram(message);
    if (program)
        co_return Way::Program;
    const bool link = co_await throughLink(message);
    if (link)
        co_return Way::Link;
    co_return Way::None;
}

void Mail::compose(const QString &subject, const QString &body, const QUrl &attachment)
{
    // The lambda captures nothing because it is gone once compose() returns, while its coroutine
    // may still be suspended; parameters are kept in the coroutine's frame. The QPointer turns
    // null if the object is destroyed meanwhile, and then no signal is emitted.
    [](QPointer<Mail> self, Message message) -> QCoro::Task<> {
        const auto way = co_await hand(std::move(message));
        if (!self)
            co_return;
        if (way == Way::None)
            Q_EMIT self->failed();
        else
            Q_EMIT self->handed();
    }(this, Message{subject, body, attachment});
}

Mail *Mail::create(QQmlEngine *, QJSEngine *)
{
    static Mail instance;
    // The instance is a function static, so the QML engine must not take ownership and delete it.
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
