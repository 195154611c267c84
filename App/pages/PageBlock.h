#pragma once
// One typed block of a page and one suggested next studio: plain values read from the
// service's events. A block keeps the service's JSON object as it came; nothing in it is
// interpreted here beyond the readers below, and none of it is ever evaluated.
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUuid>

struct PageBlock
{
    Q_GADGET
    QML_VALUE_TYPE(pageBlock)
    // A fresh identity per block made (never sent or stored).
    Q_PROPERTY(QUuid id MEMBER id)
    // The block type ("heading", "text", "table", …).
    Q_PROPERTY(QString type MEMBER type)
    // The block's whole object as the service sent it.
    Q_PROPERTY(QJsonObject j MEMBER j)
    // The block as plain text (copying, mail, sharing).
    Q_PROPERTY(QString plain READ plain)

public:
    QUuid id;
    QString type;
    QJsonObject j;

    PageBlock() = default;
    PageBlock(QString type, QJsonObject j);

    // The string under key; "" when it is missing or not a string.
    Q_INVOKABLE [[nodiscard]] QString s(const QString &key) const;
    // The list under key when every element is a string; else empty.
    Q_INVOKABLE [[nodiscard]] QStringList list(const QString &key) const;
    // "items" when every element is an object; else empty.
    [[nodiscard]] QList<QJsonObject> items() const;
    // The same for QML.
    Q_INVOKABLE [[nodiscard]] QJsonArray itemList() const;
    [[nodiscard]] QString plain() const;

    // Equal in type and content; the identity is not compared.
    friend bool operator==(const PageBlock &a, const PageBlock &b) { return a.type == b.type && a.j == b.j; }
};

struct NextStudio
{
    Q_GADGET
    QML_VALUE_TYPE(nextStudio)
    // The button text.
    Q_PROPERTY(QString label MEMBER label)
    // The key of the studio to open.
    Q_PROPERTY(QString studio MEMBER studio)
    // The request text to start it with.
    Q_PROPERTY(QString text MEMBER text)
    // The label followed by the studio key.
    Q_PROPERTY(QString id READ id)

public:
    QString label;
    QString studio = QStringLiteral("ask");
    QString text;

    NextStudio() = default;
    explicit NextStudio(const QJsonObject &o);
    [[nodiscard]] QString id() const { return label + studio; }

    friend bool operator==(const NextStudio &, const NextStudio &) = default;
};
size_t qHash(const NextStudio &n, size_t seed = 0) noexcept;

// One version of a page: what a make (first or steered) produced.
struct PageVersion
{
    QString title;
    QString summary;
    QList<PageBlock> blocks;
    std::optional<QString> steer; // none for a version made without a change request

    friend bool operator==(const PageVersion &, const PageVersion &) = default;
};
