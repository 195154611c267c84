// The studio tile as the home screen's grid shows it, in English and mirrored in Arabic, and
// the catalogue's pictures as views load them. Screenshots go to $TAMSOR_SHOTS when it is set.
#include "Appearance.h"
#include "Catalogue.h"
#include "Settings.h"

#include <QDir>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QTest>
#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// The first studio must stay in the "make" group, as grid() checks the first tile against that
// group's colour. The last two entries cover a name too long for one line and a missing name.
const char *answerEn = R"({"studios":[
  {"key":"logo","name":"Logo","group":"make","icon":"paintpalette"},
  {"key":"post","name":"Social post","group":"write","icon":"text.bubble"},
  {"key":"site","name":"Website","group":"build","icon":"globe"},
  {"key":"budget","name":"Budget","group":"numbers","icon":"chart.bar"},
  {"key":"trip","name":"Trip plan","group":"plan","icon":"airplane"},
  {"key":"photo","name":"Photo shoot","group":"photo","icon":"camera"},
  {"key":"long","name":"A studio with a rather long name that wraps","group":"make"},
  {"key":"unnamed","group":"write"}]})";

// Keys, groups and order match the English answer, so the same counts and colour checks hold for
// both languages.
const char *answerAr = R"({"studios":[
  {"key":"logo","name":"شعار","group":"make","icon":"paintpalette"},
  {"key":"post","name":"منشور","group":"write","icon":"text.bubble"},
  {"key":"site","name":"موقع إلكتروني","group":"build","icon":"globe"},
  {"key":"budget","name":"ميزانية","group":"numbers","icon":"chart.bar"},
  {"key":"trip","name":"خطة رحلة","group":"plan","icon":"airplane"},
  {"key":"photo","name":"جلسة تصوير","group":"photo","icon":"camera"},
  {"key":"long","name":"استوديو باسم طويل نوعًا ما يلتف على سطرين وأكثر","group":"make"},
  {"key":"unnamed","group":"write"}]})";

// The scene is 416×252: four 96-wide columns and two rows of 110 (a 92-high tile and 18 of
// spacing), with a margin of 16 all round. Mirroring is inherited by the grid, so in Arabic the
// first tile stands at the right.
const char *gridScene = R"(
import QtQuick
import Tamsor.Catalogue
import Tamsor.Service
import Tamsor.Shell

Rectangle {
    width: 4 * 96 + 2 * 16
    height: 2 * 110 + 2 * 16
    color: Ink.paper
    LayoutMirroring.enabled: Lang.arabic
    LayoutMirroring.childrenInherit: true

    Grid {
        objectName: "grid"
        x: 16; y: 16
        columns: 4
        rowSpacing: 18
        Repeater {
            model: Catalogue.studios
            StudioTile { width: 96; studio: modelData }
        }
    }
})";

// The height follows the number of keys: 17 keys need three rows, 3 × 104 + 4 = 316. Until keys
// are set the scene is only 4 high.
const char *picturesScene = R"(
import QtQuick
import Tamsor.Catalogue

Rectangle {
    width: 8 * 164 + 4
    height: Math.ceil(keys.length / 8) * 104 + 4
    color: "white"
    property var keys: []
    Grid {
        x: 4; y: 4
        columns: 8
        spacing: 4
        Repeater {
            model: keys
            Image {
                width: 160; height: 100
                sourceSize: Qt.size(320, 200)
                fillMode: Image.PreserveAspectCrop
                source: Catalogue.pictureUrl(modelData)
            }
        }
    }
})";

// Fills the shared catalogue from a fixed answer, whatever arguments the source is called with. It
// blocks until the load is done, so a scene made afterwards finds the studios there. The lambda
// holds its own copy of the answer because it can be called after this function has returned.
void apply(const char *json)
{
    const auto answer = QJsonDocument::fromJson(json).object();
    Catalogue::shared().setSourceForTesting(
        [answer](QString, QString) -> QCoro::Task<QJsonObject> { co_return answer; });
    QCoro::waitFor(Catalogue::shared().load());
}

// Returns null if the QML doesn't compile, if its root isn't an item, or if the window doesn't
// appear in time, so callers must check the result before using it.
std::unique_ptr<QQuickView> show(const char *qml)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(view->engine());
    // The made-up URL gives the scene, which is compiled from memory, a base address and a name in
    // error messages.
    component.setData(qml, QUrl(u"qrc:/scene.qml"_s));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        qWarning() << component.errorString();
        return nullptr;
    }
    view->setContent(QUrl(), nullptr, root);
    view->resize(int(root->width()), int(root->height()));
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

