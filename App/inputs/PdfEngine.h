#pragma once
// What the document reader needs of a PDF library and a text recognizer. The implementation
// (QtPdf and Tesseract, both large) lives in a library of its own (tamsor_pdfengine) that is loaded the first time a PDF is
// read, so nothing else pays for them. One engine reads one document on one thread.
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

class PdfEngineFactory
{
public:
    virtual ~PdfEngineFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<PdfEngine> make() = 0;
};
