#pragma once
// The app entry: process set-up, the one window and its root view.
class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace TamsorAIApp {
// Whether the software scene graph was asked for (QT_QUICK_BACKEND); it wins over OpenGL.
bool softwareSceneGraph();
// Whether windows are drawn by the processor: the software scene graph, or OpenGL on a software
// rasterizer (no graphics driver, a virtual display), where every frame drawn costs the
// processor the whole window. Known for OpenGL once a loaded window's scene graph has started;
// false until then. Any thread.
bool drawsInSoftware();
// What the web engine, loaded with the first web view, needs set before the application object:
// the OpenGL scene graph and, when windows draw with OpenGL, shared contexts. Done when this
// library loads; nothing once the application object exists.
void readyForWebViews();
// The URL schemes of the app's own pages (WebSchemes.h), registered with the web engine; to be
// called before the process makes its first web engine object (the engine refuses them later).
// Loads the engine's library, so only where a web view or a print is about to start.
void registerWebSchemes();
// Before the first web view of a process: the app's URL schemes, and the shared OpenGL context
// the web engine draws through, made now when the start left it out (software scene graph).
// Main thread only.
void readyForWebViewNow();
// Names, attributes and environment every process of ours sets before the application object.
void prepare();
// Applies the interface language to the application: layout direction and default locale.
void applyLanguage();
// The import paths of the app's QML modules: those linked in, then those loaded on import.
void addImportPaths(QQmlEngine &engine);
// Loads the root window into the engine; nullptr when it fails to load.
QQuickWindow *load(QQmlApplicationEngine &engine);
// The whole app: one copy per user, one window.
int run(int &argc, char **argv);
} // namespace TamsorAIApp