void keep(const QImage &image, const QString &name)
{
    const auto dir = qEnvironmentVariable("TAMSOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // A failed save marks the test as failed but returns only from this helper; the caller carries
    // on.
    QVERIFY(image.save(dir + u'/' + name));
}

// How close a pixel is to a colour, by the largest channel difference.
int distance(QColor a, QColor b)
{
    // For example, #6D5BFF against white differs by 146, 164 and 0, so the distance is 164. Alpha
    // is left out.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

} // namespace

// Language, colour scheme and studios live in shared objects, not in the scene, so grid() sets all
// three before it calls show().
class TestStudioTile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row too, so a language stored by one row is gone before the next.
    void init() { Settings::store().clear(); }

    void grid_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("en light") << u"en"_s << u"light"_s;
        QTest::newRow("ar light") << u"ar"_s << u"light"_s;
        QTest::newRow("en dark") << u"en"_s << u"dark"_s;
        QTest::newRow("ar dark") << u"ar"_s << u"dark"_s;
    }

    void grid()
    {
        QFETCH(QString, lang);
        QFETCH(QString, scheme);
        Settings::set(u"lang"_s, lang);
        Appearance::shared().setForced(scheme);
        const bool ar = lang == u"ar"_s;
        apply(ar ? answerAr : answerEn);

        auto view = show(gridScene);
        QVERIFY(view);
        auto *gridItem = view->rootObject()->findChild<QQuickItem *>(u"grid"_s);
        QVERIFY(gridItem);
        // The studio without a name still gets a tile.
        QTRY_COMPARE(gridItem->childItems().size(), 9); // eight tiles and the repeater
        QTest::qWait(200); // let the canvases paint
        const auto image = view->grabWindow();
        keep(image, u"studio-tiles-"_s + lang + u'-' + scheme + u".png"_s);

        const auto tiles = gridItem->childItems();
        for (auto *tile : tiles) {
            // Skips the repeater, which is a child of the grid but has no studio.
            if (!tile->property("studio").isValid())
                continue;
            QCOMPARE(tile->width(), 96.0); // the full width of its cell
            // The height is the same for the wrapped name and the missing one, which keeps the
            // rows level.
            QCOMPARE(tile->height(), 92.0); // 54 tile + 8 + 30 for the name
        }

        // The first tile ("make", #6D5BFF): strongest colour at the top-leading corner, fading
        // toward the bottom-trailing one; mirrored in Arabic.
        auto *first = tiles.first();
        const auto origin = first->mapToScene(QPointF(0, 0)).toPoint();
        // The coloured square is 54 wide and centred in the 96-wide cell, which leaves (96 - 54) /
        // 2 = 21 on each side.
        const int left = origin.x() + (96 - 54) / 2;
        // Both sample points lie 14 inside the square. From its left edge the leading one is at 14
        // in English and at 54 - 14 = 40 in Arabic. Scene positions serve directly as image
        // pixels, which holds at a device pixel ratio of 1.
        const QPoint topLeading(ar ? left + 54 - 14 : left + 14, origin.y() + 14);
        const QPoint bottomTrailing(ar ? left + 14 : left + 54 - 14, origin.y() + 54 - 14);
        const QColor make(0x6D5BFF);
        QVERIFY2(distance(image.pixelColor(topLeading), make) < 40,
                 qPrintable(image.pixelColor(topLeading).name()));
        QVERIFY(distance(image.pixelColor(bottomTrailing), make) > distance(image.pixelColor(topLeading), make));

        // The coloured shadow falls below the tile.
        const auto below = image.pixelColor(left + 27, origin.y() + 54 + 3);
        // A grey shadow would have equal channels; more blue than green shows that it takes the
        // tile's tint.
        QVERIFY2(below.blue() > below.green() + 10, qPrintable(below.name()));
    }

    // A sample of the pictures, loaded the way views load them.
    void pictureSheet()
    {
        auto view = show(picturesScene);
        QVERIFY(view);
        const auto keys = Catalogue::pictureKeys();
        view->rootObject()->setProperty("keys", keys);
        // Setting the keys has made the scene taller, so the window is fitted to it again before
        // the grab.
        view->resize(int(view->rootObject()->width()), int(view->rootObject()->height()));
        // Counts afresh on each call. The first child of the root is the grid; its repeater has no
        // status, which reads as 0 and isn't counted.
        const auto ready = [&] {
            int n = 0;
            const auto cells = view->rootObject()->childItems().constFirst()->childItems();
            for (auto *item : cells)
                if (item->property("status").toInt() == 1) // Image.Ready
                    ++n;
            return n;
        };
        // One picture that fails to load keeps the count short, and the comparison then fails when
        // its time runs out.
        QTRY_COMPARE(ready(), keys.size());
        keep(view->grabWindow(), u"catalogue-pictures.png"_s);
    }
};

// This test opens real windows, so it needs the main that creates a GUI application.
QTEST_MAIN(TestStudioTile)
#include "tst_studiotile.moc"
