// The display names of output kinds, long and short, in both languages, from C++ and from QML.
#include "Kinds.h"
#include "Settings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks that a kind of output and the stored language together give the right long name and short
// badge. A table drives direct calls into Kinds, each row storing its language first, and a second
// test goes through a QML object that joins the two names with a bar. Both tests hand the language
// over through Settings, which they share, so the setting is cleared between runs.
class TestKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and after every data row, so an Arabic row can't
    // leave its language behind for the next test.
    void cleanup() { Settings::remove(u"lang"_s); }

    void names_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("badge");
        // The badge comes last because it differs from the name in just two groups, posts and
        // websites; in the other rows the same word stands twice.
        const auto row = [](const char *tag, const QString &lang, const QString &kind, const QString &name,
                            const QString &badge) { QTest::newRow(tag) << lang << kind << name << badge; };
        row("video", u"en"_s, u"video"_s, u"Video"_s, u"Video"_s);
        row("image", u"en"_s, u"image"_s, u"Image"_s, u"Image"_s);
        row("music is a song both ways", u"en"_s, u"music"_s, u"Song"_s, u"Song"_s);
        row("marketing", u"en"_s, u"marketing"_s, u"Posts and ads"_s, u"Post"_s);
        row("social", u"en"_s, u"social"_s, u"Posts and ads"_s, u"Post"_s);
        row("plan", u"en"_s, u"plan"_s, u"Plan"_s, u"Plan"_s);
        row("business", u"en"_s, u"business"_s, u"Plan"_s, u"Plan"_s);
        row("research", u"en"_s, u"research"_s, u"Plan"_s, u"Plan"_s);
        row("web: website, badge code", u"en"_s, u"web"_s, u"Website"_s, u"Code"_s);
        row("code", u"en"_s, u"code"_s, u"Website"_s, u"Code"_s);
        row("email", u"en"_s, u"email"_s, u"Email"_s, u"Email"_s);
        row("writing", u"en"_s, u"writing"_s, u"Writing"_s, u"Writing"_s);
        // From here four rows land on the fallback: an empty kind, an unknown one, a capital
        // letter and a trailing space all read "Writing", because kinds are matched without
        // tidying the text first.
        row("empty", u"en"_s, QString(), u"Writing"_s, u"Writing"_s);
        row("unknown", u"en"_s, u"podcast"_s, u"Writing"_s, u"Writing"_s);
        row("exact case", u"en"_s, u"Video"_s, u"Writing"_s, u"Writing"_s);
        row("exact, no trimming", u"en"_s, u"web "_s, u"Writing"_s, u"Writing"_s);
        row("ar video", u"ar"_s, u"video"_s, u"فيديو"_s, u"فيديو"_s);
        row("ar image", u"ar"_s, u"image"_s, u"صورة"_s, u"صورة"_s);
        row("ar music", u"ar"_s, u"music"_s, u"أغنية"_s, u"أغنية"_s);
        row("ar social", u"ar"_s, u"social"_s, u"منشورات وإعلانات"_s, u"منشور"_s);
        row("ar research", u"ar"_s, u"research"_s, u"خطة"_s, u"خطة"_s);
        row("ar web", u"ar"_s, u"web"_s, u"موقع"_s, u"كود"_s);
        row("ar email", u"ar"_s, u"email"_s, u"بريد"_s, u"بريد"_s);
        row("ar other", u"ar"_s, u"chat"_s, u"كتابة"_s, u"كتابة"_s);
        // Only "ar" selects Arabic.
        row("other language", u"fr"_s, u"video"_s, u"Video"_s, u"Video"_s);
    }

    void names()
    {
        QFETCH(QString, lang);
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, badge);
        Settings::set(u"lang"_s, lang);
        QCOMPARE(Kinds::name(kind), name);
        QCOMPARE(Kinds::shortName(kind), badge);
    }

    // Views call Kinds.name and Kinds.short, and the language is read at each call.
    void fromQml()
    {
        // Declared before the component and the object, so that it is destroyed after them.
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Tamsor.Studio
            QtObject {
                function both(kind) { return Kinds.name(kind) + "|" + Kinds.short(kind) }
            })",
                          QUrl(u"qrc:/kinds.qml"_s));
        // The caller owns what create() returns. A failed import or a syntax error gives null
        // here, and the next line prints the reason.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVariant out;
        Settings::set(u"lang"_s, u"en"_s);
        // Functions written in QML take and return QVariant, so the argument and the result are
        // wrapped as such.
        QMetaObject::invokeMethod(object.get(), "both", Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, u"web"_s));
        QCOMPARE(out.toString(), u"Website|Code"_s);
        Settings::set(u"lang"_s, u"ar"_s);
        QMetaObject::invokeMethod(object.get(), "both", Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, u"social"_s));
        QCOMPARE(out.toString(), u"منشورات وإعلانات|منشور"_s);
    }
};

QTEST_MAIN(TestKinds)
#include "tst_kinds.moc"
