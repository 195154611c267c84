// Entry point of the make screen's Quick Test suite: the interface language from
// TAMSOR_TEST_LANG, the screenshot folder as shotsDir, and `PageScript`, which makes pages and
// streams scripted events into them (the page's own fill, fed from the test).
#include "Cancel.h"
#include "Page.h"
#include "Settings.h"
#include "StudioInfo.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQueue>
#include <QtQuickTest>

class PageScript : public QObject
{
    Q_OBJECT

public:
    // A page of a studio (key, group, inputs) and a request, with no versions.
    Q_INVOKABLE Page *page(const QString &key, const QString &group, const QStringList &inputs, const QString &text)
    {
        StudioInfo studio;
        studio.key = key;
        studio.group = group;
        studio.name = key == QLatin1String("essay") ? QStringLiteral("Essay") : key;
        studio.icon = QStringLiteral("doc.text");
        studio.inputs = inputs;
        auto *page = new Page(studio, text, QUuid::createUuid(), this);
        QQmlEngine::setObjectOwnership(page, QQmlEngine::CppOwnership);
        return page;
    }
    // Finished versions given whole: [{title, summary, blocks: [objects]}].
    Q_INVOKABLE void versions(Page *page, const QVariantList &list)
    {
        QList<PageVersion> out;
        for (const QVariant &v : list) {
            const QVariantMap m = v.toMap();
            QList<PageBlock> blocks;
            for (const QVariant &b : m.value("blocks").toList()) {
                const QJsonObject j = QJsonObject::fromVariantMap(b.toMap());
                blocks << PageBlock(j.value("type").toString(), j);
            }
            out << PageVersion{m.value("title").toString(), m.value("summary").toString(), blocks, std::nullopt};
        }
        page->setVersions(out);
        page->setCurrent(int(out.size()) - 1);
    }
    // Starts a fill whose events come from push(); end() or fail() finishes it.
    Q_INVOKABLE void begin(Page *page)
    {
        m_queue.clear();
        m_over = false;
        m_failure.clear();
        run(page);
    }
    Q_INVOKABLE void push(const QString &name, const QVariantMap &data)
    {
        m_queue.enqueue({name, QJsonObject::fromVariantMap(data)});
        Q_EMIT pushed();
    }
    Q_INVOKABLE void end()
    {
        m_over = true;
        Q_EMIT pushed();
    }
    // The service can't be reached for now (true), or answers again (false), as the client's
    // reach tells a make.
    Q_INVOKABLE void unreachable(Page *page, bool down) { page->setStillTrying(down); }
    Q_INVOKABLE void fail(const QString &message)
    {
        m_failure = message;
        end();
    }

Q_SIGNALS:
    void pushed();

private:
    QCoro::Task<> run(Page *page)
    {
        const Page::Sender sender = [this](Page::Handler on) -> QCoro::Task<> { return feed(on); };
        co_await page->fill(std::nullopt, sender);
    }
    QCoro::Task<> feed(Page::Handler on)
    {
        for (;;) {
            while (!m_queue.isEmpty()) {
                const auto e = m_queue.dequeue();
                on(e.first, e.second);
            }
            if (m_over)
                break;
            co_await Async::sleep(std::chrono::milliseconds{20});
        }
        if (!m_failure.isEmpty())
            throw API::Failure(m_failure, 500);
    }

    QQueue<QPair<QString, QJsonObject>> m_queue;
    bool m_over = false;
    QString m_failure;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("shotsDir"), qEnvironmentVariable("TAMSOR_SHOTS"));
        engine->rootContext()->setContextProperty(QStringLiteral("PageScript"), &script);
    }

private:
    PageScript script;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TAMSOR_TEST_LANG"))
        Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG"));
    // Nothing answers here: a version asked for fails at once, without reaching any network.
    Settings::set(QStringLiteral("apiBase"), QStringLiteral("http://127.0.0.1:9/"));
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "tst_makescreen", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "main.moc"
