#include "FrameReader.h"

namespace FrameReader {
namespace {
Length &lengthReader()
{
    static Length reader;
    return reader;
}
At &atReader()
{
    static At reader;
    return reader;
}
} // namespace

void install(Length length, At at)
{
    lengthReader() = std::move(length);
    atReader() = std::move(at);
}

QCoro::Task<std::optional<double>> length(QUrl url)
{
    if (!lengthReader())
        co_return std::nullopt;
    const Length reader = lengthReader();
    co_return co_await reader(std::move(url));
}

QCoro::Task<QImage> at(QUrl url, double seconds, QSize bound)
{
    if (!atReader())
        co_return QImage();
    const At reader = atReader();
    co_return co_await reader(std::move(url), seconds, bound);
}

} // namespace FrameReader
