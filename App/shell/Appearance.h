#pragma once
// Light or dark: follows the desktop's colour-scheme preference live. The freedesktop settings
// portal ("org.freedesktop.appearance" "color-scheme") decides when it states a preference;
// otherwise the application palette's lightness does. Qt 6.4 has no colour-scheme API of its own.
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QQmlEngine>

class QDBusPendingCallWatcher;
class QPalette;

class Appearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True while screens draw in their dark colours.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // "light" or "dark" to hold one scheme whatever the desktop says (the style gallery and
    // screenshots use it); empty to follow the desktop. TAMSOR_COLOR_SCHEME sets it at start.
    Q_PROPERTY(QString forced READ forced WRITE setForced NOTIFY forcedChanged)

public:
    enum class Scheme { Unspecified, Light, Dark };

    // Listens on the given bus; the shared instance uses the session bus.
    explicit Appearance(const QDBusConnection &bus, QObject *parent = nullptr);
    ~Appearance() override;

    [[nodiscard]] static Appearance &shared();
    static Appearance *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool dark() const { return m_dark; }
    // The scheme in force: forced, else the portal's preference, else the palette's.
    [[nodiscard]] Scheme scheme() const { return m_dark ? Scheme::Dark : Scheme::Light; }
    [[nodiscard]] QString forced() const { return m_forced; }
    void setForced(const QString &forced);

    // The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything else
    // (0 "no preference", a missing or mistyped value) states nothing. Nested variants, as
    // older portals answer Read with, are unwrapped.
    [[nodiscard]] static Scheme fromPortal(const QVariant &value);
    // Dark when the window colour is darker than mid grey.
    [[nodiscard]] static Scheme fromPalette(const QPalette &palette);

Q_SIGNALS:
    void darkChanged();
    void forcedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void settingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void askPortal();
    void read(const QString &method);
    void readAnswered(const QString &method, QDBusPendingCallWatcher *call);
    void readAllAnswered(QDBusPendingCallWatcher *call);
    void takePortal(Scheme scheme);
    void decide();

    QDBusConnection m_bus;
    Scheme m_portal = Scheme::Unspecified;
    QString m_forced;
    bool m_dark = false;
};
