#pragma once
// What the document reader needs of a PDF library and a text recognizer. The implementation
// (QtPdf and Tesseract, both large) lives only in the PDF helper program (tamsor-pdfread), so
// the app never maps them and a document that runs away takes the helper down, not the app.
// One engine reads one document on one thread.
#include <QByteArray>
#include <QString>
#include <memory>

class PdfEngine
{
public:
    enum class Opened { Ok, Failed, Locked };

    virtual ~PdfEngine() = default;
    virtual Opened open(const QByteArray &data) = 0;
    [[nodiscard]] virtual int pageCount() = 0;
    // The page's own text (empty when it has none).
    [[nodiscard]] virtual QString pageText(int page) = 0;
    // Text recognition of the rendered page: its lines joined with "\n"; empty when the page
    // can't be rendered or no recognition language is installed.
    [[nodiscard]] virtual QString scan(int page) = 0;
};

// The real engine (pdf/PdfEngine.cpp, in the helper only); the recognizer gives up on a page
// after scanMs milliseconds (0: never), keeping what it found.
[[nodiscard]] std::unique_ptr<PdfEngine> makePdfEngine(qint64 scanMs);
