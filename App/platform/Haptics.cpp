/*
 * Gives every QML engine the same static object.
 */
#include "Haptics.h"

Haptics *Haptics::create(QQmlEngine *, QJSEngine *)
{
    static Haptics instance;
    // Otherwise the engine could delete this static.
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
