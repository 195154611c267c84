#pragma once
// The texts the Mine screen and its tiles derive: a tile's text preview without Markdown
// marks, a tile's badge, relative dates in the interface language. Pure functions (the
// language is read at each call); QML reaches them through the `MineText` singleton.
#include <QObject>
#include <QQmlEngine>
#include <QDateTime>
#include <QString>
#include <QUrl>

namespace MineTexts {
// The start of the answer as a tile shows it: its first `previewLength` characters, at most
// `previewUnits` UTF-16 units of them (a tile shows a few lines; a whole long answer would be
// laid out again whenever the tile moves, and one character of a million marks shaped at once),
// heading marks, bullets, "**", "__", backticks and "|" taken out, runs of empty lines made one
// line break, white space trimmed at both ends.
[[nodiscard]] QString plain(const QString &text);
constexpr qsizetype previewLength = 1000;
constexpr qsizetype previewUnits = 2 * previewLength;
// "Picture", "Video", "Song" for the media kinds, else the short name of the output kind.
[[nodiscard]] QString badge(const QString &mediaKind, const QString &kind);
// A stored date (seconds since 2001) as "yesterday", "2 hours ago", … in the language in force.
[[nodiscard]] QString relative(double date);
} // namespace MineTexts

class MineText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE QString plain(const QString &text) const { return MineTexts::plain(text); }
    Q_INVOKABLE QString badge(const QString &mediaKind, const QString &kind) const
    {
        return MineTexts::badge(mediaKind, kind);
    }
    Q_INVOKABLE QString relative(double date) const { return MineTexts::relative(date); }
    Q_INVOKABLE QString relativeTime(const QDateTime &when) const;
    // The address shown for a published build: "host/s/slug/".
    Q_INVOKABLE QString site(const QString &slug) const;
    // The image source of a tile's media ("image" or "video" at a file address): decoded off the
    // main thread at the size asked for, a video's first frame kept per file version. Empty when
    // there is nothing to show (another kind, no file).
    Q_INVOKABLE QString media(const QString &mediaKind, const QUrl &url, double round = 0) const;

    static MineText *create(QQmlEngine *engine, QJSEngine *);

private:
    MineText() = default;
};
