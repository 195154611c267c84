/*
 * Passes plain text to and from the system clipboard; CppOwnership keeps the QML engine from
 * deleting the static instance.
 */
#include "Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

void Pasteboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString Pasteboard::text()
{
    return QGuiApplication::clipboard()->text();
}

Pasteboard *Pasteboard::create(QQmlEngine *, QJSEngine *)
{
    static Pasteboard instance;
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
