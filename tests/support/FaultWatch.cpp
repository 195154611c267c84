// Built into every test program (an interface source of the test support): a paid request the
// app sends outside a press (reported under "tamsor.spend") fails the test function running
// when it goes out, not only the log. The watch joins the message handlers once a test
// function runs, after QTest has put its own in place, and passes every message on to it.
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

namespace {

QtMessageHandler previousHandler = nullptr;

void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type != QtWarningMsg || !context.category || qstrcmp(context.category, "tamsor.spend") != 0
        || !message.startsWith(QLatin1String("A paid request was sent outside a press")))
        return;
    if (QTest::currentTestFunction() && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread())
        QTest::qFail(qPrintable(message), context.file ? context.file : "", context.line);
}

// Looks at each event until a test function is under way, then joins the handlers and leaves.
// The service client sends every request from an event, so none goes out before.
class Joiner : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        Q_UNUSED(event);
        if (QTest::currentTestFunction()) {
            previousHandler = qInstallMessageHandler(watch);
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

void startWatching()
{
    auto *app = QCoreApplication::instance();
    app->installEventFilter(new Joiner(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startWatching)
