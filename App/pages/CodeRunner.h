#pragma once
// Runs a page's code against its tests on this computer. The code comes from the service, so it
// never runs in the app: each run starts the helper program tamsor-jsrun (built with the app, in
// the libraries' folder), a bare script engine that limits its own memory and stops itself after
// 5 seconds; the app kills a helper that is still silent 2 seconds later. Every failure becomes
// one failing result named for what could not be done.
//
// Main thread only. `run` never throws. `TestRun` is the QML side: one per tests card.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <chrono>

namespace CodeRunner {

struct Result
{
    QUuid id;
    QString name;
    bool ok = false;
    // Why it failed; empty for a pass.
    QString message;
};

// The source without module syntax: lines starting with "import ", "module.exports",
// "exports." or "require(" (after spaces and tabs) go, then every "export default " and
// every "export " anywhere. Nothing else changes.
[[nodiscard]] QString clean(const QString &source);

// Cleans both and runs the tests against the code; results in the order the tests ran.
QCoro::Task<QList<Result>> run(QString code, QString tests);

// The results read back from the helper's JSON text: names and messages that are not strings
// are "", an "ok" that is not a boolean is false; anything but an array of objects gives none.
[[nodiscard]] QList<Result> read(const QString &json);

// The change request for the failed results: each as "name": message, joined by "; ", inside
// the fixed sentence. Always in English: it is written for the service.
[[nodiscard]] QString failures(const QList<Result> &results);

// The helper program; tests point it elsewhere. The time the app waits before killing it.
[[nodiscard]] QString helper();
void setHelper(const QString &path);
inline constexpr std::chrono::milliseconds patience{7'000};

} // namespace CodeRunner

// One tests card's runs: start() hands the results back through finished(). Runs of one object
// may overlap; each reports. An object that goes away first hears nothing.
class TestRun : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TestRun(QObject *parent = nullptr);

    Q_INVOKABLE void start(const QString &code, const QString &tests);
    // The change request for a list of {name, ok, message} results.
    Q_INVOKABLE static QString failures(const QVariantList &results);

Q_SIGNALS:
    // The results as {id, name, ok, message} maps.
    void finished(const QVariantList &results);
};
