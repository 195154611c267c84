// Two recent photos attached in a real window, as a new user would: the attach button opens the
// sheet, two thumbnails are clicked, the confirm button sends them; the owner gets both, in the
// order they were picked, their stored bytes unchanged. Screenshots go to TAMSOR_SHOTS. Runs
// once per interface language (TAMSOR_TEST_LANG).
#include "Lang.h"
#include "LiveDrive.h"
#include "RecentPhotos.h"
#include "Settings.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Seeds the shared recent photos with five generated JPEGs, loads a QML window and drives it with
// mouse clicks, then compares what the window was handed with the files on disk. The test sees the
// interface through QML properties: the window exposes the sheet and the result, the sheet its
// strip and confirm button. Because the interface changes asynchronously, most steps poll for the
// expected state before the next click.
QString photo(int n)
{
    QImage image(400, 300, QImage::Format_RGB32);
    // Photos 1 to 5 get hues 70, 140, 210, 280 and 350, so no two files are alike and a swapped
    // pair shows up in the comparison.
    image.fill(QColor::fromHsv(n * 70 % 360, 150, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return QString::fromLatin1(bytes.toBase64());
}

QQuickItem *find(QQuickItem *item, const QString &name)
{
    return LiveDrive::find(item, name, LiveDrive::Seen::Any);
}

using LiveDrive::click;

} // namespace

class TestAttachLive : public QObject
{
    Q_OBJECT


    void shoot(QQuickWindow *window, const QString &moment)
    {
        // A failure here returns from this helper only: the test is marked failed, but its
        // remaining steps still run.
        QVERIFY(LiveDrive::shoot(window, QStringLiteral("attach-live-%1-%2").arg(moment, Lang::current())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        LiveDrive::failOnQmlWarnings();
        // Set before the engine loads any QML, so the window is built in the chosen language.
        Settings::set(QStringLiteral("lang"), qEnvironmentVariable("TAMSOR_TEST_LANG", QStringLiteral("en")));
    }

    void picksTwoRecentPhotos()
    {
        for (int n = 1; n <= 5; ++n)
            RecentPhotos::shared().keep(photo(n));
        // Taken once, before the window opens; the final checks rely on items[i] being the picture
        // that thumb(i) shows.
        const QList<QUrl> items = RecentPhotos::shared().items();
        QCOMPARE(items.size(), 5);

        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl::fromLocalFile(QStringLiteral(TAMSOR_LIVE_DIR "/AttachWindow.qml")));
        // A QML file that fails to load leaves no root object, and constFirst() below needs one.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QQuickItem *attach = nullptr;
        // The assignment is intended: each retry searches again until the button exists.
        QTRY_VERIFY((attach = find(window->contentItem(), QStringLiteral("attach"))));
        click(window, attach);
        auto *sheet = window->property("sheet").value<QQuickItem *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("shown").toBool());
        auto *strip = sheet->property("strip").value<QQuickItem *>();
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible() && strip->height() > 0);
        QTest::qWait(450); // the sheet settles

        // The third, then the first.
        auto thumb = [&](int i) {
            // Stays null while the strip has no delegate at that index, which is why the callers
            // below retry instead of asking once.
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(strip, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            return item;
        };
        QTRY_VERIFY(thumb(2) && thumb(0));
        QTRY_VERIFY(thumb(2)->property("loaded").toBool() && thumb(0)->property("loaded").toBool());
        click(window, thumb(2));
        click(window, thumb(0));
        // place counts picks from 1, whatever the position in the strip: the third thumbnail,
        // clicked first, shows 1 and the first shows 2.
        QTRY_COMPARE(thumb(2)->property("place").toInt(), 1);
        QCOMPARE(thumb(0)->property("place").toInt(), 2);
        shoot(window, QStringLiteral("picked"));

        auto *confirm = sheet->property("confirmButton").value<QQuickItem *>();
        QVERIFY(confirm && confirm->isVisible());
        click(window, confirm);
        QTRY_VERIFY(!sheet->property("shown").toBool());

        // A QML var may arrive wrapped in a QJSValue; unwrapped, its array converts to a list.
        QVariant handed = window->property("got");
        if (handed.canConvert<QJSValue>())
            handed = handed.value<QJSValue>().toVariant();
        const QVariantList got = handed.toList();
        QCOMPARE(got.size(), 2);
        auto stored = [](const QUrl &url) {
            QFile f(url.toLocalFile());
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toBase64()) : QString();
        };
        // Picking out of strip order matters here: a result sorted by position would put items[0]
        // first and fail.
        QCOMPARE(got[0].toMap().value(QStringLiteral("data")).toString(), stored(items[2]));
        QCOMPARE(got[1].toMap().value(QStringLiteral("data")).toString(), stored(items[0]));
        QTest::qWait(400);
        shoot(window, QStringLiteral("done"));
    }
};

QTEST_MAIN(TestAttachLive)
#include "tst_attachlive.moc"
