#pragma once
// Symbol names, as screens and the service give them ("checkmark.circle.fill"), drawn with the
// free icon set the app ships (icons/, table in icons/symbols.tsv). A name not in the table is
// tried without ".fill" and then with its last parts dropped ("person.crop.circle" ->
// "person.crop" -> "person"); a name that still matches nothing draws a visible stand-in.
//
// Icons are drawn by the kit's own image source ("image://kit/<file under icons/>"), which
// renders the SVG at the size asked for: a file image would make Qt Quick load every image
// format plugin there is (PDF's included) for the first screen's first icon.
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Icon
    {
        QString file;   // icon file name without folder or ".svg"
        bool filled;    // the filled form is drawn
        bool known;     // false: the stand-in for an unknown name
    };
    [[nodiscard]] static Icon resolve(const QString &name);
    // The image of a symbol; bold draws thicker strokes.
    [[nodiscard]] static QUrl url(const QString &name, bool bold);
    // The image of a mark (icons/marks/<name>.svg: a provider's or a hub's logo).
    [[nodiscard]] static QUrl markUrl(const QString &name);
    // The resource file behind a kit image's address; empty for any other address.
    [[nodiscard]] static QString file(const QUrl &url);
    // Draws the kit's image at `path` (as in its address), at `requested` (either side 0 or
    // less: from the other, keeping the icon's proportions; neither: its own size).
    [[nodiscard]] static QImage draw(const QString &path, QSize requested);

    // For QML: the image source of a symbol, whether the name is known, and whether it
    // is an arrow or chevron pointing along the reading direction ("chevron.forward") and so
    // mirrors in Arabic. Names with "left" or "right" keep their direction: screens pick them
    // by language themselves.
    Q_INVOKABLE QUrl source(const QString &name, bool bold = false) const { return url(name, bold); }
    Q_INVOKABLE QUrl mark(const QString &name) const { return markUrl(name); }
    Q_INVOKABLE bool known(const QString &name) const { return resolve(name).known; }
    Q_INVOKABLE static bool mirrors(const QString &name);

    // Also gives the engine the kit's image source.
    static Symbols *create(QQmlEngine *engine, QJSEngine *);

private:
    Symbols() = default;
    struct Entry
    {
        QString file;
        bool fillable;
    };
    static const QHash<QString, Entry> &table();
    static const QString &fallback();
};
