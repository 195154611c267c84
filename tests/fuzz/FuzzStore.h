#pragma once
// What the targets of the stores' files share: the input as a file of a folder of the run's own,
// and reading a store's file as the store does, with bounds small enough that fuzzed files meet
// them (or large ones, for a file written back, which is read whole).
#include "Fuzz.h"
#include "Stored.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace FuzzStore {

inline const Stored::Bounds small{64, 1 << 16, 1 << 30, 1 << 16};
inline const Stored::Bounds large{1 << 20, 1 << 30, 1 << 30, 1 << 16};

// The run's own folder.
inline QString folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

// The input written to `name` in the folder; its path, or empty when it could not be written.
inline QString file(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = QDir(folder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

// A store's file read as the store reads it: its items, and what it keeps as it was.
template<typename Item>
struct Opened
{
    QList<Item> items;
    Stored::Read read;
};

template<typename Item>
Opened<Item> open(const QString &path, const Stored::Bounds &bounds)
{
    Opened<Item> out;
    out.read = Stored::read(path, bounds, [&out](const Stored::Record &record) {
        std::optional<Item> item;
        const auto took = Item::read(record, item);
        Fuzz::check(took == Stored::Took::Item || !item, "a record not taken gives an item");
        if (item)
            out.items.append(*item);
        return took;
    });
    return out;
}

} // namespace FuzzStore
