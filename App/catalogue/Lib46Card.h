#pragma once
// One prompt card of the prompt library, also the catalogue's trending cards. The service
// sends Arabic alternatives beside some fields; the card keeps the one for the language in
// force when it was built.
#include <QHashFunctions>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <optional>

struct Lib46Card
{
    Q_GADGET
    QML_VALUE_TYPE(lib46Card)
    // Identity of the card; a fresh one when the service sent none.
    Q_PROPERTY(QString id MEMBER id)
    // Title shown on the card.
    Q_PROPERTY(QString title MEMBER title)
    // One-line summary under the title.
    Q_PROPERTY(QString summary MEMBER summary)
    // Category as the service names it; picks the card's picture.
    Q_PROPERTY(QString cat MEMBER cat)
    // Category as shown to the user.
    Q_PROPERTY(QString catName MEMBER catName)
    // Output kind of the prompt.
    Q_PROPERTY(QString kind MEMBER kind)
    // Date text of the card; undefined when the service sent none.
    Q_PROPERTY(QVariant date READ dateValue)
    // Where the card comes from.
    Q_PROPERTY(QString src MEMBER src)
    // The prompt sheet's category line: catName, then " · " and the date when there is one.
    Q_PROPERTY(QString categoryLine READ categoryLine)

public:
    QString id;
    QString title;
    QString summary;
    QString cat;
    QString catName;
    QString kind = QStringLiteral("general");
    std::optional<QString> date;
    QString src = QStringLiteral("trend");

    Lib46Card() = default;
    // Never fails; the language in force decides which alternatives are read.
    explicit Lib46Card(const QJsonObject &o);

    [[nodiscard]] QVariant dateValue() const { return date ? QVariant(*date) : QVariant(); }
    [[nodiscard]] QString categoryLine() const;
    // A date as the card shows it: one left-to-right run whatever the line around it, so
    // "2026-W52" reads the same after an Arabic category name as on its own.
    [[nodiscard]] static QString shownDate(const QString &date);

    friend bool operator==(const Lib46Card &, const Lib46Card &) = default;
};
size_t qHash(const Lib46Card &c, size_t seed = 0) noexcept;
