#pragma once
// Test-only: a stand-in for the desktop's xdg-email that records the arguments it was run with,
// one per entry, into a log, so tests can see what a mail hand-over would have passed on.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace FakeMail {

// Writes the fake program into binDir (to be put first on PATH); it logs to `log` and exits
// with exitCode. name: the program it plays ("xdg-open" for the opener of mailto: addresses).
inline void install(const QString &binDir, const QString &log, int exitCode = 0,
                    const QString &name = QStringLiteral("xdg-email"))
{
    QDir().mkpath(binDir);
    QFile script(binDir + QLatin1Char('/') + name);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '" + QFile::encodeName(log)
                 + "'\nexit " + QByteArray::number(exitCode) + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The arguments of the last run ({} when it never ran).
inline QStringList recorded(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto parts = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n--\n"));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace FakeMail
