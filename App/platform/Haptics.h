#pragma once
// Haptic feedback. Desktops have no haptic engine, so every call does nothing; screens still
// say where feedback belongs, so a device that has one needs only this file changed.
#include <QObject>
#include <QQmlEngine>

class Haptics : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE static void success() {}
    Q_INVOKABLE static void failure() {}
    Q_INVOKABLE static void warning() {}
    Q_INVOKABLE static void selection() {}
    Q_INVOKABLE static void light() {}
    Q_INVOKABLE static void medium() {}

    static Haptics *create(QQmlEngine *, QJSEngine *);

private:
    Haptics() = default;
};
