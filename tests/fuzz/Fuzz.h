#pragma once
// What every fuzz target shares: one application object for the whole run (timers, thread
// pools and Qt's text codecs need it; a GUI one where text is drawn), a check that stops the
// run with a message, and the input as text.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace Fuzz {

// gui: a GUI application (offscreen), for readers that lay out text with the platform's fonts.
inline void app(bool gui = false)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // Quiet: readers may warn on bad input, which is exactly what they are fed here.
        qSetMessagePattern(QString());
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type == QtFatalMsg) {
                std::fprintf(stderr, "fatal: %s\n", qPrintable(msg));
                std::abort();
            }
        });
        if (gui)
            new QGuiApplication(argc, argv);
        else
            new QCoreApplication(argc, argv);
    }
}

// A broken promise of the reader under test: report it and stop, so libFuzzer keeps the input.
inline void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace Fuzz
