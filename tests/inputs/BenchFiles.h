#pragma once
// Files the document benchmarks read: written once into a temporary folder that lives as long
// as the benchmark.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace BenchFiles {

// The path of a new file of that name holding data.
inline QString write(const QString &name, const QByteArray &data)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
    return path;
}

} // namespace BenchFiles
