#pragma once
// Prints a page's HTML (laid out by the service) into a numbered A4 PDF: pages of exactly
// 595.2 × 841.8 points, "i / N" in each footer, no document information. The web engine that
// lays it out is the on-demand library tamsor_pageprint, loaded with the first export.
//
// Main thread only.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <exception>

// One print in the on-demand library; it reports once, then may be deleted.
class PrintJob : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // The PDF, or an empty one and a sentence for the screen.
    void finished(const QByteArray &pdf, const QString &error);
};

namespace PagePrinter {

// A print that failed: a sentence for the screen.
struct Error : std::exception
{
    explicit Error(QString m)
        : message(std::move(m))
    {
    }
    QString message;
    const char *what() const noexcept override { return "page print failed"; }
};

// How long a print may take in all, load and layout included.
inline constexpr std::chrono::milliseconds limit{60'000};

// The PDF of the HTML. Throws Error.
QCoro::Task<QByteArray> pdf(QString html, std::chrono::milliseconds within = limit);

// The entry point the on-demand library exports.
using Start = PrintJob *(*)(const QString &html, int withinMs, QObject *parent);
inline constexpr const char *library = "tamsor_pageprint";
inline constexpr const char *entry = "tamsor_pageprint_start";

} // namespace PagePrinter
