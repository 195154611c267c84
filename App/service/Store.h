#pragma once
// The app-wide state every screen reads: whether the user is signed in, who they are, their
// points, the interface language and which models they may use. One instance lives as long
// as the app; it refreshes itself from the service's "me" action and performs the sign-out.
// Main thread only. Fields notify only when they change.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <optional>

// The wallet line the service reports.
struct Points
{
    Q_GADGET
    QML_VALUE_TYPE(points)
    // The plan kind ("starter" when the service gives none).
    Q_PROPERTY(QString kind MEMBER kind)
    // Points left to show.
    Q_PROPERTY(int left MEMBER left)
    // The total that left is counted out of; undefined when not given.
    Q_PROPERTY(QVariant of READ qmlOf)
    // The wallet's keep-going flag.
    Q_PROPERTY(bool keepGoing MEMBER keepGoing)
    // The wallet is paused.
    Q_PROPERTY(bool paused MEMBER paused)

public:
    QString kind = QStringLiteral("starter");
    int left = 0;
    std::optional<int> of;
    bool keepGoing = false;
    bool paused = false;

    // Each key with a type test: "shown" wins over "left"; numbers are cut toward zero.
    [[nodiscard]] static Points from(const QJsonObject &object);

    friend bool operator==(const Points &, const Points &) = default;

private:
    [[nodiscard]] QVariant qmlOf() const { return of ? QVariant(*of) : QVariant(); }
};
Q_DECLARE_METATYPE(Points)

class Store : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // A session token is held and the service has not refused it.
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY signedInChanged)
    // The account's e-mail address; undefined until the service tells.
    Q_PROPERTY(QVariant email READ qmlEmail NOTIFY emailChanged)
    // The account holder's name; undefined until the service tells.
    Q_PROPERTY(QVariant name READ qmlName NOTIFY nameChanged)
    // The points wallet (a points value); undefined until the service reports one.
    Q_PROPERTY(QVariant points READ qmlPoints NOTIFY pointsChanged)
    // The interface language, "en" or "ar"; assigning it also stores the "lang" setting.
    Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY langChanged)
    // Model id → available; false means the model is paused for this user.
    Q_PROPERTY(QVariantMap models READ qmlModels NOTIFY modelsChanged)

public:
    // The initial state: signed in when a token is held, the language in force, nothing else
    // known yet. Nothing is fetched here. No default argument: QML (6.4) builds a singleton with
    // a default constructor when there is one, which would give QML a second store of its own
    // instead of shared() through create().
    explicit Store(QObject *parent);

    // The app's one instance.
    static Store &shared();
    static Store *create(QQmlEngine *, QJSEngine *);

    // Reloads account, wallet and models from the service when signed in. Never throws; a
    // refusal of the session signs out here, other failures change nothing.
    QCoro::Task<> refresh();
    // Signs out here and at the service. Never throws; the local steps run even offline.
    QCoro::Task<> signOut();
    // The same for screens, which do not wait for them.
    Q_INVOKABLE void startRefresh();
    Q_INVOKABLE void startSignOut();

    [[nodiscard]] bool signedIn() const { return m_signedIn; }
    [[nodiscard]] std::optional<QString> email() const { return m_email; }
    [[nodiscard]] std::optional<QString> name() const { return m_name; }
    [[nodiscard]] std::optional<Points> points() const { return m_points; }
    [[nodiscard]] QString lang() const { return m_lang; }
    [[nodiscard]] QMap<QString, bool> models() const { return m_models; }

    void setSignedIn(bool v);
    void setEmail(std::optional<QString> v);
    void setName(std::optional<QString> v);
    void setPoints(std::optional<Points> v);
    // Stores "lang" on every assignment, even of the current value.
    void setLang(const QString &v);
    void setModels(const QMap<QString, bool> &v);

Q_SIGNALS:
    void signedInChanged();
    void emailChanged();
    void nameChanged();
    void pointsChanged();
    void langChanged();
    void modelsChanged();

private:
    [[nodiscard]] QVariant qmlEmail() const;
    [[nodiscard]] QVariant qmlName() const;
    [[nodiscard]] QVariant qmlPoints() const;
    [[nodiscard]] QVariantMap qmlModels() const;

    bool m_signedIn = false;
    std::optional<QString> m_email;
    std::optional<QString> m_name;
    std::optional<Points> m_points;
    QString m_lang;
    QMap<QString, bool> m_models;
    // Counts changes of signedIn, so an answer to a request made for an earlier session is
    // not applied to this one.
    quint64 m_session = 0;
};
