#include "Spend.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

// One press of a control. It keeps its control busy for as long as anything holds it: the
// press itself while its action runs, then each request sent meanwhile until it is answered.
namespace {
int &waiting()
{
    static int n = 0;
    return n;
}
} // namespace

struct Spend::Press
{
    explicit Press(Spend *owner)
        : owner(owner)
    {
        ++waiting();
    }
    ~Press()
    {
        --waiting();
        if (owner)
            owner->setBusy(false);
    }
    Press(const Press &) = delete;
    Press &operator=(const Press &) = delete;

    QPointer<Spend> owner;
};

namespace {

Q_LOGGING_CATEGORY(lcSpend, "tamsor.spend")

// The press under way on the main thread, and whether any press (even one already over) is:
// work carrying an intent that has been answered meanwhile still sends as part of it.
struct UnderWay
{
    Spend::Intent press;
    bool carried = false;
};

UnderWay &underWay()
{
    static UnderWay u;
    return u;
}

// Holds a press for one request; a child of the reply, so it goes with it at the latest.
class Keeper : public QObject
{
public:
    explicit Keeper(std::shared_ptr<Spend::Press> press, QObject *parent)
        : QObject(parent)
        , held(std::move(press))
    {
    }
    std::shared_ptr<Spend::Press> held;
};

} // namespace

Spend::Spend(QObject *parent)
    : QObject(parent)
{
}

Spend::~Spend() = default;

bool Spend::run(const std::function<void()> &action)
{
    if (m_busy)
        return false;
    auto press = std::make_shared<Press>(this);
    setBusy(true);
    {
        const Within within(press);
        action();
    }
    // Over now unless a request sent by the action holds it.
    press.reset();
    return true;
}

bool Spend::run(const QJSValue &action)
{
    if (!action.isCallable())
        return false;
    return run([action]() mutable {
        const QJSValue outcome = action.call();
        if (outcome.isError())
            qCWarning(lcSpend).noquote() << outcome.toString();
    });
}

void Spend::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

Spend::Intent Spend::current()
{
    return underWay().press;
}

Spend::Held Spend::hold()
{
    return underWay().press.lock();
}

bool Spend::carried()
{
    return underWay().carried || !underWay().press.expired();
}

Spend::Later::Later()
    : m_press(hold())
    , m_carried(carried())
{
}

Spend::Within::Within(Intent intent)
    : m_saved(underWay().press)
    , m_savedCarried(underWay().carried)
{
    underWay().press = std::move(intent);
    underWay().carried = true;
}

Spend::Within::~Within()
{
    underWay().press = m_saved;
    underWay().carried = m_savedCarried;
}

void Spend::tie(QNetworkReply *reply)
{
    if (!reply)
        return;
    auto press = underWay().press.lock();
    if (!press) {
        const QString action = QUrlQuery(reply->request().url()).queryItemValue(QStringLiteral("action"));
        if (!underWay().carried && paid(action))
            qCWarning(lcSpend).noquote() << "A paid request was sent outside a press:" << action;
        return;
    }
    auto *keeper = new Keeper(std::move(press), reply);
    // The head is the service's answer (a status, and for a stream its start); a reply that
    // ends without one has failed or was called off. The control hears of it on the next turn,
    // never from inside the reply's own signal.
    const auto release = [keeper] {
        if (auto held = std::exchange(keeper->held, nullptr))
            QTimer::singleShot(0, QCoreApplication::instance(), [held] {});
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, keeper, release);
    QObject::connect(reply, &QNetworkReply::finished, keeper, release);
    QObject::connect(reply, &QNetworkReply::errorOccurred, keeper, release);
}

int Spend::waitingForTesting()
{
    return waiting();
}

bool Spend::paid(const QString &action)
{
    static const QStringList actions = {
        QStringLiteral("run"),   QStringLiteral("make"),  QStringLiteral("rewrite"),
        QStringLiteral("write"), QStringLiteral("ideas"), QStringLiteral("brief"),
        QStringLiteral("fix"),   QStringLiteral("build"), QStringLiteral("build_more"),
    };
    return actions.contains(action);
}
