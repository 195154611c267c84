#pragma once
// The app entry: process set-up, the one window and its root view.
class QQmlApplicationEngine;
class QQuickWindow;

namespace TamsorAIApp {
// Names, attributes and environment every process of ours sets before the application object.
void prepare();
// Applies the interface language to the application: layout direction and default locale.
void applyLanguage();
// Loads the root window into the engine; nullptr when it fails to load.
QQuickWindow *load(QQmlApplicationEngine &engine);
// The whole app: one copy per user, one window.
int run(int &argc, char **argv);
} // namespace TamsorAIApp
