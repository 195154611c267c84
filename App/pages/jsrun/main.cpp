// tamsor-jsrun: runs a page's code against its tests in a bare script engine, in a process of
// its own so that code from the service can neither reach the app nor take it down.
//
// Input on stdin: one JSON object {"code": text, "tests": text}, both already cleaned of module
// syntax. Output on stdout, one JSON object per line, flushed as it happens:
//   {"phase": "harness" | "code" | "tests"}   a phase starts
//   {"error": text}                            an uncaught exception ended the phase
//   {"stopped": true}                          the time limit ended the phase
//   {"results": text}                          JSON.stringify of the recorded results
// The process limits its own address space; code that eats memory ends it (the app reads the
// missing last line as that). The engine gets nothing of ours: no extensions, no console, no
// network or file access, no module loading.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

namespace {

constexpr rlim_t addressLimit = rlim_t(1) << 30; // 1 GiB
constexpr std::chrono::seconds timeLimit{5};

// The test harness: the globals the tests are written against.
const char *const harness = R"JS(
var __r = [];
var __phase = "code";
function __enter(name) { __phase = name; __tell(name); }
function __eq(a, b) { return JSON.stringify(a) === JSON.stringify(b); }
function __s(v) {
  try { var t = JSON.stringify(v); if (typeof t === "string") return t; } catch (e) {}
  return String(v);
}
function expect(a) {
  return {
    toBe: function (b) { if (a !== b) throw new Error("expected " + __s(b) + ", got " + __s(a)); },
    toEqual: function (b) { if (!__eq(a, b)) throw new Error("expected " + __s(b) + ", got " + __s(a)); },
    toBeTruthy: function () { if (!a) throw new Error("expected something true, got " + __s(a)); },
    toThrow: function () {
      var threw = false;
      try { a(); } catch (e) { threw = true; }
      if (!threw) throw new Error("expected it to throw");
    },
    toBeCloseTo: function (b, d) {
      if (d === undefined) d = 2;
      if (!(Math.abs(a - b) <= Math.pow(10, -d) / 2))
        throw new Error("expected about " + String(b) + ", got " + String(a));
    }
  };
}
function test(name, fn) {
  try {
    fn();
    __r.push({ name: name, ok: true, message: "" });
  } catch (e) {
    var m = e !== null && e !== undefined ? e.message : undefined;
    __r.push({ name: name, ok: false, message: m ? String(m) : String(e) });
  }
}
var it = test;
)JS";

void say(const QJsonObject &line)
{
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Interrupts the engine once the time limit has passed, unless told to stand down first.
class Watchdog
{
public:
    explicit Watchdog(QJSEngine &engine)
        : m_thread([this, &engine] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, timeLimit, [this] { return m_over; }))
                engine.setInterrupted(true);
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::thread m_thread;
};

// Tells the app which phase runs, so that a helper that dies is named for it.
class Teller : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void tell(const QString &phase) const { say({{QStringLiteral("phase"), phase}}); }
};

// A parse of the source on its own: the engine's SyntaxError text, or nothing.
QString syntaxError(QJSEngine &engine, const QString &source)
{
    QJSValue check = engine.globalObject().property(QStringLiteral("Function"));
    const QJSValue made = check.callAsConstructor({QJSValue(source)});
    return made.isError() ? made.toString() : QString();
}

} // namespace

int main(int argc, char **argv)
{
    const rlimit limit{addressLimit, addressLimit};
    setrlimit(RLIMIT_AS, &limit);

    QCoreApplication app(argc, argv);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QJsonObject job = QJsonDocument::fromJson(in.readAll()).object();
    const QString code = job.value(QStringLiteral("code")).toString();
    const QString tests = job.value(QStringLiteral("tests")).toString();

    QJSEngine engine;
    Teller teller;
    QJSEngine::setObjectOwnership(&teller, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("__tell"), engine.newQObject(&teller).property(QStringLiteral("tell")));
    Watchdog watchdog(engine);
    teller.tell(QStringLiteral("harness"));
    if (engine.evaluate(QString::fromUtf8(harness)).isError())
        return 0;
    // Code and tests run as one script, as consecutive scripts would share their top-level
    // declarations; each is parsed on its own first, so a syntax error is named for its part.
    teller.tell(QStringLiteral("code"));
    for (const auto &[phase, source] : {std::pair{QStringLiteral("code"), code}, std::pair{QStringLiteral("tests"), tests}}) {
        const QString error = syntaxError(engine, source);
        if (engine.isInterrupted()) {
            say({{QStringLiteral("stopped"), true}});
            return 0;
        }
        if (!error.isEmpty()) {
            if (phase == QLatin1String("tests"))
                teller.tell(phase);
            say({{QStringLiteral("error"), error}});
            return 0;
        }
    }
    QStringList trace;
    const QJSValue value = engine.evaluate(code + QStringLiteral("\n;__enter(\"tests\");\n") + tests,
                                           QStringLiteral("page.js"), 1, &trace);
    if (engine.isInterrupted()) {
        say({{QStringLiteral("stopped"), true}});
        return 0;
    }
    if (value.isError() || !trace.isEmpty()) {
        // Parts that parse alone but clash together (a name declared by both) fail in the tests.
        if (value.errorType() == QJSValue::SyntaxError)
            teller.tell(QStringLiteral("tests"));
        say({{QStringLiteral("error"), value.toString()}});
        return 0;
    }
    const QJSValue results = engine.evaluate(QStringLiteral("JSON.stringify(__r)"));
    say({{QStringLiteral("results"), results.isString() ? results.toString() : QStringLiteral("[]")}});
    return 0;
}

#include "main.moc"
