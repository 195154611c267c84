// The palette's pairs, the symbol table, the spring curve, the soft shapes, a card's shadow on
// screen, the aura's stepped glide and the text cursor's rest.
#include "Drift.h"
#include "Ink.h"
#include "Motion.h"
#include "Pearl.h"
#include "Soft.h"
#include "Symbols.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QStyleHints>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using Scheme = Appearance::Scheme;

// The tests hold the kit's drawing and timing helpers to fixed numbers, mostly through static
// calls with no interface on screen. Two parts run live: the card is drawn in a real window, and
// the last Drift test runs on the real clock. Images asked of Soft are kept between calls, so two
// tests using the same arguments may be handed the same image.
class TestKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pairs_data()
    {
        QTest::addColumn<Ink::Pair>("pair");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        // The opacity goes in as a fraction because QColor keeps 16 bits for each channel and
        // compares them exactly. For 0.09 that is 5898, while rounding to 8 bits first (23 of 255)
        // would give 5911 and the comparison would fail.
        auto c = [](int r, int g, int b, double a = 1) {
            QColor colour(r, g, b);
            colour.setAlphaF(float(a));
            return colour;
        };
        QTest::newRow("paper") << Ink::paperPair << c(0xF3, 0xF4, 0xF8) << c(0x0C, 0x0D, 0x14);
        QTest::newRow("card") << Ink::cardPair << c(0xFF, 0xFF, 0xFF) << c(0x15, 0x17, 0x22);
        QTest::newRow("ink") << Ink::inkPair << c(0x12, 0x13, 0x1C) << c(0xF1, 0xF2, 0xF8);
        QTest::newRow("ink2") << Ink::ink2Pair << c(0x55, 0x5A, 0x6E) << c(0xA5, 0xAA, 0xBD);
        QTest::newRow("ink3") << Ink::ink3Pair << c(0x8E, 0x93, 0xA6) << c(0x6D, 0x72, 0x86);
        // The rule is translucent: the ink colour at 9 percent on light, white at 8 percent on
        // dark. It therefore shows on whatever surface lies beneath it.
        QTest::newRow("rule") << Ink::rulePair << c(0x12, 0x13, 0x1C, 0.09) << c(0xFF, 0xFF, 0xFF, 0.08);
        QTest::newRow("indigo") << Ink::indigoPair << c(0x44, 0x52, 0xE8) << c(0x85, 0x92, 0xFF);
        // The soft forms repeat the solid pair's colour and change only the opacity, so a change
        // to indigo or mint has to be made in both rows.
        QTest::newRow("indigoSoft") << Ink::indigoSoftPair << c(0x44, 0x52, 0xE8, 0.10) << c(0x85, 0x92, 0xFF, 0.14);
        QTest::newRow("mint") << Ink::mintPair << c(0x11, 0xB4, 0x86) << c(0x5E, 0xE0, 0xB8);
        QTest::newRow("mintSoft") << Ink::mintSoftPair << c(0x11, 0xB4, 0x86, 0.12) << c(0x5E, 0xE0, 0xB8, 0.14);
    }
    void pairs()
    {
        QFETCH(Ink::Pair, pair);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QCOMPARE(pair.in(Scheme::Light), light);
        QCOMPARE(pair.in(Scheme::Dark), dark);
        // An appearance nobody stated draws the light value.
        QCOMPARE(pair.in(Scheme::Unspecified), light);
    }

    void fixedColoursIgnoreTheScheme()
    {
        const auto &ink = Ink::shared();
        QCOMPARE(ink.amber(), QColor(183, 121, 31));
        QCOMPARE(ink.red(), QColor(217, 83, 79));
        // The music accent is a fixed colour, so both schemes must give the same one.
        QCOMPARE(Ink::aura(QStringLiteral("music"), Scheme::Dark), QColor(240, 138, 36));
        QCOMPARE(Ink::aura(QStringLiteral("music"), Scheme::Light), QColor(240, 138, 36));
        // Accents taken from the palette follow it.
        QCOMPARE(Ink::aura(std::nullopt, Scheme::Dark), Ink::indigoPair.in(Scheme::Dark));
        QCOMPARE(Ink::aura(QStringLiteral("research"), Scheme::Dark), Ink::mintPair.in(Scheme::Dark));
        // An empty name counts as no name: both fall back to indigo.
        QCOMPARE(Ink::aura(QString(), Scheme::Light), Ink::indigoPair.in(Scheme::Light));
    }

    void symbols_data()
    {
        // The file column is the icon's file name without its folder or ending, filled tells
        // whether the solid drawing is used, and known is false only when the placeholder icon
        // stands in.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("known");
        QTest::newRow("exact") << "chevron.left" << "chevron-left" << false << true;
        QTest::newRow("fill form of a fillable icon") << "play.fill" << "play" << true << true;
        QTest::newRow("outline form of the same") << "play" << "play" << false << true;
        // A filled form is asked for, but this icon has only an outline. The name still counts as
        // known and the outline is used.
        QTest::newRow("fill form of an outline-only icon") << "checkmark.circle.fill" << "circle-check" << false << true;
        // Here ".fill" belongs to the table's own entry, so it does not ask for a solid drawing.
        QTest::newRow("exact entry ending in fill") << "app.connected.to.app.below.fill" << "network" << false << true;
        QTest::newRow("last parts dropped") << "person.crop.circle.badge.plus" << "circle-user" << false << true;
        QTest::newRow("down to the first part") << "star.leadinghalf.filled" << "star" << false << true;
        // The request for a solid form is remembered while "circle" is dropped, so the shorter
        // name "heart" still comes out filled.
        QTest::newRow("fill survives dropping parts") << "heart.circle.fill" << "heart" << true << true;
        QTest::newRow("a studio's icon from the service") << "airplane" << "plane" << false << true;
        // A name that leads nowhere still gets a file to draw, so callers need no empty case. They
        // can tell by known being false.
        QTest::newRow("unknown") << "no.such.symbol" << "circle-dashed" << false << false;
        QTest::newRow("empty") << "" << "circle-dashed" << false << false;
        QTest::newRow("just fill") << "fill" << "circle-dashed" << false << false;
    }
    void symbols()
    {
        QFETCH(QString, name);
        const auto icon = Symbols::resolve(name);
        // QTEST compares the value with the named column of the current row, so the names must
        // match those added in the data function.
        QTEST(icon.file, "file");
        QTEST(icon.filled, "filled");
        QTEST(icon.known, "known");
    }

    void everyNamedIconShips()
    {
        // The table is read from the app's resources, so the test covers every row in it,
        // including ones added later.
        QFile table(QStringLiteral(":/qt/qml/Tamsor/Shell/icons/symbols.tsv"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        int rows = 0;
        for (const auto &line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Columns are separated by tabs: the symbol name, its file, and optionally "fill"
            // where a solid drawing exists too.
            const auto cols = line.split(QLatin1Char('\t'));
            QVERIFY2(cols.size() >= 2, qPrintable(line));
            // The "*" row holds the placeholder for unknown names. It cannot be asked for
            // directly, so a name that no row has is used to reach it.
            const QString name = cols[0] == QLatin1String("*") ? QStringLiteral("unknown.name") : cols[0];
            const bool fillable = cols.size() > 2 && cols[2] == QLatin1String("fill");
            // Each icon must exist in both weights, since the caller picks bold or regular without
            // knowing which files there are.
            for (bool bold : {false, true}) {
                const auto url = Symbols::url(name, bold);
                QVERIFY2(QFile::exists(Symbols::file(url)), qPrintable(url.toString()));
            }
            if (fillable) {
                // The folder is checked as well as the file: if the lookup fell back to the
                // outline, the file would exist and the mistake would go unseen.
                const auto url = Symbols::url(name + QLatin1String(".fill"), false);
                QVERIFY2(url.path().contains(QLatin1String("/fill/")), qPrintable(url.toString()));
                QVERIFY2(QFile::exists(Symbols::file(url)), qPrintable(url.toString()));
            }
            ++rows;
        }
        // Guards the loop itself: an empty or wrongly split table would otherwise pass with
        // nothing checked.
        QVERIFY(rows > 100);
        QVERIFY(QFile::exists(QStringLiteral(":/qt/qml/Tamsor/Shell/icons/LICENSE.lucide")));
        for (const char *mark : {"claude", "openai", "gemini"})
            QVERIFY(QFile::exists(Symbols::file(Symbols::markUrl(QLatin1String("logo-") + QLatin1String(mark)))));
    }

    // The kit's image source serves the kit's icons only, at the size asked for.
    void kitImages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file");
        QTest::newRow("symbol") << "image://kit/regular/check.svg" << ":/qt/qml/Tamsor/Shell/icons/regular/check.svg";
        QTest::newRow("mark") << "image://kit/marks/logo-openai.svg" << ":/qt/qml/Tamsor/Shell/icons/marks/logo-openai.svg";
        // Dots that stay inside the icons folder are resolved: "./x/.." cancels out and leaves
        // regular/check.svg.
        QTest::newRow("inner dots") << "image://kit/regular/./x/../check.svg" << ":/qt/qml/Tamsor/Shell/icons/regular/check.svg";
        QTest::newRow("up and out") << "image://kit/../symbols.tsv" << "";
        // From regular, three steps up lead past icons and Shell, and the rest comes back down to
        // Shell/Main.qml. That lies outside the icons folder, so nothing is given.
        QTest::newRow("further out") << "image://kit/regular/../../../Shell/Main.qml" << "";
        // %2E is an encoded dot, so the escaped form must be refused just like the plain "..".
        QTest::newRow("escaped") << "image://kit/%2E%2E/%2E%2E/x" << "";
        QTest::newRow("other source") << "image://photos/regular/check.svg" << "";
        QTest::newRow("a file") << "qrc:/qt/qml/Tamsor/Shell/icons/regular/check.svg" << "";
    }
    void kitImages()
    {
        QFETCH(QString, address);
        QFETCH(QString, file);
        QCOMPARE(Symbols::file(QUrl(address)), file);
    }

    void kitImagesDrawAtTheSizeAskedFor()
    {
        const QString mark = Symbols::markUrl(QStringLiteral("logo-openai")).path().mid(1);
        QVERIFY(!mark.isEmpty());
        // An invalid size asks for the drawing's own size, which then gives the proportions used
        // below.
        const QImage own = Symbols::draw(mark, QSize());
        QVERIFY(!own.isNull());
        // A side of zero is worked out from the other one. A mark twice as wide as high, asked for
        // at 40 by 0, would come out 40 by 20.
        for (const QSize asked : {QSize(26, 26), QSize(64, 64), QSize(40, 0), QSize(0, 40)}) {
            const QImage image = Symbols::draw(mark, asked);
            const QSize expected(asked.width() > 0 ? asked.width() : int(std::lround(40.0 * own.width() / own.height())),
                                 asked.height() > 0 ? asked.height() : int(std::lround(40.0 * own.height() / own.width())));
            QCOMPARE(image.size(), expected);
            // The size alone would also be right for an empty image, so at least one pixel must be
            // visible. The loops end at the first one found.
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY(drawn);
        }
        // A missing icon gives a null image and not a blank one, so the caller can tell the
        // difference.
        QVERIFY(Symbols::draw(QStringLiteral("regular/no-such-icon.svg"), QSize(20, 20)).isNull());
        QVERIFY(Symbols::draw(QStringLiteral("../symbols.tsv"), QSize(20, 20)).isNull());
    }

    void mirroring_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mirrors");
        // "Forward" and "backward" in arrows and chevrons follow the reading direction, so they
        // flip in right-to-left layouts, while "left" and "right" name a fixed side. The media
        // symbol also says "forward" but must not flip.
        QTest::newRow("chevron.forward") << "chevron.forward" << true;
        QTest::newRow("arrow.up.forward.app") << "arrow.up.forward.app" << true;
        QTest::newRow("arrow.uturn.backward") << "arrow.uturn.backward" << true;
        QTest::newRow("chevron.left keeps its side") << "chevron.left" << false;
        QTest::newRow("arrow.right keeps its side") << "arrow.right" << false;
        QTest::newRow("media forward keeps its side") << "forward.fill" << false;
        QTest::newRow("not an arrow") << "sparkles" << false;
    }
    void mirroring()
    {
        QFETCH(QString, name);
        QTEST(Symbols::mirrors(name), "mirrors");
    }

    void springCurveFollowsTheSpring()
    {
        const auto points = Motion::spring();
        // Each piece of the curve is six numbers: two control points and an end point, as x and y.
        // It starts where the piece before it ended.
        QCOMPARE(points.size() % 6, 0);
        // Qt 6.4's spline easing overruns its buffers past ten pieces.
        QVERIFY(points.size() / 6 <= 10);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        for (qsizetype i = 0; i < points.size(); i += 6)
            curve.addCubicBezierSegment(QPointF(points[i].toDouble(), points[i + 1].toDouble()),
                                        QPointF(points[i + 2].toDouble(), points[i + 3].toDouble()),
                                        QPointF(points[i + 4].toDouble(), points[i + 5].toDouble()));
        // One curve, running from 0 to 1 in both time and value, serves every response. Only the
        // duration it is stretched over changes, and three responses check that this holds.
        for (double response : {0.25, 0.4, 0.9}) {
            const double seconds = Motion::springDuration(response) / 1000.0;
            // Kept from sample to sample to show that the curve only rises. The 1e-9 below allows
            // for rounding.
            double last = 0;
            for (int k = 0; k <= 50; ++k) {
                const double s = k / 50.0;
                const double value = curve.valueForProgress(s);
                QVERIFY2(value >= last - 1e-9, "the curve never turns back (no overshoot)");
                QVERIFY(value <= 1.0 + 1e-9);
                last = value;
                QVERIFY2(std::abs(value - Motion::springProgress(response, s * seconds)) < 0.01,
                         qPrintable(QStringLiteral("at %1 of %2 s").arg(s).arg(seconds)));
            }
            // The end must be exactly 1, not merely close, so that an animation lands on its
            // target value.
            QCOMPARE(curve.valueForProgress(1.0), 1.0);
        }
        // Settling times: about 1.47 times the response.
        QCOMPARE(Motion::springDuration(0.9), 1323);
        // 1.47 × 0.25 s is about 367 ms, given in whole milliseconds.
        QCOMPARE(Motion::springDuration(0.25), 367);
        // A response of zero means no animation at all, and must not be stretched to some least
        // duration.
        QCOMPARE(Motion::springDuration(0), 0);
    }

    void softDiscFadesOutFromItsEdge()
    {
        const QColor mint(17, 180, 134);
        const QImage disc = Soft::disc(mint, 200, 40);
        const int reach = Soft::reach(40);
        // The glow reaches one and a half times the blur beyond the disc, here 60 for 40. The
        // image grows by that much on each side, to 320 by 320.
        QCOMPARE(reach, 60);
        QCOMPARE(disc.size(), QSize(200 + 2 * reach, 200 + 2 * reach));
        // The centre is at 160, so the disc's edge lies at 260 and the last column at 319.
        const int c = disc.width() / 2;
        QCOMPARE(disc.pixelColor(c, c).alpha(), 255);
        QCOMPARE(disc.pixelColor(c, c).green(), 180);
        // Half strength on the disc's own edge, nothing at the reach.
        QVERIFY(std::abs(disc.pixelColor(c + 100, c).alpha() - 128) <= 8);
        // The corner is farther from the centre than the glow reaches, so it has to be fully clear
        // or the image's square outline would show.
        QCOMPARE(disc.pixelColor(0, 0).alpha(), 0);
        QVERIFY(disc.pixelColor(c + 100 + reach - 1, c).alpha() <= 2);
        // The same request is served from the cache (same pixels).
        QVERIFY(Soft::disc(mint, 200, 40).constBits() == disc.constBits());
    }

    // Worked out for a quarter and mirrored: every side, even or odd, and both dithers give the
    // same glow all round, to within the dither's one level.
    void softDiscIsRoundWhateverItsSide()
    {
        const QColor indigo(79, 70, 229, 56);
        // An even and an odd side, and the two smallest discs, where the mirrored quarters meet
        // within a pixel or two. An error in sharing out the middle row or column would show here
        // first.
        for (const int diameter : {60, 61, 1, 2}) {
            for (const bool stretched : {false, true}) {
                const QImage disc = Soft::disc(indigo, diameter, 9, stretched);
                const QImage other = Soft::disc(indigo, diameter, 9, !stretched);
                const int side = disc.width();
                QCOMPARE(side, diameter + 2 * Soft::reach(9));
                for (int y = 0; y < side; ++y) {
                    for (int x = 0; x < side; ++x) {
                        const int a = disc.pixelColor(x, y).alpha();
                        const auto near = [&](int u, int v) { return std::abs(disc.pixelColor(u, v).alpha() - a) <= 1; };
                        // Compares each pixel with its mirror from left to right, from top to
                        // bottom and across the diagonal. Together these cover all eight matching
                        // places around the centre.
                        QVERIFY2(near(side - 1 - x, y) && near(x, side - 1 - y) && near(y, x),
                                 qPrintable(QStringLiteral("%1 at %2,%3").arg(diameter).arg(x).arg(y)));
                        QVERIFY(std::abs(other.pixelColor(x, y).alpha() - a) <= 1);
                    }
                }
            }
        }
    }

    void shadowKeepsItsOpacityInside()
    {
        const QImage shadow = Soft::shadow(QSize(120, 80), 18, 22, 0.45);
        const int reach = Soft::reach(22);
        QCOMPARE(shadow.size(), QSize(120 + 2 * reach, 80 + 2 * reach));
        // An opacity of 0.45 is 115 of 255. The middle must keep it in full, so the blur may only
        // soften the parts near the edge.
        QVERIFY(std::abs(shadow.pixelColor(shadow.width() / 2, shadow.height() / 2).alpha() - 115) <= 2);
        QCOMPARE(shadow.pixelColor(0, 0).alpha(), 0);
    }

    // A card that changes size keeps its shadow under it with the software renderer (which the
    // headless runs and some machines use), and nothing of it lands in the window's corner.
    void cardShadowFollowsAResize()
    {
        // The renderer has to be chosen before the first window is set up, since it holds for the
        // whole process from then on.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQmlEngine engine;
        // Lets the engine find the Tamsor.Shell module in the app's resources, without which the
        // import in the text below would fail.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tamsor.Shell\nCard { x: 150; y: 150; width: 200; height: 120 }",
                          QUrl(QStringLiteral("card.qml")));
        QQuickWindow window;
        window.setColor(Qt::white);
        window.resize(520, 520);
        // create() hands the object to the caller, and setParentItem sets only its visual parent.
        // The pointer is declared after the window and the engine so that the card is destroyed
        // before both.
        std::unique_ptr<QQuickItem> card(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(card, qPrintable(component.errorString()));
        card->setParentItem(window.contentItem());
        window.show();
        // Wait for the window to be on screen before anything is grabbed from it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The darkest tone in a part of the window (255: untouched white).
        const auto lightest = [](const QImage &image, const QRect &area) {
            // Starts from white, so an untouched area gives 255. QRect's bottom() and right() are
            // the last row and column inside it, which is why the loops use <=.
            int darkest = 255;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            return darkest;
        };
        // Set this variable to a folder to keep the grabbed pictures for looking at. Left unset,
        // nothing is written.
        const QString shots = qEnvironmentVariable("TAMSOR_SHOTS");
        // The card grows and then shrinks. A shadow left over from the larger size would show up
        // only in the second change.
        for (const QSize size : {QSize(200, 120), QSize(260, 200), QSize(180, 90)}) {
            card->setSize(size);
            const QImage image = window.grabWindow();
            // Grabbed pictures are in device pixels, so this also makes sure that the positions
            // tested below are the window's own coordinates.
            QCOMPARE(image.size(), QSize(520, 520));
            if (!shots.isEmpty())
                image.save(shots + QStringLiteral("/card-shadow-%1x%2.png").arg(size.width()).arg(size.height()));
            // The shadow reaches about 33 points around the card: the corner stays clear.
            QCOMPARE(lightest(image, QRect(0, 0, 100, 100)), 255);
            // Under the card's bottom edge and beside it, the shadow shows.
            const int below = 150 + size.height() + 8;
            // For the 200 by 120 card this is the pixel at 250, 278: centred, and 8 below the
            // bottom edge.
            QVERIFY2(lightest(image, QRect(150 + size.width() / 2, below, 1, 1)) < 250, "shadow under the card");
            // For the same card this is 354, 210: 4 beyond the right edge at half height. The
            // limit is looser here, and any visible trace of shadow is enough.
            QVERIFY2(lightest(image, QRect(150 + size.width() + 4, 150 + size.height() / 2, 1, 1)) < 254, "shadow beside it");
        }
    }

    // Images made ahead on a worker while the render thread may already ask for them: every
    // one comes out whole and right, and is made once (the same pixels on each later request).
    void imagesMadeAheadAreMadeOnce()
    {
        const QColor indigo(79, 70, 229, 56);
        // Odd and even sides are mixed, and since d % 2 picks the dither, both kinds of disc are
        // made. The 33 is small enough for the blur to weaken its middle.
        const QList<int> diameters{80, 81, 120, 200, 240, 33};
        for (const int d : diameters) {
            // The arguments must match the later requests exactly, or those would ask for
            // different images and the work done ahead would not be tested.
            Soft::prepareDisc(indigo, d, 30, d % 2 == 0);
            Soft::prepareShadow(QSize(d, d / 2 + 10), 12, 22, 0.45);
        }
        // Asked for at once from another thread, in the opposite order.
        QList<QImage> discs, shadows;
        // Only this thread writes the two lists, and the test reads them only after wait() has
        // returned, so they need no lock.
        std::unique_ptr<QThread> render(QThread::create([&] {
            // The loop runs backwards but prepends, so the lists end up in the order of diameters:
            // 33 is asked for first and ends last. Index i below relies on this.
            for (auto it = diameters.crbegin(); it != diameters.crend(); ++it) {
                discs.prepend(Soft::disc(indigo, *it, 30, *it % 2 == 0));
                shadows.prepend(Soft::shadow(QSize(*it, *it / 2 + 10), 12, 22, 0.45));
            }
        }));
        render->start();
        // This blocks the test's own thread without running its events, so making an image must
        // not depend on the main event loop. A deadlock shows up as a failure after 20 seconds.
        QVERIFY(render->wait(20000));
        for (int i = 0; i < diameters.size(); ++i) {
            const int d = diameters.at(i);
            const QImage &disc = discs.at(i);
            QCOMPARE(disc.size(), QSize(d + 2 * Soft::reach(30), d + 2 * Soft::reach(30)));
            const int c = disc.width() / 2;
            // Full strength in the middle, but for a disc too small for its blur to reach it.
            const int middle = disc.pixelColor(c, c).alpha();
            // The colour's opacity is 56. Discs of 80 and more reach it in the middle, within one
            // level, while the disc of 33 stays below it but is still clearly visible.
            QVERIFY2(d >= 80 ? std::abs(middle - 56) <= 1 : middle > 20 && middle < 56, qPrintable(QString::number(middle)));
            QCOMPARE(disc.pixelColor(0, 0).alpha(), 0);
            // constBits() gives an address, so this compares where the pixels are stored and not
            // what they are. Equal addresses prove that the kept image was shared and not made a
            // second time.
            QVERIFY(Soft::disc(indigo, d, 30, d % 2 == 0).constBits() == disc.constBits());
            const QImage &shadow = shadows.at(i);
            QCOMPARE(shadow.size(), QSize(d + 2 * Soft::reach(22), d / 2 + 10 + 2 * Soft::reach(22)));
            QCOMPARE(shadow.pixelColor(0, 0).alpha(), 0);
            QVERIFY(Soft::shadow(QSize(d, d / 2 + 10), 12, 22, 0.45).constBits() == shadow.constBits());
        }
        // Preparing what is already made changes nothing.
        const QImage made = Soft::disc(indigo, 80, 30, true);
        // Had this made the disc anew, the next request would return pixels at another address
        // than the copy held in made.
        Soft::prepareDisc(indigo, 80, 30, true);
        QVERIFY(Soft::disc(indigo, 80, 30, true).constBits() == made.constBits());
    }

    // The orb's pearl: a smooth disc lit from its upper left, dark at its lower right edge,
    // nothing outside it, its edge smoothed.
    void pearlIsLitFromTheUpperLeft()
    {
        const QColor mint(17, 180, 134);
        // All positions below are fractions of the diameter, so the same checks hold for a size
        // and its double.
        for (const int d : {44, 88}) {
            const QImage pearl = Pearl::image(d, mint);
            QCOMPARE(pearl.size(), QSize(d, d));
            // The pearl fills its square without a margin, so the corners fall outside the circle
            // and must be clear.
            QCOMPARE(pearl.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(pearl.pixelColor(d - 1, d - 1).alpha(), 0);
            // The brightest point is 0.34 across and 0.28 down, which at 44 is the pixel 14, 12.
            const QColor light = pearl.pixelColor(int(0.34 * d), int(0.28 * d));
            QVERIFY2(light.red() > 240 && light.green() > 240 && light.blue() > 240, qPrintable(light.name()));
            // Half way out from the light the pearl has its own colour.
            const QColor middle = pearl.pixelColor(int(0.34 * d + 0.375 * d * 0.6), int(0.28 * d + 0.375 * d * 0.8));
            // This pixel lies 0.375 of the diameter from the light, along the direction (0.6,
            // 0.8), whose length is 1. At 88 that is the pixel 49, 51. The limits are wide because
            // only the hue matters, not the exact shading.
            QVERIFY2(std::abs(middle.green() - 180) < 30 && middle.red() < 100, qPrintable(middle.name()));
            // At 0.8 both ways the point is 0.42 of the diameter from the centre. That is inside
            // the radius of 0.5, so it must be dark yet fully opaque.
            const QColor shade = pearl.pixelColor(int(0.8 * d), int(0.8 * d));
            QVERIFY2(shade.alpha() == 255 && shade.green() < 120 && shade.red() < 80, qPrintable(shade.name()));
            // The rim is smoothed: some pixel on it is partly covered.
            bool partly = false;
            // Walks the middle row inwards from the left. A hard edge would jump from 0 straight
            // to 255 and leave no partly covered pixel to find.
            for (int x = 0; x < d / 2 && !partly; ++x) {
                const int a = pearl.pixelColor(x, d / 2).alpha();
                partly = a > 0 && a < 255;
            }
            QVERIFY(partly);
        }
    }

    void unreadablePicturesGiveNothing()
    {
        // A web address is not fetched: it gives a null image, just as a missing file does.
        QVERIFY(Soft::picture(QUrl(QStringLiteral("https://example.com/a.jpg")), QSize(100, 100), 10).isNull());
        QVERIFY(Soft::picture(QUrl::fromLocalFile(QStringLiteral("/no/such/file.jpg")), QSize(100, 100), 10).isNull());
        // An unreadable picture has an invalid size, which a caller can tell from a real one
        // without loading the picture.
        QVERIFY(!Soft::pictureSize(QUrl(QStringLiteral("data:image/png;base64,AAAA"))).isValid());
        const QUrl sample(QStringLiteral("qrc:/qt/qml/Tamsor/Shell/gallery/sample.jpg"));
        QCOMPARE(Soft::pictureSize(sample), QSize(640, 360));
        // The counterpart to the refusals above: a wide picture asked for in an upright frame does
        // give an image.
        QCOMPARE(Soft::picture(sample, QSize(90, 160), 26).isNull(), false);
    }

    // The glide walked step by step as its clock wakes, on time or late (a busy machine): each
    // step shows a change of about `step` (never much more, so the eye sees a glide), it turns
    // at both ends, and a whole glide there and back takes about 2/step wake-ups.
    void driftWakesOncePerStep_data()
    {
        // The leg is the seconds one way takes, the step is the share of the glide shown at once,
        // and late is how many seconds after its due time each wake-up comes.
        QTest::addColumn<double>("leg");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("late");
        QTest::newRow("aura, OpenGL") << 16.0 << 32.0 / 1280 << 0.0;
        QTest::newRow("aura, OpenGL, late wake-ups") << 16.0 << 32.0 / 1280 << 0.004;
        // Steps of 1/16 make 16 moves each way, so about 32 wake-ups for the whole round.
        QTest::newRow("aura, drawn by the processor") << 16.0 << 1.0 / 16 << 0.0;
        QTest::newRow("aura, drawn by the processor, late") << 16.0 << 1.0 / 16 << 0.03;
        QTest::newRow("short leg, big steps, late") << 2.0 << 1.0 / 3 << 0.05;
        QTest::newRow("whole glide in one step") << 5.0 << 1.0 << 0.0;
        QTest::newRow("whole glide in one step, late") << 0.2 << 1.0 << 0.01;
    }
    void driftWakesOncePerStep()
    {
        QFETCH(double, leg);
        QFETCH(double, step);
        QFETCH(double, late);
        // The time is simulated: now is moved on by hand, so a round of 32 seconds is walked
        // without waiting. What is on screen is held in shown, which lags behind the glide between
        // wake-ups.
        double now = 0, shown = 0, biggest = 0, highest = 0;
        int wakes = 0;
        while (now < 2 * leg) {
            // Asks from what is shown, not from the glide's present value, so movement that has
            // built up since the last drawing counts towards the next step.
            const double due = Drift::nextStepAt(now, shown, step, leg);
            // A due time that did not move forward would make a real clock wake without pause, and
            // this loop would never end.
            QVERIFY2(due > now, qPrintable(QStringLiteral("stuck at %1 s").arg(now)));
            // Nor may the next step lie more than a full round away, or the glide would appear to
            // have stopped.
            QVERIFY2(due <= now + 2 * leg, qPrintable(QStringLiteral("no step after %1 s").arg(now)));
            now = due + late;
            const double value = Drift::valueAt(now, leg);
            biggest = std::max(biggest, std::abs(value - shown));
            highest = std::max(highest, value);
            shown = value;
            ++wakes;
            // A generous cap that ends the loop if steps become tiny. With steps of 1/16 it is 10
            // × 36, or 360 wake-ups, where about 32 are expected.
            QVERIFY2(wakes <= 10 * int(2 / step + 4), "the clock keeps waking without moving");
        }
        // The top may be passed between two wake-ups, so the highest value seen need only come
        // within one step of 1.
        QVERIFY2(highest > 1 - step, qPrintable(QString::number(highest)));
        // A late step shows what the glide moved in the lateness too, at its steepest 1.72 / leg.
        QVERIFY2(biggest <= step + 1.75 * late / leg + 1e-6, qPrintable(QString::number(biggest)));
        // For steps of 1/16 this is 32, and 31 to 36 wake-ups pass. The room is for the turns at
        // both ends and for late wake-ups.
        const int least = int(std::floor(2 / step));
        QVERIFY2(wakes >= least - 1 && wakes <= least + 4, qPrintable(QString::number(wakes)));
    }

    void driftValues_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("value");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("half way there") << 8.0 << 0.5;
        QTest::newRow("there") << 16.0 << 1.0;
        QTest::newRow("half way back") << 24.0 << 0.5;
        QTest::newRow("back") << 32.0 << 0.0;
        // A round lasts 32 seconds, so 48 is 16 seconds into the second one, at the far end again.
        QTest::newRow("next round") << 48.0 << 1.0;
        // Times before the start are held at 0. Mirroring them would show the glide already under
        // way.
        QTest::newRow("before the start") << -3.0 << 0.0;
    }
    void driftValues()
    {
        QFETCH(double, seconds);
        QFETCH(double, value);
        QVERIFY2(std::abs(Drift::valueAt(seconds, 16) - value) < 1e-6, qPrintable(QString::number(Drift::valueAt(seconds, 16))));
        // Eased: slow at the ends.
        QVERIFY(Drift::valueAt(1, 16) < 1.0 / 16 / 2);
    }

    // The clock runs on screen only: held, it stands still and goes on from where it was.
    void driftRunsOnlyWhileShown()
    {
        Drift drift;
        // One way takes 0.2 s and the step is the whole glide, so at() changes only between 0 and
        // 1, and each change can be waited for by its exact value.
        drift.setLeg(0.2);
        drift.setStep(1);
        QSignalSpy changes(&drift, &Drift::atChanged);
        drift.setRunning(true);
        // The 20 seconds are only a limit for a busy machine, as the wait ends as soon as the
        // value is reached.
        QTRY_COMPARE_WITH_TIMEOUT(drift.at(), 1.0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(drift.at(), 0.0, 20000);
        drift.setRunning(false);
        const int steps = drift.steps();
        // Each step must send exactly one change signal: an extra one would cause needless
        // redrawing, and a missing one would leave the screen behind.
        QCOMPARE(steps, changes.count());
        drift.setRunning(true);
        QTRY_COMPARE_WITH_TIMEOUT(drift.at(), 1.0, 20000);
        // Exactly one step after the hold shows that the glide went on from 0 to 1, without
        // catching up on the time it stood still.
        QCOMPARE(drift.steps(), steps + 1);
    }

    // Each pixel of a small soft image repeated, so a renderer draws it at the size shown as is.
    void enlargedRepeatsEachPixel()
    {
        // In this format the colours are already multiplied by the opacity, so no channel may
        // exceed its alpha. The values below keep to that, for example 10 with 20.
        QImage small(2, 2, QImage::Format_ARGB32_Premultiplied);
        small.setPixel(0, 0, qRgba(10, 0, 0, 20));
        small.setPixel(1, 0, qRgba(0, 30, 0, 40));
        small.setPixel(0, 1, qRgba(0, 0, 50, 60));
        small.setPixel(1, 1, qRgba(0, 0, 0, 0));
        const QImage big = Soft::enlarged(small, 3);
        QCOMPARE(big.size(), QSize(6, 6));
        for (int y = 0; y < 6; ++y) {
            // Whole-number division maps columns 0 to 2 to pixel 0 and 3 to 5 to pixel 1.
            // Comparing raw pixels also shows that nothing was blended between neighbours.
            for (int x = 0; x < 6; ++x)
                QCOMPARE(big.pixel(x, y), small.pixel(x / 3, y / 3));
        }
        // Enlarging by one must hand back the same stored pixels, not a copy, which the equal
        // addresses show.
        QCOMPARE(Soft::enlarged(small, 1).constBits(), small.constBits());
        QVERIFY(Soft::enlarged(QImage(), 2).isNull());
    }
};

// The window and the drift clock need the application object this sets up. The moc output has to
// follow the class, because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestKit)
#include "tst_kit.moc"
