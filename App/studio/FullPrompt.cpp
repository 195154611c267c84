#include "FullPrompt.h"

#include "API.h"
#include "Json.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> writeFull(QPointer<FullPrompt> self, QString brief, QString kind, QString lang, QVariant route)
{
    QJsonObject answer;
    std::optional<QString> failure;
    try {
        answer = co_await API::shared().write(brief, kind, lang);
    } catch (const std::exception &e) {
        failure = API::sentenceOf(e);
    }
    if (!self)
        co_return;
    if (failure)
        Q_EMIT self->failed(*failure);
    else
        Q_EMIT self->written(FullPrompt::draftFrom(answer, brief, kind, route));
}

} // namespace

FullPrompt::FullPrompt(QObject *parent)
    : QObject(parent)
{
}

void FullPrompt::write(const QString &brief, const QString &kind, const QString &lang, const QVariant &route)
{
    writeFull(this, brief, kind, lang, route);
}

QVariantMap FullPrompt::draftFrom(const QJsonObject &answer, const QString &brief, const QString &kind,
                                  const QVariant &route)
{
    const auto score = Json::optInteger(answer, "score"_L1);
    return {{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {u"brief"_s, brief},
            {u"prompt"_s, Json::optStr(answer, "prompt"_L1).value_or(brief)},
            {u"score"_s, score ? QVariant(int(*score)) : QVariant()},
            {u"before"_s, QVariant()},
            {u"added"_s, Json::allStrings(answer, "added"_L1).value_or(QStringList())},
            {u"kind"_s, kind},
            {u"route"_s, route.metaType() == QMetaType::fromType<Route>() ? route : QVariant()},
            {u"target"_s, QVariant()}};
}
