// tamsor-pdfread: reads one PDF for the document reader, in a process of its own, so that a
// document whose pages take gigabytes or hours to expand ends this process and never the app.
// The app limits its memory when starting it and ends it when a step runs too long
// (DocPdf.cpp).
//
// Input on stdin: the PDF's bytes. Output on stdout, one JSON object per line, flushed as it
// happens:
//   {"opened": "ok" | "locked" | "failed"}
//   {"step": "text" | "scan", "page": n}    a step on page n (from 0) begins
//   {"page": n, "text": text}               what page n gave (maybe empty)
//   {"skipped": n}                          blank pages past the recognition limit
//   {"end": true}                           the document was read to its end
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QByteArray data = in.readAll();

    const std::unique_ptr<PdfEngine> engine = makePdfEngine();
    const PdfEngine::Opened opened = engine->open(data);
    say({{QStringLiteral("opened"), opened == PdfEngine::Opened::Ok       ? QStringLiteral("ok")
                                    : opened == PdfEngine::Opened::Locked ? QStringLiteral("locked")
                                                                          : QStringLiteral("failed")}});
    if (opened != PdfEngine::Opened::Ok)
        return 0;
    PdfPages::Watcher watcher;
    watcher.starting = [](PdfPages::Step step, int page) {
        say({{QStringLiteral("step"), step == PdfPages::Step::Text ? QStringLiteral("text") : QStringLiteral("scan")},
             {QStringLiteral("page"), page}});
    };
    watcher.read = [](int page, const QString &text) {
        say({{QStringLiteral("page"), page}, {QStringLiteral("text"), text}});
    };
    const PdfPages::Gathered gathered = PdfPages::gather(*engine, watcher);
    say({{QStringLiteral("skipped"), gathered.skipped}});
    say({{QStringLiteral("end"), true}});
    return 0;
}
