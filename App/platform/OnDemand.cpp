/*
 * Keeps one process-wide table from library name to load result, guarded by a mutex. load() and
 * resolve() both go through library(), which fills the table on first request.
 */
#include "OnDemand.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>
#include <dlfcn.h>

Q_LOGGING_CATEGORY(lcOnDemand, "tamsor.ondemand")

namespace OnDemand {

namespace {

QMutex &guard()
{
    static QMutex m;
    return m;
}

// Loaded libraries (or nullptr for one that failed), kept for the life of the process.
QHash<QByteArray, QLibrary *> &loaded()
{
    static QHash<QByteArray, QLibrary *> libraries;
    return libraries;
}

QLibrary *library(const char *name)
{
    // Held through the load itself, so threads asking for one name share a single load. The mutex
    // is not recursive: a library's static initialisers must not call back into load() or
    // resolve().
    QMutexLocker lock(&guard());
    auto &all = loaded();
    // Comparing iterators tells a stored nullptr, an earlier failure, from a name not yet asked
    // for.
    if (auto it = all.constFind(name); it != all.constEnd())
        return *it;
    auto *lib = new QLibrary(libraryDir() + QLatin1Char('/') + QLatin1String("lib") + QLatin1String(name));
    if (!lib->load()) {
        qCWarning(lcOnDemand) << "cannot load" << name << lib->errorString();
        delete lib;
        lib = nullptr;
    }
    all.insert(name, lib);
    return lib;
}

} // namespace

QString libraryDir()
{
    static const QString dir = [] {
        Dl_info info{};
        // dladdr() finds the file containing this very function; canonicalPath() then resolves
        // symlinks and gives its folder.
        if (dladdr(reinterpret_cast<const void *>(&libraryDir), &info) && info.dli_fname)
            return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
        return QString();
    }();
    return dir;
}

QString qmlDir()
{
    // For example, /opt/app/lib becomes /opt/app/qml.
    return QDir::cleanPath(libraryDir() + QStringLiteral("/../qml"));
}

bool load(const char *name)
{
    return library(name) != nullptr;
}

QFunctionPointer resolve(const char *name, const char *symbol)
{
    auto *lib = library(name);
    if (!lib)
        return nullptr;
    const auto fn = lib->resolve(symbol);
    if (!fn)
        qCWarning(lcOnDemand) << name << "has no" << symbol;
    return fn;
}

} // namespace OnDemand
