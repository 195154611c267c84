#pragma once
// The system clipboard for the screens' copy actions.
#include <QObject>
#include <QQmlEngine>
#include <QString>

class Pasteboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Puts text on the clipboard, replacing what was there.
    Q_INVOKABLE static void setText(const QString &text);
    // The clipboard's text ("" when it holds none).
    Q_INVOKABLE static QString text();

    static Pasteboard *create(QQmlEngine *, QJSEngine *);

private:
    Pasteboard() = default;
};
