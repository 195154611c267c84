#include "PageExport.h"

#include "Files.h"
#include "Page.h"
#include "PagePrinter.h"
#include "Lang.h"

#include <QDir>
#include <QJsonArray>

namespace PageExport {

QJsonObject body(const PageVersion &version, const QString &studioName)
{
    QJsonArray blocks;
    for (const PageBlock &block : version.blocks) {
        QJsonObject j = block.j;
        j.insert(QStringLiteral("type"), block.type);
        blocks.append(j);
    }
    QJsonObject b;
    b.insert(QStringLiteral("title"), version.title.isEmpty() ? studioName : version.title);
    b.insert(QStringLiteral("summary"), version.summary);
    b.insert(QStringLiteral("blocks"), blocks);
    b.insert(QStringLiteral("studio"), studioName);
    return b;
}

QString fileName(const QString &title, const QString &studio)
{
    const QString suffix = QStringLiteral(".pdf");
    for (const auto &name : {title, studio}) {
        const auto file = Files::titledName(name, suffix);
        if (!file.isEmpty())
            return file;
    }
    return tr2(QStringLiteral("Page"), QStringLiteral("صفحة")) + suffix;
}

QCoro::Task<std::optional<QUrl>> pdf(QPointer<Page> page, std::function<void(QString)> say)
{
    if (!page)
        co_return std::nullopt;
    // What goes out is read now: switching versions meanwhile changes nothing.
    const std::optional<PageVersion> version = page->page();
    if (!version)
        co_return std::nullopt;
    const QString studio = page->studio().name;
    const QJsonObject request = body(*version, studio);

    QString html;
    try {
        html = co_await API::shared().text(QStringLiteral("api/ai?action=page_html"), request);
    } catch (const std::exception &e) {
        say(API::sentenceOf(e));
        co_return std::nullopt;
    }
    QByteArray bytes;
    try {
        bytes = co_await PagePrinter::pdf(html);
    } catch (const PagePrinter::Error &e) {
        say(e.message);
        co_return std::nullopt;
    }
    const QString path = QDir(Files::tempDir()).filePath(fileName(version->title, studio));
    if (!Files::writeAtomic(path, bytes)) {
        say(tr2(QStringLiteral("Couldn't save the PDF."), QStringLiteral("تعذّر حفظ ملف PDF.")));
        co_return std::nullopt;
    }
    co_return QUrl::fromLocalFile(path);
}

} // namespace PageExport

PdfExport::PdfExport(QObject *parent)
    : QObject(parent)
{
}

namespace {

QCoro::Task<> exportFor(QPointer<PdfExport> owner, QPointer<Page> page, bool mail)
{
    // Named before the await: GCC 12 destroys a lambda made inside a co_await expression twice.
    std::function<void(QString)> say = [owner](const QString &text) {
        if (owner)
            Q_EMIT owner->say(text);
    };
    const std::optional<QUrl> url = co_await PageExport::pdf(page, say);
    if (owner && url)
        Q_EMIT owner->ready(*url, mail);
}

} // namespace

void PdfExport::start(Page *page, bool mail)
{
    exportFor(QPointer<PdfExport>(this), QPointer<Page>(page), mail);
}
