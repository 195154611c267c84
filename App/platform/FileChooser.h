#pragma once
// Asks the desktop which files to open or where to save, through the file-chooser portal
// (org.freedesktop.portal.FileChooser): the user gets the desktop's own dialog, with its own
// question before a file is replaced, and a sandboxed copy can still reach the files chosen.
// When no portal answers, the chooser says so (`unavailable`) and the screen shows the app's
// own dialog instead. One question at a time per chooser; main thread only.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

class QWindow;
class QDBusArgument;
class QDBusServiceWatcher;

// A filter as the portal takes it, a(sa(us)): a name and its rules, each a kind (0: a glob
// pattern, 1: a MIME type) and the pattern.
struct PortalFilter
{
    struct Rule
    {
        uint kind = 0;
        QString pattern;
    };
    QString name;
    QList<Rule> rules;
};
Q_DECLARE_METATYPE(PortalFilter::Rule)
Q_DECLARE_METATYPE(PortalFilter)
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter::Rule &rule);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter::Rule &rule);
QDBusArgument &operator<<(QDBusArgument &argument, const PortalFilter &filter);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalFilter &filter);

class FileChooser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A question is with the desktop's dialog and has not been answered yet.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    // A filter of the dialog: a name in words ("PDF documents") and its patterns ("*.pdf").
    struct Filter
    {
        QString name;
        QStringList patterns;
    };
    struct Request
    {
        bool save = false;
        QString title;
        QString acceptLabel;
        // The folder the dialog opens in (a local path); empty for the desktop's choice.
        QString folder;
        // Saving: the name proposed in the name field.
        QString name;
        // Opening: several files may be chosen at once.
        bool multiple = false;
        // Opening: the filters in order, the first one in force.
        QList<Filter> filters;
        // The window the dialog belongs to, as the portal names windows ("x11:1a00003"); empty
        // when it cannot be named.
        QString parentWindow;
    };
    enum class Outcome { Chosen, Cancelled, Unavailable };
    Q_ENUM(Outcome)

    explicit FileChooser(QObject *parent = nullptr);
    ~FileChooser() override;

    // Asks over bus (the session bus unless a test gives its own); the answer comes as
    // answered(). Refused (false) while an earlier question waits.
    bool ask(const Request &request, const QDBusConnection &bus = QDBusConnection::sessionBus());
    [[nodiscard]] bool waiting() const { return m_waiting; }
    // The request object whose answer is awaited (the portal's own path once it replied).
    [[nodiscard]] QString requestPath() const { return m_path; }

    // The options of the portal's call, as it reads them (a{sv}).
    [[nodiscard]] static QVariantMap options(const Request &request, const QString &token);
    // The answer in a Response signal: 0 with local "uris" is a choice (other addresses are
    // dropped); 0 without any, 1 (cancelled) and 2 (closed some other way) are a cancel.
    // Unavailable comes only from a portal that doesn't answer the call at all.
    [[nodiscard]] static std::pair<Outcome, QList<QUrl>> read(uint response, const QVariantMap &results);
    // How the portal names a window: "x11:<hex id>" on X11, empty elsewhere.
    [[nodiscard]] static QString windowHandle(QWindow *window);

    // QML: {title, acceptLabel, folder (url), name, multiple, filters: [{name, patterns}],
    // window}; the answer comes as chosen(), cancelled() or unavailable().
    Q_INVOKABLE bool open(const QVariantMap &request);
    Q_INVOKABLE bool save(const QVariantMap &request);

Q_SIGNALS:
    void answered(FileChooser::Outcome outcome, const QList<QUrl> &files);
    void chosen(const QList<QUrl> &files);
    void cancelled();
    void unavailable();
    void waitingChanged();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    void listen(const QString &path);
    void finish(Outcome outcome, const QList<QUrl> &files = {});

    QDBusConnection m_bus = QDBusConnection(QString());
    QString m_path;
    QPointer<QDBusServiceWatcher> m_watcher;
    bool m_waiting = false;
};
