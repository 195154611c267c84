// The in-app browser with a real web engine against a page on the loopback address: the page
// loads in a private profile, and links to anything but http(s) go nowhere.
#include "Share.h"
#include "TamsorAIApp.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
const QByteArray page = "<!doctype html><html><head><title>Local page</title></head><body>"
                        "<a id=\"file\" href=\"file:///etc/passwd\">file</a>"
                        "<a id=\"data\" href=\"data:text/html,<b>x</b>\">data</a>"
                        "<a id=\"about\" href=\"about:blank\">about</a>"
                        "<a id=\"mail\" href=\"mailto:me@example.com\">mail</a>"
                        "<a id=\"next\" href=\"/next\">next</a></body></html>";
const QByteArray next = "<!doctype html><html><head><title>Next page</title></head><body>next</body></html>";
} // namespace

class TestWebPane : public QObject
{
    Q_OBJECT

    QTcpServer server;
    QQmlEngine *engine = nullptr;
    std::unique_ptr<QObject> root;
    QObject *browser = nullptr;

    QObject *view() const { return browser->property("page").value<QObject *>(); }
    QString title() const { return view() ? view()->property("title").toString() : QString(); }
    QString url() const { return view() ? view()->property("url").toUrl().toString() : QString(); }
    void run(const QString &script) { QMetaObject::invokeMethod(view(), "runJavaScript", Q_ARG(QString, script)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (auto *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const auto request = socket->readAll();
                    const auto body = request.startsWith("GET /next") ? next : page;
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        engine = new QQmlEngine(this);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void loadsTheAddressInAPrivateProfile()
    {
        QQmlComponent component(engine);
        const auto qml = QStringLiteral("import QtQuick\nimport QtQuick.Window\nimport Tamsor.Shell\n"
                                        "Window { width: 900; height: 700; visible: true\n"
                                        "  property alias browser: b\n"
                                        "  InAppBrowser { id: b; anchors.fill: parent; url: \"http://127.0.0.1:%1/\" } }")
                             .arg(server.serverPort());
        component.setData(qml.toUtf8(), QUrl(QStringLiteral("webpane.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        root.reset(component.create());
        QVERIFY(root);
        browser = root->property("browser").value<QObject *>();
        QVERIFY(browser);
        QTRY_VERIFY_WITH_TIMEOUT(view() != nullptr, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("Local page"), 20000);
        const auto profile = view()->property("profile").value<QObject *>();
        QVERIFY(profile);
        QCOMPARE(profile->property("offTheRecord").toBool(), true);
    }

    void refusesLinksThatAreNotWebAddresses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("file") << "file";
        QTest::newRow("data") << "data";
        // The web engine itself would go there; the browser's own rule must stop it.
        QTest::newRow("about") << "about";
        QTest::newRow("mailto") << "mail";
    }
    void refusesLinksThatAreNotWebAddresses()
    {
        QFETCH(QString, link);
        const auto before = url();
        run(QStringLiteral("document.getElementById('%1').click()").arg(link));
        // Time for a wrong turn to start; a page that loads without asking is stepped back off
        // once loaded, however long that takes here.
        QTest::qWait(800);
        QTRY_COMPARE_WITH_TIMEOUT(url(), before, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("Local page"), 20000);
    }

    // "Open in your browser" hands the page shown to the desktop once per click, and says so
    // on the page when nothing on this computer took it (the window's toast is under the sheet).
    void opensInTheUsersBrowser_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("a browser took it") << true;
        QTest::newRow("no browser") << false;
    }
    void opensInTheUsersBrowser()
    {
        QFETCH(bool, taken);
        QList<QUrl> handed;
        Share::setOpenerForTesting([&](const QUrl &url) {
            handed << url;
            return taken;
        });
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *button = browser->findChild<QQuickItem *>(QStringLiteral("openOutside"));
        auto *notice = browser->findChild<QQuickItem *>(QStringLiteral("openNotice"));
        QVERIFY(button && notice);
        QVERIFY(!notice->isVisible());
        const auto centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(handed.size(), 1);
        QCOMPARE(handed.first().toString(), url());
        if (taken) {
            // Told after the click: the opener's answer has come back once no ticket waits.
            QTRY_COMPARE(browser->property("_ticket").toInt(), 0);
            QVERIFY(!notice->isVisible());
            QCOMPARE(browser->property("notice").toString(), QString());
        } else {
            QTRY_VERIFY(notice->isVisible());
            QCOMPARE(browser->property("notice").toString(), QStringLiteral("No web browser is set up on this computer."));
        }
        Share::setOpenerForTesting({});
        browser->setProperty("notice", QString());
    }

    void followsWebLinks()
    {
        run(QStringLiteral("document.getElementById('next').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("Next page"), 10000);
    }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    // What the app's loaders do before a web view's file is made.
    TamsorAIApp::readyForWebViewNow();
    TestWebPane test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webpane.moc"
