#pragma once
// The prompt sheet's request: one "lib" request by the card's id per showing. The object is
// made with the sheet and dies with it; an answer that comes after it went is dropped, so a
// late answer never lands in another card's sheet. What the sheet shows of the record is read in the language in
// force, without falling back to the other language.
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <QCoro/QCoroTask>
#include <memory>

class PromptRecord : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The card's id; setting it (once) starts the request.
    Q_PROPERTY(QString cardId READ cardId WRITE setCardId NOTIFY cardIdChanged)
    // The record has arrived.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    // The failure's sentence; undefined when there is none.
    Q_PROPERTY(QVariant error READ error NOTIFY changed)
    Q_PROPERTY(QString why READ why NOTIFY changed)
    Q_PROPERTY(QStringList questions READ questions NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)

public:
    explicit PromptRecord(QObject *parent = nullptr);
    ~PromptRecord() override;

    [[nodiscard]] QString cardId() const { return m_cardId; }
    void setCardId(const QString &id);
    [[nodiscard]] bool ready() const { return m_record.has_value(); }
    [[nodiscard]] QVariant error() const { return m_error ? QVariant(*m_error) : QVariant(); }
    [[nodiscard]] QString why() const;
    [[nodiscard]] QStringList questions() const;
    [[nodiscard]] QString prompt() const;

Q_SIGNALS:
    void cardIdChanged();
    void changed();

private:
    QCoro::Task<> fetch(QString id);

    QString m_cardId;
    std::optional<QJsonObject> m_record;
    std::optional<QString> m_error;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
