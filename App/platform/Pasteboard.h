#pragma once
// The desktop clipboard, for the screens' copy actions.
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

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
    // Puts a web address on the clipboard as an address (text/uri-list) and as its text.
    Q_INVOKABLE static bool setAddress(const QUrl &url);
    // The clipboard's address when it holds one as an address (an empty URL otherwise).
    Q_INVOKABLE static QUrl address();
    // Puts a picture on the clipboard; false (and the clipboard untouched) for a null image.
    static bool setImage(const QImage &image);
    // Puts files on the clipboard the way file managers paste them, with their paths as text.
    static bool setFiles(const QList<QUrl> &files);

    static Pasteboard *create(QQmlEngine *, QJSEngine *);

private:
    Pasteboard() = default;
};
