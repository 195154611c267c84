/*
 * Checks how the language is chosen from the stored "lang" setting and the system's list, and how
 * that choice then selects a text or the word for points. The tests steer both inputs through
 * Settings and Lang's testing hook, then read the result back through Lang or tr2. Both inputs
 * outlive a single test, so cleanup() resets them. The file has its own main() because the
 * settings names are set there before the tests run.
 */
#include "Lang.h"
#include "Settings.h"

#include <QTest>

class TestLang : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // QTest runs this after every data row, not just after each test, so a stored "ar" from
        // one row cannot decide the next.
        Settings::remove(QStringLiteral("lang"));
        Lang::setSystemLanguagesForTesting(std::nullopt);
    }

    void current_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: "lang" unset
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");
        const QVariant unset;
        QTest::newRow("system Arabic with region") << unset << QStringList{"ar-SA", "en-US"} << "ar";
        QTest::newRow("system Arabic with script") << unset << QStringList{"ar-Arab-EG"} << "ar";
        // Only the first system language decides: Arabic in second place does not win over en-GB.
        QTest::newRow("system English, Arabic second") << unset << QStringList{"en-GB", "ar"} << "en";
        QTest::newRow("no system languages") << unset << QStringList{} << "en";
        QTest::newRow("stored ar beats the system") << QVariant(QStringLiteral("ar")) << QStringList{"en-US"} << "ar";
        QTest::newRow("stored en beats the system") << QVariant(QStringLiteral("en")) << QStringList{"ar-SA"} << "en";
        QTest::newRow("stored other code returned unchanged") << QVariant(QStringLiteral("fr")) << QStringList{"ar"} << "fr";
        // The stored true is not a string, so the choice falls through to ar-SA and gives "ar".
        QTest::newRow("stored non-string is ignored") << QVariant(true) << QStringList{"ar-SA"} << "ar";
    }
    void current()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, system);
        // An invalid variant stands for a missing entry, so nothing is written and "lang" stays
        // unset.
        if (stored.isValid())
            Settings::set(QStringLiteral("lang"), stored);
        Lang::setSystemLanguagesForTesting(system);
        QTEST(Lang::current(), "expected");
    }

    void onlyArabicPicksTheArabicText()
    {
        const auto en = QStringLiteral("Done"), ar = QString::fromUtf8("تم");
        // "fr" is a code that current() returns as it is, yet tr2 has no text for it and gives the
        // English one.
        for (const auto &[code, expected] : {std::pair{"ar", ar}, std::pair{"en", en}, std::pair{"fr", en}}) {
            Settings::set(QStringLiteral("lang"), QString::fromLatin1(code));
            QCOMPARE(tr2(en, ar), expected);
        }
    }

    // A count of one point reads "1 point", never "1 points"; Arabic has one word for all.
    void pointsWord_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("brief");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << "en" << qint64(1) << false << "point";
        QTest::newRow("none") << "en" << qint64(0) << false << "points";
        QTest::newRow("two") << "en" << qint64(2) << false << "points";
        QTest::newRow("eleven") << "en" << qint64(11) << false << "points";
        // The singular is for exactly 1, not for a magnitude of 1: -1 takes "points".
        QTest::newRow("minus one") << "en" << qint64(-1) << false << "points";
        QTest::newRow("one, brief") << "en" << qint64(1) << true << "pt";
        QTest::newRow("twelve, brief") << "en" << qint64(12) << true << "pts";
        QTest::newRow("Arabic one") << "ar" << qint64(1) << false << "نقطة";
        QTest::newRow("Arabic twelve, brief") << "ar" << qint64(12) << true << "نقطة";
    }
    void pointsWord()
    {
        QFETCH(QString, lang);
        QFETCH(qint64, count);
        QFETCH(bool, brief);
        Settings::set(QStringLiteral("lang"), lang);
        QTEST(Lang::pointsWord(count, brief), "expected");
    }

    void storedLanguageSurvivesARelaunch()
    {
        Settings::set(QStringLiteral("lang"), QStringLiteral("ar"));
        Settings::reopenForTesting();
        // The system says English here, so "ar" can only come from the value read back after the
        // reopening.
        Lang::setSystemLanguagesForTesting(QStringList{QStringLiteral("en-US")});
        QCOMPARE(Lang::current(), QStringLiteral("ar"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(Settings::organization));
    QCoreApplication::setApplicationName(QString::fromLatin1(Settings::application));
    QCoreApplication app(argc, argv);
    TestLang test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lang.moc"
