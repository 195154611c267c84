#pragma once
// What the menu sheet does beyond opening other sheets. QML singleton; main thread.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class MenuActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // "Set up again": set-up counts as not done, so onboarding opens once the sheet closes.
    Q_INVOKABLE static void setUpAgain();
};
