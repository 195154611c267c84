// The code test runner through its helper program: the harness and its messages, the phases
// that fail, runaway code (time and memory), what the engine must not reach, and runs at once.
#include "CodeRunner.h"
#include "Lang.h"
#include "Store.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

using Results = QList<CodeRunner::Result>;

// Waiting runs a nested event loop until the task is done, so timers and process signals still
// arrive while the calling test stands still.
Results run(const QString &code, const QString &tests)
{
    return QCoro::waitFor(CodeRunner::run(code, tests));
}

// "name|ok|message" per result, for comparing whole runs at a glance.
QStringList rows(const Results &results)
{
    // The id is left out because it can't be known beforehand; runs() checks it separately.
    QStringList out;
    for (const auto &r : results)
        out << r.name + (r.ok ? QStringLiteral("|ok|") : QStringLiteral("|fail|")) + r.message;
    return out;
}

} // namespace

// The tests share two settings that outlive a single test: the language in Store and the path of
// the helper. Tests change them freely and rely on cleanup() to put them back.
class TestCodeRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If the helper is missing, Qt Test stops here and skips the rest, instead of letting run
    // after run fail with "Could not start".
    void initTestCase()
    {
        Store::shared().setLang(QStringLiteral("en"));
        QVERIFY2(QFileInfo(CodeRunner::helper()).isExecutable(), qPrintable(CodeRunner::helper()));
    }
    // Qt Test calls this after each test and each data row, even a failed one, so an Arabic row or
    // a fake helper can't leak into the next. The empty path brings back the real helper, which
    // twoAtOnce needs after helperDies.
    void cleanup()
    {
        Store::shared().setLang(QStringLiteral("en"));
        CodeRunner::setHelper({});
    }

    // Import lines, assignments to exports and bare require calls go as whole lines; of an export
    // only the keyword is cut, so that the declaration behind it remains. Nothing is left of a
    // source made of imports alone, not even a line break.
    void clean_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("imports and exports") << "import x from 'y';\n  \timport {a} from 'b'\nexport default function f() {}\nexport const g = 1;"
                                             << "function f() {}\nconst g = 1;";
        QTest::newRow("module lines") << "module.exports = f;\nexports.g = g;\nrequire('fs');\nf();"
                                      << "f();";
        // Removing this line would leave fs undefined further down. It stays and then fails in the
        // engine, as the first row of phases_data shows.
        QTest::newRow("a require assigned stays") << "const fs = require('fs');" << "const fs = require('fs');";
        QTest::newRow("mid-line export") << "x(); export default y; export z" << "x(); y; z";
        QTest::newRow("fences and types stay") << "```ts\nfunction f(a: number): number { return a }\n```"
                                               << "```ts\nfunction f(a: number): number { return a }\n```";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only removed lines") << "import a\nimport b" << "";
    }
    void clean()
    {
        QFETCH(QString, source);
        QFETCH(QString, cleaned);
        QCOMPARE(CodeRunner::clean(source), cleaned);
    }

    // Whole runs through the helper, each a row of name|ok|message.
    void runs_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tests");
        QTest::addColumn<QStringList>("expected");

        const QString add = QStringLiteral("function add(a, b) { return a + b; }");
        QTest::newRow("import and export default")
            << "import x from 'lib';\nexport default function add(a, b) { return a + b; }"
            << "test('adds', () => expect(add(1, 2)).toBe(3));" << QStringList{"adds|ok|"};
        // Code and tests are loaded one after the other, and a top-level const is no property of
        // the global object. The row pins that the tests can see it all the same.
        QTest::newRow("const across phases") << "const mul = (a, b) => a * b;" << "test('m', () => expect(mul(2, 3)).toBe(6));"
                                             << QStringList{"m|ok|"};
        QTest::newRow("one of two fails")
            << add << "test('one', () => expect(add(1, 1)).toBe(2));\ntest('two', () => expect(add(1, 2)).toBe(4));"
            << QStringList{"one|ok|", "two|fail|expected 4, got 3"};
        QTest::newRow("strings in JSON form") << "" << "test('s', () => expect('b').toBe('a'));"
                                              << QStringList{"s|fail|expected \"a\", got \"b\""};
        QTest::newRow("toEqual deep") << "" << "test('e', () => expect({a: [1, 2]}).toEqual({a: [1, 2]}));\ntest('f', () => expect([1]).toEqual([2]));"
                                      << QStringList{"e|ok|", "f|fail|expected [2], got [1]"};
        QTest::newRow("truthy and throw") << ""
                                          << "test('t', () => expect(0).toBeTruthy());\ntest('u', () => expect(() => 1).toThrow());\ntest('v', () => expect(() => { throw 1 }).toThrow());"
                                          << QStringList{"t|fail|expected something true, got 0", "u|fail|expected it to throw", "v|ok|"};
        // JSON has no form for undefined, so the message needs the plain word.
        QTest::newRow("undefined shown plainly") << "" << "test('u', () => expect(undefined).toBe(1));"
                                                 << QStringList{"u|fail|expected 1, got undefined"};
        QTest::newRow("a thrown string") << "" << "test('s', () => { throw 'plain words' });" << QStringList{"s|fail|plain words"};
        // The results fit a tolerance of half a unit in the last digit, with two digits unless
        // told otherwise: 0.004 is under 0.005 and passes, 0.006 is over it and fails. With one
        // digit the bound is 0.05, so 0.04 passes.
        QTest::newRow("close to")
            << ""
            << "test('a', () => expect(1.004).toBeCloseTo(1));\ntest('b', () => expect(1.006).toBeCloseTo(1));\ntest('c', () => expect(1.04).toBeCloseTo(1, 1));"
            << QStringList{"a|ok|", "b|fail|expected about 1, got 1.006", "c|ok|"};
        QTest::newRow("it") << add << "it('adds', () => expect(add(2, 2)).toBe(4));" << QStringList{"adds|ok|"};
        QTest::newRow("no tests") << add << "const nothing = 1;" << QStringList{};
        // The missing name is used inside the test's function, so the error fails that one test
        // and not the whole phase.
        QTest::newRow("missing code") << "" << "test('adds', () => expect(add(1, 2)).toBe(3));"
                                      << QStringList{"adds|fail|add is not defined"};
        QTest::newRow("a non-string name") << "" << "test(5, () => 1);" << QStringList{"|ok|"};
        // The test's function returns before the rejection counts, so the test passes.
        // Asynchronous failures go unseen by this harness.
        QTest::newRow("a promise is not awaited") << "" << "test('p', () => Promise.reject(new Error('x')));"
                                                  << QStringList{"p|ok|"};
        // The tests push a number into the harness's own list of records. Reading it back then
        // gives no results at all, by the rule that readBack_data checks for an array with a
        // number.
        QTest::newRow("a broken harness record")
            << "" << "__r.push(7);" << QStringList{};
    }
    void runs()
    {
        QFETCH(QString, code);
        QFETCH(QString, tests);
        QFETCH(QStringList, expected);
        const Results results = run(code, tests);
        QCOMPARE(rows(results), expected);
        for (const auto &r : results)
            QVERIFY(!r.id.isNull());
    }

    // A phase that fails is one failing row named for it; its message is the engine's.
    void phases_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tests");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // The last column is a piece to look for, not the whole message, since the rest is the
        // engine's wording.
        QTest::newRow("require assigned") << "const fs = require('fs');" << "test('a', () => 1);" << "en"
                                          << "The code didn't load" << "require";
        QTest::newRow("type annotations") << "function f(a: number): number { return a; }" << "test('a', () => 1);" << "en"
                                          << "The code didn't load" << "SyntaxError";
        QTest::newRow("tests with a syntax error") << "" << "test('a', () => 1);\ntest('b', () => {" << "en"
                                                   << "The tests didn't load" << "SyntaxError";
        // The first test has already passed when the second statement throws, but its row is given
        // up: the phase yields its one failing row and nothing else.
        QTest::newRow("a failing top-level statement drops earlier results")
            << "" << "test('a', () => 1);\nundefinedThing();" << "en" << "The tests didn't load" << "undefinedThing";
        QTest::newRow("a thrown string at the top") << "throw 'nope';" << "" << "en" << "The code didn't load" << "nope";
        QTest::newRow("arabic") << "function (" << "" << "ar" << QString::fromUtf8("لم يُحمَّل الكود") << "SyntaxError";
        // The empty text is contained in any message, so this row checks just the phase and the
        // failure.
        QTest::newRow("import() is not there") << "import('http://127.0.0.1:1/x.js');" << "" << "en"
                                               << "The code didn't load" << "";
    }
    void phases()
    {
        QFETCH(QString, code);
        QFETCH(QString, tests);
        QFETCH(QString, lang);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Store::shared().setLang(lang);
        const Results results = run(code, tests);
        // The count comes first because a failed QCOMPARE leaves the function, which keeps
        // results[0] from being read in an empty list.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].name, name);
        QVERIFY(!results[0].ok);
        QVERIFY2(results[0].message.contains(message), qPrintable(results[0].message));
    }

    // Nothing of the app or of the machine is there to reach.
    void nothingExposed_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::newRow("XMLHttpRequest") << "typeof XMLHttpRequest";
        QTest::newRow("require") << "typeof require";
        QTest::newRow("console") << "typeof console";
        QTest::newRow("Qt") << "typeof Qt";
        QTest::newRow("print") << "typeof print";
        QTest::newRow("fetch") << "typeof fetch";
        QTest::newRow("process") << "typeof process";
    }
    void nothingExposed()
    {
        QFETCH(QString, probe);
        // typeof gives 'undefined' for a name that doesn't exist instead of throwing, so a passing
        // test means that the name is absent.
        const Results results = run({}, QStringLiteral("test('probe', () => expect(%1).toBe('undefined'));").arg(probe));
        QCOMPARE(rows(results), QStringList{"probe|ok|"});
    }

    // Code that never ends is stopped, in whichever phase it loops; the app waits meanwhile.
    void endless_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tests");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("in the code") << "while (true) {}" << "" << "en" << "The code didn't load"
                                     << "It ran longer than 5 seconds and was stopped.";
        // The stop can't be caught by the script's own try and catch. Test functions run while the
        // tests load, so the loop is charged to that phase and not to a row called "loop".
        QTest::newRow("in a test, caught in vain")
            << "" << "test('loop', () => { try { while (true) {} } catch (e) {} });" << "en" << "The tests didn't load"
            << "It ran longer than 5 seconds and was stopped.";
        QTest::newRow("arabic") << "for (;;) {}" << "" << "ar" << QString::fromUtf8("لم يُحمَّل الكود")
                                << QString::fromUtf8("استغرق أكثر من ٥ ثوانٍ فأُوقف.");
    }
    void endless()
    {
        QFETCH(QString, code);
        QFETCH(QString, tests);
        QFETCH(QString, lang);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Store::shared().setLang(lang);
        // The event loop keeps turning while it runs.
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
        // A tick each 100 ms makes about 50 in the 5 seconds. Asking for more than 20 leaves room
        // for a slow machine, yet fails if run() blocks the event loop.
        tick.start(100);
        QElapsedTimer clock;
        clock.start();
        const Results results = run(code, tests);
        // The limit is 5 seconds; the other 3 are for starting the helper and ending it.
        QVERIFY2(clock.elapsed() < 8'000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ticks > 20);
        QCOMPARE(rows(results), QStringList{name + "|fail|" + message});
    }

    // A string that doubles without end reaches the helper's memory limit, not the app's.
    void memory()
    {
        // Doubling gets there fast: 30 rounds turn one character into 2^30, about a thousand
        // million. The loop is thus expected to end on memory, though the time bound holds either
        // way.
        QElapsedTimer clock;
        clock.start();
        const Results results = run(QStringLiteral("let s = 'x'; while (true) s = s + s;"), {});
        QVERIFY2(clock.elapsed() < 8'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].name, QStringLiteral("The code didn't load"));
        QVERIFY(!results[0].ok);
        // Stopped either by the limit (the helper dies) or by the engine's own refusal.
        QVERIFY2(!results[0].message.isEmpty(), qPrintable(results[0].message));
    }

    void noHelper()
    {
        QTemporaryDir dir;
        // The folder is new and empty, so this path surely names no file.
        CodeRunner::setHelper(dir.filePath(QStringLiteral("missing")));
        const Results results = run(QStringLiteral("function f() {}"), QStringLiteral("test('a', () => 1);"));
        QCOMPARE(rows(results), QStringList{"Could not start|fail|"});
        Store::shared().setLang(QStringLiteral("ar"));
        // value(0) gives a default Result for an empty list, so a missing row fails the comparison
        // instead of reading out of bounds.
        QCOMPARE(run({}, {}).value(0).name, QString::fromUtf8("تعذّر التشغيل"));
    }

    // A helper that dies before a word is "Could not start"; one that dies mid-phase used too much.
    void helperDies()
    {
        QTemporaryDir dir;
        const QString fake = dir.filePath(QStringLiteral("fake"));
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script reads its input to the end, announces two phases and kills itself. The last
        // phase announced was "code", so the failing row bears that phase's name.
        f.write("#!/bin/sh\ncat >/dev/null\necho '{\"phase\":\"harness\"}'\necho '{\"phase\":\"code\"}'\nkill -9 $$\n");
        // Closing writes the buffered script out, and Linux refuses to run a file that is still
        // open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        CodeRunner::setHelper(fake);
        QCOMPARE(rows(run({}, {})), QStringList{"The code didn't load|fail|It used too much memory and was stopped."});
    }

    // Two runs at once stay apart: each gets its own helper and its own results.
    void twoAtOnce()
    {
        // A QCoro task starts when it is called, so both runs are under way before either is
        // waited for.
        auto a = CodeRunner::run(QStringLiteral("function f() { return 1; }"), QStringLiteral("test('a', () => expect(f()).toBe(1));"));
        auto b = CodeRunner::run(QStringLiteral("function f() { return 2; }"), QStringLiteral("test('b', () => expect(f()).toBe(2));"));
        // The second is awaited first, so the first may finish with nobody waiting; its task keeps
        // the results until the next line. Tasks can only be moved, hence std::move.
        QCOMPARE(rows(QCoro::waitFor(std::move(b))), QStringList{"b|ok|"});
        QCOMPARE(rows(QCoro::waitFor(std::move(a))), QStringList{"a|ok|"});
    }

    // Text that is not an array of objects gives no results, and a single bad entry discards the
    // good ones beside it. Mistyped fields are milder: the row stays, with empty texts, and the
    // string "true" does not count as ok.
    void readBack_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("not JSON") << "nope" << QStringList{};
        QTest::newRow("an object") << "{\"name\":\"a\"}" << QStringList{};
        QTest::newRow("an array with a number") << "[{\"name\":\"a\",\"ok\":true},3]" << QStringList{};
        QTest::newRow("mistyped fields") << "[{\"name\":1,\"ok\":\"true\",\"message\":false}]" << QStringList{"|fail|"};
        QTest::newRow("empty") << "[]" << QStringList{};
    }
    void readBack()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        QCOMPARE(rows(CodeRunner::read(json)), expected);
    }

    // The text stays English although the language is Arabic. Passing tests are left out, and the
    // others are joined by semicolons as quoted name and message.
    void failures()
    {
        const Results results{{QUuid::createUuid(), "adds", false, "expected 4, got 3"},
                              {QUuid::createUuid(), "passes", true, ""},
                              {QUuid::createUuid(), "splits", false, "x is not defined"}};
        Store::shared().setLang(QStringLiteral("ar"));
        QCOMPARE(CodeRunner::failures(results),
                 QStringLiteral("These tests fail when run: \"adds\": expected 4, got 3; \"splits\": x is not defined. "
                                "Fix the code so every test passes; keep the tests unless one is wrong, and say which."));
    }
};

// No window is needed here, so a plain core application is enough; it supplies the event loop that
// waitFor() turns.
QTEST_GUILESS_MAIN(TestCodeRunner)
#include "tst_coderunner.moc"
