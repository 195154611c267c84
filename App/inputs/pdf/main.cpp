// tamsor-pdfread: reads one PDF for the document reader, in a process of its own, so that a
// document whose pages take gigabytes or hours to expand ends this process and never the app.
// The app limits its memory when starting it and ends it when a step runs too long or the
// document's time is up (DocPdf.cpp).
//
// Arguments: --limit N (the units worth gathering, at most 180,000), --scan-ms N (how long the
// recognizer may take over one page; 0 for no end). Input on stdin: the PDF's bytes. Output on
// stdout, one JSON object per line, flushed as it happens:
//   {"ready": true}                         the helper runs (before it reads its input)
//   {"opened": "ok", "pages": n} | {"opened": "locked" | "failed"}
//   {"step": "text" | "scan", "page": n}    a step on page n (from 0) begins
//   {"page": n, "text": text}               what page n gave (maybe empty; at most limit + 2
//                                           units, see PdfPages::keptOf)
//   {"skipped": n}                          blank pages past the recognition limit
//   {"end": true}                           the document was read as far as it is worth
#include "PdfEngine.h"
#include "PdfPages.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

void say(const QJsonObject &line)
{
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// The whole number after the argument named so, or the fallback.
qint64 argument(const QStringList &arguments, const QString &name, qint64 fallback)
{
    const qsizetype at = arguments.indexOf(name);
    bool ok = false;
    const qint64 value = at >= 0 ? arguments.value(at + 1).toLongLong(&ok) : 0;
    return ok && value >= 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype limit = argument(arguments, QStringLiteral("--limit"), PdfPages::gatherLimit);
    const qint64 scanMs = argument(arguments, QStringLiteral("--scan-ms"), 60'000);
    say({{QStringLiteral("ready"), true}});

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray data = in.readAll();

    const std::unique_ptr<PdfEngine> engine = makePdfEngine(scanMs);
    const PdfEngine::Opened opened = engine->open(data);
    if (opened != PdfEngine::Opened::Ok) {
        say({{QStringLiteral("opened"), opened == PdfEngine::Opened::Locked ? QStringLiteral("locked") : QStringLiteral("failed")}});
        return 0;
    }
    say({{QStringLiteral("opened"), QStringLiteral("ok")}, {QStringLiteral("pages"), engine->pageCount()}});
    PdfPages::Watcher watcher;
    watcher.starting = [](PdfPages::Step step, int page) {
        say({{QStringLiteral("step"), step == PdfPages::Step::Text ? QStringLiteral("text") : QStringLiteral("scan")},
             {QStringLiteral("page"), page}});
    };
    watcher.read = [](int page, const QString &text) {
        say({{QStringLiteral("page"), page}, {QStringLiteral("text"), text}});
    };
    const PdfPages::Gathered gathered = PdfPages::gather(*engine, watcher, limit);
    say({{QStringLiteral("skipped"), gathered.skipped}});
    say({{QStringLiteral("end"), true}});
    return 0;
}
