#include "StudioLine.h"

#include "Json.h"

using namespace Qt::StringLiterals;

StudioLine StudioLine::from(const QJsonObject &object)
{
    StudioLine line;
    line.id = QUuid::createUuid();
    line.label = Json::str(object, "label"_L1);
    line.type = Json::str(object, "type"_L1, u"text"_s);
    line.value = Json::str(object, "value"_L1);
    line.options = Json::allStrings(object, "options"_L1).value_or(QStringList());
    line.key = Json::str(object, "key"_L1);
    return line;
}

StudioQuestion StudioQuestion::from(const QJsonObject &object)
{
    StudioQuestion question;
    question.key = Json::str(object, "key"_L1);
    question.text = Json::str(object, "text"_L1);
    question.options = Json::allStrings(object, "options"_L1).value_or(QStringList());
    return question;
}
