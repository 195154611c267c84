#include "TamsorAIApp.h"

#include "API.h"
#include "FinishUpdate.h"
#include "Keychain.h"
#include "Lang.h"
#include "Seams.h"
#include "OnDemand.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "Store.h"
#include "WebSchemes.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFontDatabase>
#include <QIcon>
#include <QLocale>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <atomic>
#include <thread>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <unistd.h>

QT_BEGIN_NAMESPACE
// Exported by Qt GUI: the context the application object makes itself with shared contexts.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace TamsorAIApp {

constexpr auto windowIcon = ":/qt/qml/Tamsor/Shell/desktop/com.tamsor.ai.svg";

bool softwareSceneGraph()
{
    const QString backend = qEnvironmentVariable("QT_QUICK_BACKEND");
    return backend == QLatin1String("software") || backend == QLatin1String("softwarecontext");
}

namespace {
std::atomic<bool> &rasterizedInSoftware()
{
    static std::atomic<bool> known{false};
    return known;
}

// Notes, on the render thread as the window's scene graph starts, whether its OpenGL is drawn
// by a software rasterizer (Mesa's llvmpipe and softpipe, or a driver that says so).
void watchRenderer(QQuickWindow *window)
{
    QObject::connect(
        window, &QQuickWindow::sceneGraphInitialized, window,
        [window] {
            if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
                return;
            auto *context = QOpenGLContext::currentContext();
            if (!context)
                return;
            const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
            const QByteArray renderer = QByteArray(name ? name : "").toLower();
            for (const char *soft : {"llvmpipe", "softpipe", "software", "swrast"}) {
                if (renderer.contains(soft))
                    rasterizedInSoftware() = true;
            }
        },
        Qt::DirectConnection);
}
} // namespace

bool drawsInSoftware()
{
    return softwareSceneGraph() || rasterizedInSoftware();
}

void readyForWebViews()
{
    if (QCoreApplication::instance())
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Windows drawn with OpenGL share their contexts with the web engine's. The software scene
    // graph has none to share, and a shared context made now would load the OpenGL driver at
    // start for nothing: the engine makes its own when the first web view loads it.
    if (!softwareSceneGraph())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void registerWebSchemes()
{
    // Once per process, before the engine starts: it takes no scheme after that.
    static const bool registered = [] {
        const auto add = OnDemand::entry<void (*)()>(WebSchemes::library, WebSchemes::entry);
        if (add)
            add();
        return add != nullptr;
    }();
    Q_UNUSED(registered);
}

namespace {
// The context web views share with the window, made on a thread of its own while the window
// is being built: making one (an OpenGL driver drawing in software sets up its compiler for
// it) would otherwise hold the start up for tens of milliseconds. Taken before the window's
// own context is made, which then shares with it.
class SharedContext
{
public:
    SharedContext() = default;
    SharedContext(const SharedContext &) = delete;
    SharedContext &operator=(const SharedContext &) = delete;
    ~SharedContext()
    {
        if (m_thread.joinable())
            m_thread.join();
        delete m_made;
    }

    void start()
    {
        m_thread = std::thread([this] {
            auto *context = new QOpenGLContext;
            context->setFormat(QSurfaceFormat::defaultFormat());
            if (!context->create()) {
                qWarning("no OpenGL context for web views");
                delete context;
                return;
            }
            // The application's thread owns it from now on.
            context->moveToThread(QCoreApplication::instance()->thread());
            m_made = context;
        });
    }
    // Waits for it and hands it to Qt; nothing when none was started.
    void take()
    {
        if (!m_thread.joinable())
            return;
        m_thread.join();
        if (!m_made)
            return;
        // Owned by the application object: it goes with it, after every window.
        m_made->setParent(QCoreApplication::instance());
        qt_gl_set_global_share_context(m_made);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        m_made = nullptr;
    }

private:
    std::thread m_thread;
    QOpenGLContext *m_made = nullptr;
};
} // namespace

void readyForWebViewNow()
{
    registerWebSchemes();
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Owned by the application object: it goes with it, after every window.
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create())
        qWarning("no OpenGL context for web views");
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void prepare()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tamsor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tamsor.ai"));
    // The in-app browser: the web engine's page sandbox refuses to start for root (containers,
    // CI). The engine itself is loaded with the first web view; what it needs from the start,
    // set before the application object exists, is the OpenGL scene graph and OpenGL contexts
    // shared between windows (also with the software scene graph, QT_QUICK_BACKEND=software,
    // which still wins): its own set-up would do no more here.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Small images (icons, marks) share one texture, sized by default at one and a half times
    // the window: 2048 × 1024 pixels, 8 MB held from the first icon on, and in main memory
    // where OpenGL is drawn in software. 512 × 512 holds every icon a screen shows; an image
    // that no longer fits gets a texture of its own.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    readyForWebViews();
}

