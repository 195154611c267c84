#include "Rewriter.h"

#include "API.h"
#include "Json.h"
#include "Store.h"

#include <QCoro/QCoroTask>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> rewrite(QPointer<Rewriter> self, QString text, QString target, QString lang)
{
    QJsonObject answer;
    std::optional<QString> failure;
    try {
        answer = co_await API::shared().rewrite(text, target, lang);
    } catch (const std::exception &e) {
        failure = API::sentenceOf(e);
    }
    if (!self)
        co_return;
    if (failure) {
        Q_EMIT self->failed(*failure);
        Q_EMIT self->settled();
        co_return;
    }
    Q_EMIT self->answered(answer.toVariantMap());
    co_await Store::shared().refresh();
    if (self)
        Q_EMIT self->settled();
}

QVariant optional(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

Rewriter::Rewriter(QObject *parent)
    : QObject(parent)
{
}

const QList<Rewriter::Target> &Rewriter::table()
{
    static const QList<Target> rows{{u"ChatGPT"_s, u"openai"_s, std::nullopt},
                                    {u"Claude"_s, u"claude-sonnet-5-5"_s, std::nullopt},
                                    {u"Gemini"_s, u"gemini"_s, std::nullopt},
                                    {u"GPT Image"_s, u"gpt-image"_s, u"image"_s},
                                    {u"Gemini Image"_s, u"gemini-image"_s, u"image"_s},
                                    {u"Gemini Omni"_s, u"gemini-video"_s, u"video"_s}};
    return rows;
}

QStringList Rewriter::targetNames()
{
    QStringList out;
    for (const auto &row : table())
        out << row.name;
    return out;
}

std::optional<QString> Rewriter::kindOf(const QString &name)
{
    for (const auto &row : table())
        if (row.name == name)
            return row.kind;
    return std::nullopt;
}

std::optional<QString> Rewriter::model(const QString &name)
{
    for (const auto &row : table())
        if (row.name == name)
            return row.model;
    return std::nullopt;
}

Rewriter::Answer Rewriter::read(const QJsonObject &answer, const QString &text)
{
    const auto whole = [](const std::optional<qint64> &v) { return v ? std::optional<int>(int(*v)) : std::nullopt; };
    Answer out;
    out.prompt = Json::optStr(answer, "prompt"_L1).value_or(text);
    out.before = whole(Json::optInteger(answer, "before"_L1));
    out.after = int(Json::integer(answer, "after"_L1, 0));
    out.added = Json::allStrings(answer, "added"_L1).value_or(QStringList());
    out.kind = Json::optStr(answer, "kind"_L1);
    return out;
}

QVariant Rewriter::kindFor(const QString &name) const
{
    return optional(kindOf(name));
}

QVariant Rewriter::modelFor(const QString &name) const
{
    return optional(model(name));
}

QVariantMap Rewriter::readAnswer(const QVariantMap &answer, const QString &text) const
{
    const auto a = read(QJsonObject::fromVariantMap(answer), text);
    return {{u"prompt"_s, a.prompt},
            {u"before"_s, a.before ? QVariant(*a.before) : QVariant()},
            {u"after"_s, a.after},
            {u"added"_s, a.added},
            {u"kind"_s, optional(a.kind)}};
}

QVariantMap Rewriter::runFor(const QString &target, const QVariantMap &answer) const
{
    auto kind = kindOf(target);
    if (!kind)
        kind = read(QJsonObject::fromVariantMap(answer), QString()).kind;
    return {{u"kind"_s, optional(kind)}, {u"model"_s, optional(model(target))}};
}

void Rewriter::go(const QString &text, const QString &target, const QString &lang)
{
    rewrite(this, text, target, lang);
}
