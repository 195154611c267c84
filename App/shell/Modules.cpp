/*
 * Turns a module name and a file name into a qrc address, first importing the module into the
 * asking engine by compiling a tiny probe component that names it.
 */
#include "Modules.h"
#include "TamsorAIApp.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcModules, "tamsor.modules")

bool Modules::import(QQmlEngine &engine, const QString &uri)
{
    // The engine remembers the modules it has imported; a second import costs a lookup.
    QQmlComponent probe(&engine);
    probe.setData(QStringLiteral("import QtQml\nimport %1\nQtObject {}\n").arg(uri).toUtf8(), QUrl());
    if (probe.isError()) {
        qCWarning(lcModules).noquote() << "cannot import" << uri << probe.errorString();
        return false;
    }
    return true;
}

QUrl Modules::file(const QString &uri, const QString &name) const
{
    auto *engine = qmlEngine(this);
    if (!engine || !import(*engine, uri))
        return {};
    // Tamsor.Home with HomeScreen.qml gives qrc:/qt/qml/Tamsor/Home/HomeScreen.qml; replace works
    // on a copy, since uri is const.
    return QUrl(QStringLiteral("qrc:/qt/qml/%1/%2").arg(QString(uri).replace(QLatin1Char('.'), QLatin1Char('/')), name));
}

QUrl Modules::webView(const QUrl &file) const
{
    TamsorAIApp::readyForWebViewNow();
    return file;
}