void addImportPaths(QQmlEngine &engine)
{
    // Modules linked into the program come from its resources; the others from their folder,
    // where the engine finds each one's plugin when a file first imports it.
    engine.addImportPath(OnDemand::qmlDir());
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

void applyLanguage()
{
    const bool arabic = Lang::arabic();
    QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    QLocale::setDefault(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
}

namespace {
QUrl mainFile()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Tamsor/Shell/Main.qml"));
}
} // namespace

QQuickWindow *load(QQmlApplicationEngine &engine)
{
    addImportPaths(engine);
    engine.load(mainFile());
    if (engine.rootObjects().isEmpty())
        return nullptr;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (window)
        watchRenderer(window);
    return window;
}

int run(int &argc, char **argv)
{
    prepare();
    // The context web views share is made beside the window, not by the application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, false);
    // Widgets-based application: the charts of pages need it.
    QApplication app(argc, argv);
    // The font database (every font the system has, read through fontconfig) filled on a thread
    // of its own while the store and the window's files are read: the first text of the window
    // would otherwise fill it on the main thread, a fifth of the main thread's work before the
    // first frame. The database locks itself; a text that needs it sooner waits for the rest.
    const std::jthread fonts([] { (void)QFontDatabase::families(); });

    SingleInstance instance(QStringLiteral("tamsor-ai"));
    if (!instance.claim())
        return 0;
    // The TLS library likewise, which the first screen's first request (on the main thread,
    // before the first frame) would otherwise load and start.
    const std::jthread transport([] { API::prepareTransport(); });
    SharedContext shared;
    if (!softwareSceneGraph())
        shared.start();

    QCoreApplication::setApplicationVersion(QStringLiteral(TAMSOR_VERSION));
    // The secrets first, before there is a window to keep waiting (the keyring may ask the
    // user to unlock it); then the app state: signed in when a token is held, the language.
    // The window's files are read and linked (on the QML engine's loader thread) while the
    // secrets and the app state are taken; the window itself is made with them.
    QQmlApplicationEngine engine;
    addImportPaths(engine);
    const QQmlComponent ahead(&engine, mainFile(), QQmlComponent::Asynchronous);
    QCoro::waitFor(Keychain::load(Keychain::appKeys()));
    Store::shared();
    applyLanguage();
    auto *window = load(engine);
    // Before the window's own context is made (when it is first shown, in the event loop).
    shared.take();
    if (!window)
        return 1;
    // For the start-up benchmark (tools/testing/bench-startup.sh): when the first frame is on
    // screen, in milliseconds since 1970.
    if (qEnvironmentVariableIsSet("TAMSOR_FIRST_FRAME")) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] { fprintf(stderr, "first-frame %lld\n", QDateTime::currentMSecsSinceEpoch()); },
            Qt::SingleShotConnection);
    }
    // For drives that type into the real window (tools/testing/drive-*.sh), which must not type
    // before the field that should take the keys has them: the object name of the item with the
    // keyboard each time it changes, and the window's activation.
    if (qEnvironmentVariableIsSet("TAMSOR_FOCUS_LOG")) {
        QObject::connect(window, &QQuickWindow::activeFocusItemChanged, window, [window] {
            const QQuickItem *item = window->activeFocusItem();
            fprintf(stderr, "focus %s\n", item ? qPrintable(item->objectName()) : "");
        });
        QObject::connect(window, &QWindow::activeChanged, window,
                         [window] { fprintf(stderr, "window %s\n", window->isActive() ? "active" : "inactive"); });
    }
    // For drives that watch the window keep drawing (tools/testing/drive-longanswer.py): each
    // frame on screen, in milliseconds of the monotonic clock (the render thread swaps, and
    // stderr writes whole lines).
    // Also when a key reaches the window and when the scene is taken for a frame ("sync"): a
    // frame after the first sync after a key shows what the key did.
    if (qEnvironmentVariableIsSet("TAMSOR_FRAME_LOG")) {
        const auto stamp = [](const char *what) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            fprintf(stderr, "%s %.1f\n", what, double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
        };
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [stamp] { stamp("frame"); }, Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window, [stamp] { stamp("sync"); }, Qt::DirectConnection);
        class KeyLog : public QObject
        {
        public:
            using QObject::QObject;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::KeyPress) {
                    timespec now{};
                    clock_gettime(CLOCK_MONOTONIC, &now);
                    fprintf(stderr, "key %.1f\n", double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
                }
                return false;
            }
        };
        window->installEventFilter(new KeyLog(window));
    }
    // The updater's library (and its archive and signature libraries) once the first frame is
    // on screen: its first check can wait that long. So can the window's icon (the mark the
    // desktop entry installs, for docks and window switchers): drawing it loads the SVG
    // renderer, which the first frame does not need.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            QTimer::singleShot(0, [] {
                OnDemand::load(AppUpdateSeam::library);
                QGuiApplication::setWindowIcon(QIcon(QString::fromLatin1(windowIcon)));
                // What the start used and let go (files read and linked, shaders compiled for
                // the first frame) goes back to the system rather than staying in the heaps.
                malloc_trim(0);
            });
        },
        Qt::SingleShotConnection);
    // Started by the last step of a self-update: it waits for this mark, written once the
    // window is on screen, before it lets the old release go.
    const auto arguments = QCoreApplication::arguments();
    if (const auto at = arguments.indexOf(QString::fromLatin1(FinishUpdate::markFlag)); at > 0 && at + 1 < arguments.size()) {
        const QString mark = arguments.at(at + 1);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [mark] { FinishUpdate::writeMark(mark); },
            Qt::SingleShotConnection);
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, window, [window] {
        window->show();
        window->raise();
        window->requestActivate();
    });
    return app.exec();
}

} // namespace TamsorAIApp

// Every program that links the kit may show a web view (tests and tools with their own main()
// too), and the web engine is now loaded only with the first one: its start-up settings are
// made when this library loads, before any application object exists.
namespace {
void webViewsAtLoad()
{
    TamsorAIApp::readyForWebViews();
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(webViewsAtLoad)
