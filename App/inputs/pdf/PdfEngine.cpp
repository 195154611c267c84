// The PDF engine: QtPdf for page texts and rendering, Tesseract for scanned pages. Built into
// the PDF helper program only.
#include "PdfEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The longer side of a page rendered for recognition, in pixels.
constexpr double renderSide = 2200;

// Where the recognition languages are installed.
QString languageFolder()
{
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) {
        if (QFileInfo::exists(QDir(prefix).filePath(QStringLiteral("tessdata"))))
            return QDir(prefix).filePath(QStringLiteral("tessdata"));
        return prefix;
    }
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

// Arabic, then English, as far as they are installed: "ara+eng", "ara", "eng" or nothing.
QString installedLanguages(const QString &folder)
{
    QStringList kept;
    for (const char *code : {"ara", "eng"}) {
        if (QFileInfo::exists(QDir(folder).filePath(QLatin1String(code) + QStringLiteral(".traineddata"))))
            kept << QLatin1String(code);
    }
    return kept.join(u'+');
}

class Engine final : public PdfEngine
{
public:
    // scanMs: how long one page may hold the recognizer (0: no end); what it found by then is kept.
    explicit Engine(qint64 scanMs) : m_scanMs(scanMs), m_document(nullptr) {}
    ~Engine() override
    {
        if (m_ocr)
            m_ocr->End();
    }

    Opened open(const QByteArray &data) override
    {
        m_data = data;
        m_buffer.setData(m_data);
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
        if (m_document.error() == QPdfDocument::Error::IncorrectPassword)
            return Opened::Locked;
        if (m_document.status() != QPdfDocument::Status::Ready)
            return Opened::Failed;
        return Opened::Ok;
    }

    int pageCount() override { return m_document.pageCount(); }

    QString pageText(int page) override { return m_document.getAllText(page).text(); }

    QString scan(int page) override
    {
        const QSizeF points = m_document.pagePointSize(page);
        const double longest = std::max(points.width(), points.height());
        if (!(longest > 0))
            return {};
        const double scale = renderSide / longest;
        const QSize size(std::max(1, int(std::lround(points.width() * scale))),
                         std::max(1, int(std::lround(points.height() * scale))));
        const QImage rendered = m_document.render(page, size);
        if (rendered.isNull())
            return {};
        // On white: pages without a background would otherwise come out transparent.
        QImage page8(rendered.size(), QImage::Format_RGB32);
        page8.fill(Qt::white);
        {
            QPainter painter(&page8);
            painter.drawImage(0, 0, rendered);
        }
        const QImage gray = page8.convertToFormat(QImage::Format_Grayscale8);
        tesseract::TessBaseAPI *ocr = recognizer();
        if (!ocr)
            return {};
        ocr->SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
        ocr->SetSourceResolution(std::max(70, int(std::lround(72 * scale))));
        tesseract::ETEXT_DESC monitor;
        if (m_scanMs > 0)
            monitor.set_deadline_msecs(int(std::min<qint64>(m_scanMs, std::numeric_limits<int>::max())));
        ocr->Recognize(&monitor);
        QStringList lines;
        std::unique_ptr<tesseract::ResultIterator> it(ocr->GetIterator());
        if (it) {
            do {
                const std::unique_ptr<char[]> line(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!line)
                    continue;
                const QString text = QString::fromUtf8(line.get()).trimmed();
                if (!text.isEmpty())
                    lines << text;
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        ocr->Clear();
        return lines.join(u'\n');
    }

private:
    // One recognizer per document, made for its first scanned page.
    tesseract::TessBaseAPI *recognizer()
    {
        if (m_ocrTried)
            return m_ocr.get();
        m_ocrTried = true;
        const QString folder = languageFolder();
        const QString languages = installedLanguages(folder);
        if (languages.isEmpty())
            return nullptr;
        auto ocr = std::make_unique<tesseract::TessBaseAPI>();
        const QByteArray path = QFile::encodeName(folder), codes = languages.toLatin1();
        if (ocr->Init(path.constData(), codes.constData(), tesseract::OEM_LSTM_ONLY) != 0)
            return nullptr;
        ocr->SetPageSegMode(tesseract::PSM_AUTO);
        // Tesseract's remarks about resolution and such would otherwise reach the log.
        ocr->SetVariable("debug_file", "/dev/null");
        m_ocr = std::move(ocr);
        return m_ocr.get();
    }

    const qint64 m_scanMs;
    QByteArray m_data;
    QBuffer m_buffer;
    QPdfDocument m_document;
    std::unique_ptr<tesseract::TessBaseAPI> m_ocr;
    bool m_ocrTried = false;
};

} // namespace

std::unique_ptr<PdfEngine> makePdfEngine(qint64 scanMs)
{
    return std::make_unique<Engine>(scanMs);
}
