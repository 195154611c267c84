#pragma once
// The build's custom domain as the service reports it, and one published version of the build.
// Plain values made anew from each answer; the build session holds them.
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <optional>

// One DNS record the user adds at their registrar.
struct SiteDomainRecord
{
    Q_GADGET
    QML_VALUE_TYPE(siteDomainRecord)
    Q_PROPERTY(QString type MEMBER type)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(bool ok MEMBER ok)
    Q_PROPERTY(QString why MEMBER why)
    Q_PROPERTY(QString id READ id)

public:
    QString type;
    QString name;
    QString value;
    bool ok = false; // the service has seen the record in place
    QString why;

    // Type directly followed by name.
    [[nodiscard]] QString id() const { return type + name; }
    [[nodiscard]] static SiteDomainRecord fromJson(const QJsonObject &o);
    bool operator==(const SiteDomainRecord &) const = default;
};

struct SiteDomain
{
    Q_GADGET
    QML_VALUE_TYPE(siteDomain)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool live MEMBER live)
    // The address at this domain; undefined when the service gave none.
    Q_PROPERTY(QVariant url READ qmlUrl)
    // The records to add; undefined when the service sent none (not the same as an empty list).
    Q_PROPERTY(QVariant records READ qmlRecords)

public:
    using Record = SiteDomainRecord;

    QString name;
    bool live = false;
    std::optional<QUrl> url;
    std::optional<QList<Record>> records;

    // Nothing unless "name" is a text; "live" only as a real boolean; "url" only when it forms
    // an address; "records" only when it is a list of objects.
    [[nodiscard]] static std::optional<SiteDomain> parse(const QJsonObject &o);

    [[nodiscard]] QVariant qmlUrl() const { return url ? QVariant(*url) : QVariant(); }
    [[nodiscard]] QVariant qmlRecords() const;
    bool operator==(const SiteDomain &) const = default;
};

// One published version of the build, in the service's order.
struct BuildVersion
{
    Q_GADGET
    QML_VALUE_TYPE(buildVersion)
    Q_PROPERTY(int n MEMBER n)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(int files MEMBER files)
    Q_PROPERTY(QString at MEMBER at)

public:
    int n = 0;
    QString message;
    int files = 0;
    QString at; // when it was published, as the service wrote it

    [[nodiscard]] static BuildVersion fromJson(const QJsonObject &o);
    bool operator==(const BuildVersion &) const = default;
};
