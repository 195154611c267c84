// Entry point of the paid-controls suite: the home screen with its real Home against the
// stand-in service (demo answers where no rule matches, signed in with a token held in
// memory) as standIn, and `kit` for what the suite cannot make in QML: clicks stamped as a
// window system stamps them, and the point where a control can be clicked.
//
// TAMSOR_PAID narrows the table to one way of answering and one gap ("held:80", "at once:40");
// the test command runs each pair as a test of its own.
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "PendingJobs.h"
#include "Settings.h"
#include "Spend.h"
#include "StandInBridge.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest>

class PaidKit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Presses of paid controls still waiting for the service.
    Q_INVOKABLE int waiting() const { return Spend::waitingForTesting(); }
    // Runs and pages still under way (their records are removed when they end).
    Q_INVOKABLE int working() const { return int(PendingJobs::shared().items().size()); }

    // How the service answers and the gaps between the two clicks, as the table runs them.
    Q_INVOKABLE QStringList answers() const { return narrowed(0, {QStringLiteral("at once"), QStringLiteral("held")}); }
    Q_INVOKABLE QVariantList gaps() const
    {
        QVariantList out;
        for (const auto &gap : narrowed(1, {QStringLiteral("40"), QStringLiteral("80"), QStringLiteral("200")}))
            out << gap.toInt();
        return out;
    }

    // A click at the point of the item's window, delivered as the window system delivers one:
    // press and release stamped `stamp` (in the input's own milliseconds), so Qt makes the second
    // of two close clicks a double click as it would for a real one. Without a stamp, one well
    // after every earlier click. Returns the stamp used.
    Q_INVOKABLE int click(QQuickItem *item, qreal x, qreal y, int stamp = 0)
    {
        QWindow *window = item ? item->window() : nullptr;
        if (!window)
            return 0;
        if (stamp <= 0)
            stamp = int(qMax<qint64>(m_last + 5000, kClockStart + m_clock.elapsed()));
        m_last = qMax<qint64>(m_last, stamp + 1);
        const QPointF at = item->mapToScene(QPointF(x, y));
        const QPointF global = window->mapToGlobal(at.toPoint());
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, stamp);
        qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, stamp + 1);
        return stamp;
    }

    // Where a click reaches the item (its centre, in the window's scene): once it is shown and
    // enabled, scrolled into view inside every clipping parent, and still for two frames. A
    // point is undefined when that never came.
    Q_INVOKABLE QVariant readyPoint(QQuickItem *item, int timeout = 20'000)
    {
        QQuickWindow *window = item ? item->window() : nullptr;
        if (!window)
            return {};
        int frames = 0;
        const auto counting = connect(window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        int seenFrame = -1;
        QPointF seenAt;
        const bool ready = QTest::qWaitFor(
            [&] {
                // Keeps frames coming while nothing else changes on screen.
                window->update();
                if (!item->isVisible() || !item->isEnabled())
                    return false;
                reveal(item);
                const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                if (!inView(item, at)) {
                    seenFrame = -1;
                    return false;
                }
                if (frames == seenFrame)
                    return false;
                const bool still = seenFrame >= 0 && at == seenAt;
                seenFrame = frames;
                seenAt = at;
                return still;
            },
            timeout);
        disconnect(counting);
        return ready ? QVariant(seenAt) : QVariant();
    }
    // An attached photo as the composer holds it: a small JPEG and its preview.
    Q_INVOKABLE QVariantMap photo() const
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 82);
        return {{QStringLiteral("mime"), QStringLiteral("image/jpeg")},
                {QStringLiteral("data"), QString::fromLatin1(jpeg.toBase64())},
                {QStringLiteral("preview"), image}};
    }

private:
    // Far from the small stamps Quick Test gives its own events, so no click of the kit makes a
    // double click with one of those.
    static constexpr qint64 kClockStart = 1'000'000'000;

    // Part `part` of TAMSOR_PAID ("held:80"), if set, else every choice.
    static QStringList narrowed(int part, const QStringList &all)
    {
        const QString wanted = qEnvironmentVariable("TAMSOR_PAID").section(u':', part, part);
        return wanted.isEmpty() ? all : QStringList{wanted};
    }
    static bool inView(QQuickItem *item, QPointF at)
    {
        for (auto *p = item->parentItem(); p; p = p->parentItem())
            if (p->clip() && !p->contains(p->mapFromScene(at)))
                return false;
        return item->window()->contentItem()->contains(at);
    }
    // Scrolls every flickable holding the item that scrolls up and down, so the item's centre
    // stands a third of the way down (clear of docks along the bottom).
    static void reveal(QQuickItem *item)
    {
        for (auto *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            const qreal most = p->property("contentHeight").toReal() - p->height();
            if (most <= 1)
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal y = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
            const qreal wanted = qBound<qreal>(0, y - p->height() / 3, most);
            if (qAbs(p->property("contentY").toReal() - wanted) > 1)
                p->setProperty("contentY", wanted);
        }
    }

    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    qint64 m_last = 0;
};

class Setup : public QObject
{
    Q_OBJECT
public:
    StandIn *standIn = nullptr;
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("standIn"), new StandInBridge(standIn, engine));
        engine->rootContext()->setContextProperty(QStringLiteral("kit"), new PaidKit(engine));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QApplication app(argc, argv);
    Settings::set(QStringLiteral("lang"), QStringLiteral("en"));
    Settings::set(QStringLiteral("setupDone"), true);
    StandIn standIn(true);
    if (!standIn.running())
        return 1;
    Settings::set(QStringLiteral("apiBase"), standIn.base().toString());
    MemoryKeychain keychain;
    Keychain::setBackendForTesting(&keychain);
    Setup setup;
    setup.standIn = &standIn;
    const int failed = quick_test_main_with_setup(argc, argv, "tst_paidonce", QUICK_TEST_SOURCE_DIR, &setup);
    Keychain::setBackendForTesting(nullptr);
    return failed;
}

#include "quicktest_paid.moc"
