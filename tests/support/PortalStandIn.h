#pragma once
// A stand-in for the desktop's settings portal on a session bus, shaped as the real one is:
// it owns the well-known name "org.freedesktop.portal.Desktop" on a connection of its own and
// serves "org.freedesktop.portal.Settings" at "/org/freedesktop/portal/desktop":
//   ReadOne(s, s) -> v        the value once wrapped (interface version 2 only)
//   Read(s, s) -> v           the value wrapped twice, as the real portal still answers it
//   ReadAll(as) -> a{sa{sv}}
//   signal SettingChanged(s namespace, s key, v value)
// "org.freedesktop.appearance" "color-scheme" is a uint32: 0 no preference, 1 dark, 2 light.
// An unknown setting is refused with "org.freedesktop.portal.Error.NotFound".
//
// At the same path it serves the desktop's file chooser, "org.freedesktop.portal.FileChooser":
//   OpenFile(s parent_window, s title, a{sv} options) -> o handle
//   SaveFile(s parent_window, s title, a{sv} options) -> o handle
// Each call is recorded; its answer is the Response signal (u response, a{sv} results holding
// "uris") on the request object the real portal names: the caller's unique name without ":" and
// with "_" for ".", then the caller's "handle_token". The answer goes out at once when one was
// given with answerNext(), else when the test calls respond() (the user in the dialog).
// Responses: 0 chosen, 1 cancelled, 2 the dialog closed some other way (its window, Escape).
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

class PortalFileChooser;

class PortalStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version)

public:
    using Namespaces = QMap<QString, QVariantMap>;

    // Connects to the session bus under its own connection name; nothing is served yet.
    explicit PortalStandIn(const QString &connectionName = QStringLiteral("portal-stand-in"));
    ~PortalStandIn() override;

    // Serves the interface and takes the well-known name; false when either fails.
    bool start();
    // Gives the name up and stops serving (the desktop's portal went away).
    void stop();

    // The interface version: 2 has ReadOne, 1 has only Read and ReadAll.
    [[nodiscard]] uint version() const { return m_version; }
    void setVersion(uint v) { m_version = v; }
    // A portal that answers ReadAll alone (Read and ReadOne unknown), as a few do.
    void setReadAllOnly(bool only) { m_readAllOnly = only; }
    // The colour scheme answered, without announcing it.
    void setScheme(uint scheme) { m_scheme = scheme; }
    // The desktop's preference changes: stores it and sends SettingChanged as the portal does.
    // False when the signal could not be sent.
    bool announce(uint scheme);
    // Sends SettingChanged for any setting, the value wrapped in a variant.
    bool announce(const QString &ns, const QString &key, const QVariant &value);
    // Returns once the bus has taken everything sent before (a call to the bus itself).
    bool flush();
    // The signature of the last signal sent ("ssv").
    [[nodiscard]] QString lastSignature() const { return m_lastSignature; }
    // How many reads of any kind were answered or refused.
    [[nodiscard]] int reads() const { return m_reads; }

    // One call of the file chooser, as it came.
    struct FileCall
    {
        QString method; // "OpenFile" or "SaveFile"
        QString parentWindow;
        QString title;
        QVariantMap options;
        QString requestPath; // where its Response goes
    };
    [[nodiscard]] QList<FileCall> fileCalls() const;
    // The next call is answered at once with this response and these addresses.
    void answerNext(uint response, const QStringList &uris = {});
    // Answers the newest call that has no answer yet; false when there is none or the signal
    // could not be sent.
    bool respond(uint response, const QStringList &uris = {});
    // Sends a Response on any request object, answered before or not (another caller's, one
    // answered already); false when the signal could not be sent.
    bool respondOn(const QString &requestPath, uint response, const QStringList &uris = {});
    // Forgets the calls, the answer given for the next one and the naming below.
    void forgetFileCalls();
    // Older portals named the request object themselves ("…/request/<caller>/portal<n>"),
    // whatever the caller's token.
    void setOwnRequestPaths(bool own);

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &ns, const QString &key);
    QDBusVariant Read(const QString &ns, const QString &key);
    Namespaces ReadAll(const QStringList &namespaces);

private:
    friend class PortalFileChooser;
    // The unique bus name of the caller of the call being answered.
    [[nodiscard]] QString caller() const;
    // The value of a setting, or an error reply sent and an invalid value.
    QVariant value(const QString &method, const QString &ns, const QString &key);

    QString m_connectionName;
    QDBusConnection m_bus;
    uint m_version = 2;
    bool m_readAllOnly = false;
    uint m_scheme = 0;
    int m_reads = 0;
    QString m_lastSignature;
    PortalFileChooser *m_chooser = nullptr;
};
