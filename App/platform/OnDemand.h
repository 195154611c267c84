#pragma once
// Heavy parts of the app (FFmpeg, speech, OCR, …) loaded the first time they are needed rather
// than at start. Such a part is a library of its own (tamsor_on_demand in CMake) that nothing in
// the app links; the light module that needs it asks for an entry point by name:
//
//     using Recognise = QString (*)(const QImage &);
//     if (auto read = OnDemand::entry<Recognise>("tamsor_ocr", "tamsor_ocr_read"))
//         text = read(picture);
//
// and the library exports that entry with `extern "C"`. Loading happens once, on the calling
// thread; a library that cannot be loaded (missing, or a library it needs is missing) gives
// nullptr every time, with the reason logged once.
#include <QString>
#include <QtGlobal>

namespace OnDemand {

// The folder that holds the app's libraries (the one this library was loaded from).
[[nodiscard]] QString libraryDir();
// The folder of the app's QML modules, for the engine's import path: each module's qmldir and
// plugin, loaded when a file first imports the module.
[[nodiscard]] QString qmlDir();
// Whether the library is (now) loaded; loads it on the first call. Thread-safe.
bool load(const char *library);
// The exported function `symbol` of `library`, loading the library on first use; nullptr when
// either is missing. Thread-safe.
[[nodiscard]] QFunctionPointer resolve(const char *library, const char *symbol);

template<typename F>
[[nodiscard]] F entry(const char *library, const char *symbol)
{
    return reinterpret_cast<F>(resolve(library, symbol));
}

} // namespace OnDemand
