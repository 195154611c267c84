#include "Symbols.h"

#include <QFile>

namespace {
constexpr auto folder = "qrc:/qt/qml/Tamsor/Shell/icons/";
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
                d.files.insert(cols[0], cols[1]);
                d.fillable.insert(cols[0], cols.size() > 2 && cols[2].trimmed() == QLatin1String("fill"));
            }
        }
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
    if (auto it = t.constFind(name); it != t.cend())
        return {it->file, false, true};
    const bool wantsFill = name.endsWith(QLatin1String(".fill"));
    auto parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (wantsFill)
        parts.removeLast();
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
    const auto sub = icon.filled ? QLatin1String("fill/") : bold ? QLatin1String("bold/") : QLatin1String("regular/");
    return QUrl(QLatin1String(folder) + sub + icon.file + QLatin1String(".svg"));
}

bool Symbols::mirrors(const QString &name)
{
    // Arrows and chevrons that point "forward" or "backward"; media controls keep their direction.
    const auto parts = name.split(QLatin1Char('.'));
    if (parts.isEmpty() || (parts.first() != QLatin1String("arrow") && parts.first() != QLatin1String("chevron")))
        return false;
    return parts.contains(QLatin1String("forward")) || parts.contains(QLatin1String("backward"));
}

Symbols *Symbols::create(QQmlEngine *, QJSEngine *)
{
    static Symbols instance;
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
