// The block parser: a text fed in random pieces gives the blocks of the whole text, and what
// the stream has closed never changes afterwards; every block's inline text renders with its
// formatting nested no deeper than the renderer allows.
#include "Fuzz.h"
#include "Markdown.h"

#include <QRegularExpression>

namespace {
void checkDepth(const QString &source)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(?:i|b|s|a|code)[ >]"));
    int depth = 0;
    for (auto it = tag.globalMatch(inlineMarkdownText(source).html); it.hasNext();) {
        depth += it.next().capturedLength(1) ? -1 : 1;
        Fuzz::check(depth <= 33, "formatting nested too deep");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto seed = in.ConsumeIntegral<uint32_t>();
    const QString text = QString::fromStdString(in.ConsumeRemainingBytesAsString());

    const QList<Markdown::Block> whole = Markdown::blocks(text);

    Markdown::Stream stream;
    qsizetype at = 0;
    uint32_t s = seed | 1;
    while (at < text.size()) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        const qsizetype n = std::min<qsizetype>(text.size() - at, 1 + s % 300);
        stream.feed(QStringView(text).sliced(at, n));
        at += n;
        const auto &closed = stream.closed();
        Fuzz::check(closed.size() <= whole.size(), "more closed blocks than the whole text has");
        for (qsizetype i = 0; i < closed.size(); ++i)
            Fuzz::check(closed[i] == whole[i], "a closed block differs from the whole text's");
        Fuzz::check(stream.settledParagraph() >= 0, "negative settled length");
    }
    Fuzz::check(stream.closed() + stream.tail() == whole, "streamed blocks differ from the whole text's");
    for (const Markdown::Block &block : whole) {
        if (block.kind != Markdown::Block::Kind::Code)
            checkDepth(block.text);
        for (const QStringList &row : block.rows)
            for (const QString &cell : row)
                checkDepth(cell);
    }
    return 0;
}
