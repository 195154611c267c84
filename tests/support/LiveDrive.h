#pragma once
// What the real-window drives share: finding an item by its name, clicking its centre, typing
// key by key, keeping a picture of the window, and failing on any QML warning.
#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace LiveDrive {

namespace detail {
inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}

// A warning of the QML engine or of a script it runs: logged under the "qml", "js" or
// "qt.qml…" categories, or naming the QML or script file and line it comes from.
inline bool qmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return false;
    const QByteArrayView category = context.category ? QByteArrayView(context.category) : QByteArrayView();
    if (category == "qml" || category == "js" || category.startsWith("qt.qml"))
        return true;
    static const QRegularExpression where(QStringLiteral(R"(\.(qml|js|mjs):\d+(:\d+)?:? )"));
    return where.match(message).hasMatch() || message.startsWith(QLatin1String("QML "));
}

inline void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (auto *previous = previousHandler())
        previous(type, context, message);
    // Failed where it happened, so the log shows the step; a warning from another thread or
    // outside a test function still shows in the log above.
    if (qmlWarning(type, context, message) && QTest::currentTestFunction() && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        QTest::qFail(qPrintable(QStringLiteral("QML warning: ") + message), context.file ? context.file : "", context.line);
}
} // namespace detail

// Fails the running test function on any QML warning (a binding loop, a failed lookup, a
// Connections handler without its signal, a script error) from now on: each is a fault
// waiting to show. LiveRoad's steps start it; every drive starts it before its window opens
// (after QTest has set its own handler, which this one passes every message on to).
inline void failOnQmlWarnings()
{
    static const bool installed = [] {
        detail::previousHandler() = qInstallMessageHandler(detail::watch);
        return true;
    }();
    Q_UNUSED(installed);
}

// Which items a search sees.
enum class Seen {
    Any,           // every item, hidden ones too (screens still loading or fading in)
    Visible,       // visible items, looked for under hidden ones as well
    VisibleBranch, // visible items under visible ones only
};

// The first item of this name under `item` (itself included), depth first.
inline QQuickItem *find(QQuickItem *item, const QString &name, Seen seen = Seen::Visible)
{
    if (!item || (seen == Seen::VisibleBranch && !item->isVisible()))
        return nullptr;
    if (item->objectName() == name && (seen == Seen::Any || item->isVisible()))
        return item;
    for (auto *child : item->childItems())
        if (auto *found = find(child, name, seen))
            return found;
    return nullptr;
}

// Whether the item is `outer` or lies inside it.
inline bool inside(const QQuickItem *item, const QQuickItem *outer)
{
    for (const QQuickItem *at = item; at; at = at->parentItem())
        if (at == outer)
            return true;
    return false;
}

// The item's centre in the window.
inline QPoint centre(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline void click(QQuickWindow *window, const QQuickItem *item)
{
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(item));
}

// Key by key, as a keyboard in either language types.
inline void type(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Scrolls the nearest Flickable holding `item` so that the item is in the middle of its view.
inline void reveal(QQuickItem *item)
{
    for (auto *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal most = qMax<qreal>(0, p->property("contentHeight").toReal() - p->height());
        p->setProperty("contentY", qBound<qreal>(0, y - (p->height() - item->height()) / 2, most));
        return;
    }
}

// Presses named items the way a user can: only once a click at the item's centre reaches it
// (enabled, inside the window and every clipping parent, scrolled into view) and the item has
// stood still for two frames (a sheet sliding in, a block landing). Counts the window's frames
// from when it is made.
class Presser
{
public:
    explicit Presser(QQuickWindow *window)
        : m_window(window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++m_frames; });
    }

    // The named item under visible ones, clicked when it can be; false when that never came.
    [[nodiscard]] bool press(const QString &name, int timeout = 30'000)
    {
        qInfo() << "pressing" << name;
        QQuickItem *item = nullptr;
        int seenFrame = -1;
        QPointF seenAt;
        const bool ready = QTest::qWaitFor(
            [&] {
                // Keeps frames coming while nothing else changes on screen.
                m_window->update();
                item = find(m_window->contentItem(), name, Seen::VisibleBranch);
                if (!item || !item->isEnabled())
                    return false;
                revealCentre(item);
                const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                if (!inView(item, at)) {
                    seenFrame = -1;
                    return false;
                }
                if (m_frames == seenFrame)
                    return false;
                const bool still = seenFrame >= 0 && at == seenAt;
                seenFrame = m_frames;
                seenAt = at;
                return still;
            },
            timeout);
        if (!ready)
            return false;
        click(m_window, item);
        return true;
    }

private:
    // Whether a click at the point reaches what is drawn there: it lies in the window and in
    // every clipping item above the item (a list shows only part of its content).
    bool inView(QQuickItem *item, QPointF at) const
    {
        for (auto *p = item->parentItem(); p; p = p->parentItem())
            if (p->clip() && !p->contains(p->mapFromScene(at)))
                return false;
        return m_window->contentItem()->contains(at);
    }
    // Scrolls the nearest Flickable holding the item, when the item's centre lies outside it.
    static void revealCentre(QQuickItem *item)
    {
        for (auto *p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            if (p->contains(p->mapFromScene(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)))))
                return;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal y = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
            const qreal most = qMax<qreal>(0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", qBound<qreal>(0, y - p->height() / 2, most));
            return;
        }
    }

    QQuickWindow *m_window;
    int m_frames = 0;
};

// The window's picture as <name>.png in $TAMSOR_SHOTS when that is set; false when it could
// not be saved.
inline bool shoot(QQuickWindow *window, const QString &name)
{
    const QString shots = qEnvironmentVariable("TAMSOR_SHOTS");
    if (shots.isEmpty())
        return true;
    QDir().mkpath(shots);
    return window->grabWindow().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace LiveDrive
