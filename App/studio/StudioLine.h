#pragma once
// The two records of a studio answer: one prompt line and the question asked for a blank line.
// Plain values, compared over every field; QML reads them as value types.
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <optional>

class QJsonObject;

struct StudioLine
{
    Q_GADGET
    QML_VALUE_TYPE(studioLine)
    // The line's identity, made new for every line read from an answer (text form).
    Q_PROPERTY(QString id READ idText)
    // The line's name, shown before its text and used in the brief.
    Q_PROPERTY(QString label MEMBER label)
    // "text" (fixed), "blank" (answered through a question) or "dial" (a value picked or typed).
    Q_PROPERTY(QString type MEMBER type)
    // The fixed text, the dial's value, or a blank's placeholder (also its question).
    Q_PROPERTY(QString value MEMBER value)
    // The choices of a dial.
    Q_PROPERTY(QStringList options MEMBER options)
    // Ties a blank to its question.
    Q_PROPERTY(QString key MEMBER key)
    // The user's answer to a blank; undefined until answered.
    Q_PROPERTY(QVariant answer READ qmlAnswer)
    // A blank without a non-empty answer.
    Q_PROPERTY(bool missing READ missing)
    // What the line says now: a blank's non-empty answer, else its value.
    Q_PROPERTY(QString shown READ shown)

public:
    QUuid id;
    QString label;
    QString type = QStringLiteral("text");
    QString value;
    QStringList options;
    QString key;
    std::optional<QString> answer;

    // A line of the service's answer, every key with its default and a new id.
    [[nodiscard]] static StudioLine from(const QJsonObject &object);

    [[nodiscard]] bool isBlank() const { return type == QLatin1String("blank"); }
    [[nodiscard]] bool isDial() const { return type == QLatin1String("dial"); }
    [[nodiscard]] bool missing() const { return isBlank() && (!answer || answer->isEmpty()); }
    [[nodiscard]] QString shown() const { return isBlank() && answer && !answer->isEmpty() ? *answer : value; }
    [[nodiscard]] QString idText() const { return id.toString(QUuid::WithoutBraces); }
    [[nodiscard]] QVariant qmlAnswer() const { return answer ? QVariant(*answer) : QVariant(); }

    friend bool operator==(const StudioLine &, const StudioLine &) = default;
};

struct StudioQuestion
{
    Q_GADGET
    QML_VALUE_TYPE(studioQuestion)
    // The key of the blank it asks for.
    Q_PROPERTY(QString key MEMBER key)
    // The question.
    Q_PROPERTY(QString text MEMBER text)
    // Suggested answers.
    Q_PROPERTY(QStringList options MEMBER options)

public:
    QString key;
    QString text;
    QStringList options;

    [[nodiscard]] static StudioQuestion from(const QJsonObject &object);

    friend bool operator==(const StudioQuestion &, const StudioQuestion &) = default;
};

Q_DECLARE_METATYPE(StudioLine)
Q_DECLARE_METATYPE(StudioQuestion)
