#include "Symbols.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QPainter>
#include <QQuickImageProvider>
#include <QSvgRenderer>

namespace {
constexpr auto folder = "image://kit/";
constexpr auto resources = ":/qt/qml/Tamsor/Shell/icons/";

class KitImages : public QQuickImageProvider
{
public:
    KitImages() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const QImage image = Symbols::draw(id, requestedSize);
        if (size)
            *size = image.size();
        return image;
    }
};
struct Loaded
{
    QHash<QString, QString> files;
    QHash<QString, bool> fillable;
    QString fallback;
};
const Loaded &loaded()
{
    static const Loaded data = [] {
        Loaded d;
        QFile file(QStringLiteral(":/qt/qml/Tamsor/Shell/icons/symbols.tsv"));
        if (file.open(QIODevice::ReadOnly)) {
            const auto lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const auto &line : lines) {
                if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                    continue;
                const auto cols = line.split(QLatin1Char('\t'));
                if (cols.size() < 2)
                    continue;
                if (cols[0] == QLatin1String("*")) {
                    d.fallback = cols[1];
                    continue;
                }
                // A later row for the same name replaces the earlier one.
                d.files.insert(cols[0], cols[1]);
                d.fillable.insert(cols[0], cols.size() > 2 && cols[2].trimmed() == QLatin1String("fill"));
            }
        }
        // Also reached when the table can't be opened: every name then resolves to this icon.
        if (d.fallback.isEmpty())
            d.fallback = QStringLiteral("circle-dashed");
        return d;
    }();
    return data;
}
} // namespace

const QHash<QString, Symbols::Entry> &Symbols::table()
{
    static const QHash<QString, Entry> entries = [] {
        QHash<QString, Entry> t;
        const auto &d = loaded();
        for (auto it = d.files.cbegin(); it != d.files.cend(); ++it)
            t.insert(it.key(), Entry{it.value(), d.fillable.value(it.key())});
        return t;
    }();
    return entries;
}

const QString &Symbols::fallback()
{
    return loaded().fallback;
}

Symbols::Icon Symbols::resolve(const QString &name)
{
    const auto &t = table();
    // An exact match wins, even for a name ending in ".fill": its row already names the file
    // wanted, so filled stays false and url() looks in regular/ or bold/.
    if (auto it = t.constFind(name); it != t.cend())
        return {it->file, false, true};
    const bool wantsFill = name.endsWith(QLatin1String(".fill"));
    auto parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (wantsFill)
        parts.removeLast();
    // "person.crop.circle.fill" tries "person.crop.circle", "person.crop", then "person"; it is
    // filled only if the row that matched allows it.
    while (!parts.isEmpty()) {
        if (auto it = t.constFind(parts.join(QLatin1Char('.'))); it != t.cend())
            return {it->file, wantsFill && it->fillable, true};
        parts.removeLast();
    }
    return {fallback(), false, false};
}

QUrl Symbols::url(const QString &name, bool bold)
{
    const auto icon = resolve(name);
    // Filled wins over bold.
    const auto sub = icon.filled ? QLatin1String("fill/") : bold ? QLatin1String("bold/") : QLatin1String("regular/");
    return QUrl(QLatin1String(folder) + sub + icon.file + QLatin1String(".svg"));
}

QUrl Symbols::markUrl(const QString &name)
{
    // Marks skip the table, so an unknown name still gives an address, for which draw() returns a
    // null image.
    return QUrl(QLatin1String(folder) + QLatin1String("marks/") + name + QLatin1String(".svg"));
}

QString Symbols::file(const QUrl &url)
{
    if (url.scheme() != QLatin1String("image") || url.host() != QLatin1String("kit"))
        return {};
    // Only the kit's own icons: no way out of their folder.
    const QString path = QDir::cleanPath(url.path());
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("/..")) || path.contains(QLatin1String("/../")))
        return {};
    // The folder ends in a slash, so the path's leading one is dropped.
    return QLatin1String(resources) + path.mid(1);
}

QImage Symbols::draw(const QString &path, QSize requested)
{
    const QString resource = file(QUrl(QLatin1String(folder) + path));
    if (resource.isEmpty())
        return {};
    QSvgRenderer svg(resource);
    if (!svg.isValid())
        return {};
    const QSize own = svg.defaultSize();
    QSize size = requested;
    // An icon of 32 × 16 asked for at height 48 alone becomes 96 wide (48 · 32 / 16).
    if (size.width() <= 0 && size.height() <= 0)
        size = own;
    else if (size.width() <= 0)
        size.setWidth(own.height() > 0 ? int(std::lround(double(size.height()) * own.width() / own.height())) : size.height());
    else if (size.height() <= 0)
        size.setHeight(own.width() > 0 ? int(std::lround(double(size.width()) * own.height() / own.width())) : size.width());
    // Rounding can leave a side at 0: a 100 × 1 icon at width 20 gets height 0.
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

bool Symbols::mirrors(const QString &name)
{
    // Arrows and chevrons that point "forward" or "backward"; media controls keep their direction.
    const auto parts = name.split(QLatin1Char('.'));
    // Whole parts are compared: "chevron.forward" mirrors, "forward.end" does not.
    if (parts.isEmpty() || (parts.first() != QLatin1String("arrow") && parts.first() != QLatin1String("chevron")))
        return false;
    return parts.contains(QLatin1String("forward")) || parts.contains(QLatin1String("backward"));
}

Symbols *Symbols::create(QQmlEngine *engine, QJSEngine *)
{
    // The engine takes ownership of the provider.
    if (engine && !engine->imageProvider(QStringLiteral("kit")))
        engine->addImageProvider(QStringLiteral("kit"), new KitImages);
    static Symbols instance;
    // The instance is static, so the engine must not delete it.
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
