#pragma once
// Onboarding's state and work under SetupView.qml: the five cards (language through the store,
// uses, audience, place, businesses), `prefill()` of the place and businesses from the stored
// facts, and `finish()`: the facts composed at once, then the stored facts read, ours replaced,
// the list written back, the profile of the first use stored and the catalogue reloaded, and
// "setupDone". `finish()` runs to its end even when the view has gone meanwhile (Skip): it
// holds its data by value and reaches the model only through a QPointer. Main thread.
#include "SetupFacts.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The business rows, by id: typing changes a row in place.
class SetupBusinesses : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SetupModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, SiteRole, LastRole };
    struct Row
    {
        QUuid id;
        QString name;
        QString site;
    };

    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }

    // A new empty row at the end.
    Q_INVOKABLE void add();
    // Removes the row with this id.
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void setName(const QString &id, const QString &name);
    Q_INVOKABLE void setSite(const QString &id, const QString &site);
    void replace(const QList<SetupFacts::Business> &list);
    [[nodiscard]] QList<SetupFacts::Business> values() const;

Q_SIGNALS:
    void countChanged();

private:
    [[nodiscard]] int indexOf(const QString &id) const;
    QList<Row> m_rows;
};

class SetupModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The uses table in the interface language: [{key, name, profile, icon}].
    Q_PROPERTY(QVariantList options READ options CONSTANT)
    // The keys of the chosen uses, in the order picked.
    Q_PROPERTY(QStringList uses READ uses NOTIFY usesChanged)
    // Whose prompts the catalogue shows: "", "m" or "f" (the setting "forWhom").
    Q_PROPERTY(QString forWhom READ forWhom WRITE setForWhom NOTIFY forWhomChanged)
    // The region code, or empty; and its name in the system locale.
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString countryName READ countryName NOTIFY countryChanged)
    // The regions named in the system locale, the Gulf first, the rest by scalar order: [{code, name}].
    Q_PROPERTY(QVariantList countries READ countries CONSTANT)
    // The city or area, as typed.
    Q_PROPERTY(QString city READ city WRITE setCity NOTIFY cityChanged)
    Q_PROPERTY(SetupBusinesses *businesses READ businesses CONSTANT)
    // Start's work is running.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit SetupModel(QObject *parent = nullptr);

    [[nodiscard]] static QVariantList options();
    [[nodiscard]] QStringList uses() const { return m_uses; }
    [[nodiscard]] QString forWhom() const;
    void setForWhom(const QString &value);
    [[nodiscard]] QString country() const { return m_country; }
    void setCountry(const QString &code);
    [[nodiscard]] QString countryName() const;
    [[nodiscard]] static QVariantList countries();
    [[nodiscard]] QString city() const { return m_city; }
    void setCity(const QString &city);
    [[nodiscard]] SetupBusinesses *businesses() { return &m_businesses; }
    [[nodiscard]] bool saving() const { return m_saving; }

    // Picks a use, or drops it when it was picked.
    Q_INVOKABLE void toggleUse(const QString &key);
    // The maps search for a business: the name, city and country name (the non-empty ones)
    // appended to the "mapsSearch" page's path. Invalid when none can be made.
    Q_INVOKABLE QUrl mapsUrl(const QString &name) const;

    Q_INVOKABLE void startPrefill();
    Q_INVOKABLE void startFinish();
    // "Skip": only "setupDone", then done().
    Q_INVOKABLE void skip();

    QCoro::Task<> prefill();
    QCoro::Task<> finish();

Q_SIGNALS:
    void usesChanged();
    void forWhomChanged();
    void countryChanged();
    void cityChanged();
    void savingChanged();
    // The screen has finished (the end of Start's work, or Skip).
    void done();

private:
    void setSaving(bool saving);

    QStringList m_uses;
    QString m_country;
    QString m_city;
    SetupBusinesses m_businesses;
    bool m_saving = false;
};
