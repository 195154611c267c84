#pragma once
// The app's QML modules as screens reach them: a module that the program does not link is
// loaded (its plugin, its library and what that links) the first time a file imports it, so a
// screen that is not on screen is named by its address and loaded by a Loader:
//
//     Loader { source: active ? Modules.file("Tamsor.Home", "HomeScreen.qml") : "" }
//
// An inline component (`sourceComponent: HomeScreen {}`) would import the module, and compile
// the screen with everything it uses, together with the file that holds the Loader.
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

class Modules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The address of file `name` of module `uri` (qrc:/qt/qml/<uri as path>/<name>), with the
    // module imported into this object's engine first; an empty address when it cannot be.
    Q_INVOKABLE QUrl file(const QString &uri, const QString &name) const;

    // `file`, a file that shows a web view, once the process is ready for its first one.
    Q_INVOKABLE QUrl webView(const QUrl &file) const;

    // Imports module `uri` into `engine` (once per engine); false when it cannot be found.
    static bool import(QQmlEngine &engine, const QString &uri);
};
