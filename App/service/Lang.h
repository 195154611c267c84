#pragma once
// The interface language: "ar" or "en" (or whatever code the "lang" setting holds; only "ar"
// selects Arabic). Read anew every time a text is built; the root view rebuilds on a change.
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <optional>

class Lang : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The language code in force; see current().
    Q_PROPERTY(QString current READ currentCode CONSTANT)
    // True when texts are Arabic and layouts mirror.
    Q_PROPERTY(bool arabic READ isArabic CONSTANT)

public:
    // The stored "lang" string when there is one, whatever it holds; else "ar" when the
    // system's first preferred language is Arabic, else "en".
    [[nodiscard]] static QString current();
    [[nodiscard]] static bool arabic() { return current() == QLatin1String("ar"); }
    // The member of a text pair for the language in force.
    [[nodiscard]] static QString pick(const QString &en, const QString &ar) { return arabic() ? ar : en; }

    // The word after a count of points: "point" for one, else "points" ("pt" and "pts" when
    // brief); Arabic "نقطة" for every count.
    [[nodiscard]] static QString pointsWord(qint64 count, bool brief = false);

    // The system's preferred languages, first first; tests replace them.
    static void setSystemLanguagesForTesting(std::optional<QStringList> languages);

    [[nodiscard]] QString currentCode() const { return current(); }
    [[nodiscard]] bool isArabic() const { return arabic(); }
    // The text pair rule for QML: t("Done", "تم").
    Q_INVOKABLE QString t(const QString &en, const QString &ar) const { return pick(en, ar); }
    // pointsWord() for QML: Lang.points(n), Lang.points(n, true).
    Q_INVOKABLE QString points(double count, bool brief = false) const { return pointsWord(qint64(count), brief); }

    static Lang *create(QQmlEngine *, QJSEngine *);

private:
    Lang() = default;
};

// Shorthand used next to each text pair in C++.
inline QString tr2(const QString &en, const QString &ar)
{
    return Lang::pick(en, ar);
}
