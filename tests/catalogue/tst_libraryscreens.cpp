// The prompt library screen, its prompt sheet and the photo-ideas screen in a window, in
// English and mirrored in Arabic, against the stand-in: what they show, that a row opens its
// sheet with the record, that "Use it" hands the card on, and screenshots under $TAMSOR_SHOTS.
#include "API.h"
#include "Appearance.h"
#include "Library.h"
#include "Library46.h"
#include "PhotoIdeas.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextLayout>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject listAnswer(bool arabic)
{
    QJsonArray items;
    const QStringList titles{u"Cinematic city at dusk"_s, u"A poster for a bakery opening with a long title that wraps"_s,
                             u"Three ideas for a job interview"_s, u"The perfect message for a wedding toast"_s};
    for (int i = 0; i < titles.size(); ++i)
        items.append(QJsonObject{{u"id"_s, u"c%1"_s.arg(i)},
                                 {u"title"_s, titles.at(i)},
                                 {u"titleAr"_s, QStringList{u"مدينة سينمائية عند الغروب"_s, u"ملصق لافتتاح مخبز بعنوان طويل يلتف على سطرين"_s,
                                                            u"ثلاث أفكار لمقابلة عمل"_s, u"الرسالة المثالية لحفل زفاف"_s}.at(i)},
                                 {u"summary"_s, u"A film still with warm light and deep colour, ready to make."_s},
                                 {u"cat"_s, QStringList{u"Travel"_s, u"Small business"_s, u"Careers"_s, u"Stories"_s}.at(i)},
                                 {u"catAr"_s, QStringList{u"سفر"_s, u"أعمال صغيرة"_s, u"وظائف"_s, u"قصص"_s}.at(i)},
                                 {u"src"_s, i % 2 ? u"sit"_s : u"trend"_s},
                                 {u"date"_s, u"2026-W50"_s}});
    Q_UNUSED(arabic);
    return {{u"items"_s, items}, {u"matches"_s, 1234}, {u"total"_s, 46149}, {u"trends"_s, 10035}, {u"situations"_s, 36114},
            {u"cats"_s, QJsonArray{obj(R"({"name": "Travel", "ar": "سفر", "count": 3550})"),
                                   obj(R"({"name": "Careers", "ar": "وظائف", "count": 2900})")}}};
}

QVariantMap photo(QColor colour)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(colour);
    return {{u"mime"_s, u"image/jpeg"_s}, {u"data"_s, u""_s}, {u"preview"_s, QVariant::fromValue(image)}};
}

void shoot(QQuickView &view, const QString &name)
{
    const auto dir = qEnvironmentVariable("TAMSOR_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(400); // pictures decode asynchronously, cards fade in
    view.grabWindow().save(dir + u'/' + name + u".png"_s);
}

QQuickItem *named(QQuickItem *root, const char *name)
{
    if (root->objectName() == QLatin1String(name))
        return root;
    return root->findChild<QQuickItem *>(QLatin1String(name));
}

// A visible item by objectName anywhere in the window, list rows and popups (which live in
// the overlay) included.
QQuickItem *visibleItem(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (auto *child : item->childItems())
        if (auto *found = visibleItem(child, name))
            return found;
    return nullptr;
}
QQuickItem *inWindow(QQuickView &view, const char *name)
{
    return visibleItem(view.contentItem(), QLatin1String(name));
}

// The texts of every visible item of that objectName.
void visibleTexts(QQuickItem *item, const QString &name, QStringList &out)
{
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        out << item->property("text").toString();
    for (auto *child : item->childItems())
        visibleTexts(child, name, out);
}
QStringList textsOf(QQuickView &view, const char *name)
{
    QStringList out;
    visibleTexts(view.contentItem(), QLatin1String(name), out);
    return out;
}

} // namespace

class TestLibraryScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandIn> s;

    std::unique_ptr<QQuickView> window(const QString &lang, const QByteArray &qml, QSize size)
    {
        Settings::set(u"lang"_s, lang);
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(u"qrc:/qt/qml"_s);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Appearance::shared().dark() ? QColor(0x11, 0x11, 0x14) : QColor(0xF6, 0xF5, 0xF2));
        view->resize(size);
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(u"qrc:/test/Scene.qml"_s));
        if (!component.isReady())
            qWarning() << component.errors();
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root)
            return nullptr;
        view->setContent(QUrl(), nullptr, root);
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        s = std::make_unique<StandIn>();
        QVERIFY(s->running());
        Settings::set(u"apiBase"_s, s->base().toString());
        API::reopenForTesting();
    }
    void init() { s->reset(); }

    void library_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ar") << u"ar"_s;
    }
    void library()
    {
        QFETCH(QString, lang);
        const bool ar = lang == "ar"_L1;
        auto list = StandIn::answer(u"lib"_s, 200, listAnswer(ar));
        list.insert(u"query"_s, QJsonObject{{u"action"_s, u"lib"_s}, {u"offset"_s, u"0"_s}});
        auto record = StandIn::answer(u"lib"_s, 200, obj(R"({"prompt": {
            "why": "It names the subject, the mood and the format.", "whyAr": "يسمّي الموضوع والجوّ والشكل.",
            "fields": [{"question": {"en": "Who is it for?", "ar": "لمن هو؟"}}, {"question": {"en": "Which mood?", "ar": "أي جوّ؟"}}],
            "prompt": "A cinematic city at dusk.\nWarm light, deep colour.", "promptAr": "مدينة سينمائية عند الغروب.\nضوء دافئ."}})"));
        record.insert(u"query"_s, QJsonObject{{u"action"_s, u"lib"_s}, {u"id"_s, u"c0"_s}});
        record.insert(u"delay"_s, 0.2);
        s->script(QJsonArray{list, record});

        auto view = window(lang, "import QtQuick\nimport Tamsor.Catalogue\nLibrary46Screen { property var used: null; onUse: card => used = card }",
                           QSize(420, 820));
        QVERIFY(view);
        auto *root = view->rootObject();
        auto *model = root->property("model").value<Library46 *>();
        QVERIFY(model);
        QTRY_VERIFY(!model->loading());
        QCOMPARE(model->items()->count(), 4);
        QTRY_COMPARE(named(root, "total")->property("text").toString(), Library46::grouped(46149));
        QTRY_COMPARE(named(root, "found")->property("text").toString(),
                 Library46::grouped(1234) + (ar ? u" نتيجة"_s : u" found"_s));
        QVERIFY(named(root, "countsLine")->property("text").toString().startsWith(Library46::grouped(10035)));
        shoot(*view, u"library-"_s + lang);

        // A tap on the first row opens its sheet, which asks for the record once.
        auto *row = inWindow(*view, "row");
        QVERIFY(row);
        const auto centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY(root->property("opened").value<Lib46Card>().id == u"c0"_s);
        QTRY_VERIFY(inWindow(*view, "opening") || inWindow(*view, "promptText"));
        QTRY_VERIFY(inWindow(*view, "promptText"));
        QCOMPARE(inWindow(*view, "promptText")->property("text").toString(),
                 ar ? u"مدينة سينمائية عند الغروب.\nضوء دافئ."_s : u"A cinematic city at dusk.\nWarm light, deep colour."_s);
        QCOMPARE(inWindow(*view, "promptText")->property("readOnly").toBool(), true);
        QVERIFY(inWindow(*view, "whyCard"));
        QVERIFY(inWindow(*view, "questionsCard"));
        shoot(*view, u"library-sheet-"_s + lang);

        // "Use it" closes the sheet and hands the card on.
        auto *use = inWindow(*view, "useIt");
        QVERIFY(use);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          use->mapToScene(QPointF(use->width() / 2, use->height() / 2)).toPoint());
        QTRY_VERIFY(!root->property("used").isNull() && root->property("used").isValid());
        QCOMPARE(root->property("used").value<Lib46Card>().id, u"c0"_s);
        QTRY_VERIFY(!inWindow(*view, "useIt"));
        int records = 0;
        for (const auto &r : s->requests())
            records += r.path.contains("&id="_L1);
        QCOMPARE(records, 1);
    }

    // The prompt sheet against the desktop's keys, in both languages: Escape and Ctrl+W close it
    // without using the card, Return is "Use it" (the sheet's default), Tab goes round inside it.
    void promptSheetKeys_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        for (const auto &lang : {u"en"_s, u"ar"_s})
            for (const auto &key : {u"Escape"_s, u"Ctrl+W"_s, u"Return"_s, u"Tab"_s})
                QTest::addRow("%s %s", qPrintable(key), qPrintable(lang)) << lang << key;
    }
    void promptSheetKeys()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        auto list = StandIn::answer(u"lib"_s, 200, listAnswer(lang == "ar"_L1));
        list.insert(u"query"_s, QJsonObject{{u"action"_s, u"lib"_s}, {u"offset"_s, u"0"_s}});
        auto record = StandIn::answer(u"lib"_s, 200, obj(R"({"prompt": {"why": "Clear.", "whyAr": "واضح.",
            "prompt": "A city at dusk.", "promptAr": "مدينة عند الغروب."}})"));
        record.insert(u"query"_s, QJsonObject{{u"action"_s, u"lib"_s}, {u"id"_s, u"c0"_s}});
        s->script(QJsonArray{list, record});
        auto view = window(lang, "import QtQuick\nimport Tamsor.Catalogue\nLibrary46Screen { property var used: null; onUse: card => used = card }",
                           QSize(420, 820));
        QVERIFY(view);
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        auto *root = view->rootObject();
        QTRY_VERIFY(inWindow(*view, "row"));
        auto *row = inWindow(*view, "row");
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTRY_VERIFY(inWindow(*view, "promptText"));
        auto *sheet = root->findChild<QObject *>(u"promptSheet"_s);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        const auto used = [root] { return root->property("used").isValid() && !root->property("used").isNull(); };

        if (key == "Tab"_L1) {
            auto *use = inWindow(*view, "useIt");
            bool reachedUse = false;
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(view.get(), Qt::Key_Tab);
                auto *at = view->activeFocusItem();
                QVERIFY(at);
                bool inside = false;
                for (auto *p = at; p && !inside; p = p->parentItem())
                    inside = p->inherits("QQuickPopupItem");
                QVERIFY2(inside, qPrintable(u"Tab left the sheet for "_s + at->objectName()));
                reachedUse = reachedUse || at == use;
            }
            QVERIFY(reachedUse);
            shoot(*view, u"library-sheet-keys-"_s + lang);
            QVERIFY(sheet->property("visible").toBool());
            QVERIFY(!used());
            return;
        }
        if (key == "Escape"_L1)
            QTest::keyClick(view.get(), Qt::Key_Escape);
        else if (key == "Ctrl+W"_L1)
            QTest::keyClick(view.get(), Qt::Key_W, Qt::ControlModifier);
        else
            QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(used(), key == "Return"_L1);
    }

    // Switched to Arabic while shown: the rows' badges, the category chips and the open sheet's
    // record are worded again at once.
    void wordsFollowALanguageSwitch()
    {
        Store::shared().setLang(u"en"_s);
        const auto restore = qScopeGuard([] { Store::shared().setLang(u"en"_s); });
        auto list = StandIn::answer(u"lib"_s, 200, listAnswer(false));
        list.insert(u"query"_s, QJsonObject{{u"action"_s, u"lib"_s}, {u"offset"_s, u"0"_s}});
        auto record = StandIn::answer(u"lib"_s, 200, obj(R"({"prompt": {
            "why": "It names the subject.", "whyAr": "يسمّي الموضوع.",
            "fields": [{"question": {"en": "Who is it for?", "ar": "لمن هو؟"}}],
            "prompt": "A city at dusk.", "promptAr": "مدينة عند الغروب."}})"));
        record.insert(u"query"_s, QJsonObject{{u"action"_s, u"lib"_s}, {u"id"_s, u"c0"_s}});
        s->script(QJsonArray{list, record});
        auto view = window(u"en"_s, "import QtQuick\nimport Tamsor.Catalogue\nLibrary46Screen {}", QSize(420, 820));
        QVERIFY(view);
        auto *root = view->rootObject();
        auto *model = root->property("model").value<Library46 *>();
        QTRY_VERIFY(!model->loading());
        QTRY_VERIFY(textsOf(*view, "badge").contains(u"· Situation"_s));
        QTRY_VERIFY(inWindow(*view, "cat-Travel"));
        QVERIFY(inWindow(*view, "cat-Travel")->property("title").toString().startsWith(u"Travel · "_s));
        auto *row = inWindow(*view, "row");
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTRY_VERIFY(inWindow(*view, "promptText"));
        QCOMPARE(inWindow(*view, "promptText")->property("text").toString(), u"A city at dusk."_s);

        Store::shared().setLang(u"ar"_s);
        QTRY_VERIFY(textsOf(*view, "badge").contains(u"· موقف"_s));
        QVERIFY(!textsOf(*view, "badge").contains(u"· Situation"_s));
        QTRY_VERIFY(inWindow(*view, "cat-Travel")->property("title").toString().startsWith(u"سفر · "_s));
        QTRY_COMPARE(inWindow(*view, "promptText")->property("text").toString(), u"مدينة عند الغروب."_s);
    }

    // A card's date reads as the service wrote it ("2026-W52") in the row's badge and in the
    // sheet's category line, after an Arabic category name too: laid out, its digits come
    // before its week, left to right.
    void dateReadsTheSameEverywhere_data()
    {
        QTest::addColumn<QString>("line");
        Lib46Card card;
        card.date = u"2026-W52"_s;
        card.src = u"trend"_s;
        card.catName = u"Travel"_s;
        QTest::newRow("English category line") << card.categoryLine();
        QTest::newRow("English badge") << Library::badge(card, false);
        card.catName = u"سفر"_s;
        QTest::newRow("Arabic category line") << card.categoryLine();
        QTest::newRow("Arabic badge") << Library::badge(card, true);
    }
    void dateReadsTheSameEverywhere()
    {
        QFETCH(QString, line);
        QTextLayout layout(line, QGuiApplication::font());
        layout.beginLayout();
        const QTextLine first = layout.createLine();
        layout.endLayout();
        QVERIFY(first.isValid());
        const int year = int(line.indexOf(u"2026"_s));
        const int week = int(line.indexOf(u"W52"_s));
        QVERIFY(year >= 0 && week > year);
        // Where the caret stands after each character of the date (the edges of the date are
        // where two directions meet, and say nothing): left to right, each after the one before.
        QVERIFY2(first.cursorToX(year + 1) < first.cursorToX(week + 1),
                 qPrintable(u"the week drawn before the year in "_s + line));
        for (int i = year + 1; i < week + 2; ++i)
            QVERIFY2(first.cursorToX(i) < first.cursorToX(i + 1), qPrintable(QString::number(i)));
    }

    void photoIdeas_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("failed");
        QTest::newRow("en") << u"en"_s << false;
        QTest::newRow("ar") << u"ar"_s << false;
        QTest::newRow("en, failed") << u"en"_s << true;
        QTest::newRow("ar, failed") << u"ar"_s << true;
    }
    void photoIdeas()
    {
        QFETCH(QString, lang);
        QFETCH(bool, failed);
        const bool ar = lang == "ar"_L1;
        Settings::set(u"lang"_s, lang);
        PhotoIdeas ideas(ar ? u"اصنع شيئًا جميلًا من صور رحلتي إلى البحر مع العائلة في الصيف الماضي، بألوان دافئة"_s
                            : u"Make something lovely from the photos of our trip to the sea with the family last summer, warm colours"_s,
                         {photo(QColor(0x3b, 0x82, 0xf6)), photo(QColor(0xf5, 0x9e, 0x0b))});
        auto view = window(lang, "import QtQuick\nimport Tamsor.Catalogue\nPhotoIdeasScreen { property var picked: []; onPick: (t, p, k) => picked = [t, p, k] }",
                           QSize(420, 820));
        QVERIFY(view);
        auto *root = view->rootObject();
        root->setProperty("ideas", QVariant::fromValue(static_cast<QObject *>(&ideas)));
        if (failed) {
            ideas.take(u"error"_s, obj(ar ? R"({"error": "تعذّر النظر إلى الصور الآن."})" : R"({"error": "Could not look at the photos just now."})"));
            QTRY_VERIFY(inWindow(*view, "errorLine"));
            QVERIFY(inWindow(*view, "retry"));
        } else {
            ideas.take(u"sees"_s, obj(ar ? R"({"sees": "صورتان لشاطئ عند الغروب."})" : R"({"sees": "Two photos of a beach at sunset."})"));
            ideas.take(u"idea"_s, obj(ar ? R"({"title": "ملصق فيلم", "text": "حوّل الصورة إلى ملصق فيلم.", "kind": "image"})"
                                         : R"({"title": "A film poster", "text": "Turn this photo into a dramatic film poster.", "kind": "image"})"));
            ideas.take(u"idea"_s, obj(ar ? R"({"title": "مقطع قصير", "text": "اجعل الصورة مقطعًا قصيرًا.", "kind": "video"})"
                                         : R"({"title": "A short clip", "text": "Bring the photo to life as a five-second clip.", "kind": "video"})"));
            // An error after ideas is kept but not shown.
            ideas.take(u"error"_s, obj(R"({"error": "late"})"));
            QTRY_VERIFY(inWindow(*view, "seesLine"));
            QVERIFY(!inWindow(*view, "errorLine"));
            QVERIFY(inWindow(*view, "thinking"));
        }
        shoot(*view, u"ideas-"_s + lang + (failed ? u"-error"_s : QString()));
        // "Make a picture": the first 60 characters as the title, all the words as the prompt.
        auto *make = inWindow(*view, "makePicture");
        QVERIFY(make);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          make->mapToScene(QPointF(make->width() / 2, make->height() / 2)).toPoint());
        QTRY_COMPARE(root->property("picked").toStringList().size(), 3);
        const auto picked = root->property("picked").toStringList();
        QCOMPARE(picked.at(0), ideas.pictureTitle()); // 60 user-perceived characters
        QCOMPARE(picked.at(1), ideas.text());
        QCOMPARE(picked.at(2), u"image"_s);
    }
};

QTEST_MAIN(TestLibraryScreens)
#include "tst_libraryscreens.moc"
