#include "MoreOptions.h"

#include "API.h"
#include "Json.h"
#include "Lang.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> askMore(QPointer<MoreOptions> self, QString key, QJsonObject body)
{
    const QString path = u"api/ai?action=more"_s;
    const QString method = u"POST"_s;
    std::optional<QJsonObject> answer;
    try {
        answer = co_await API::shared().call(path, method, body);
    } catch (...) {
        answer.reset();
    }
    if (!self)
        co_return;
    if (!answer) {
        Q_EMIT self->failed(key);
        co_return;
    }
    const auto options = Json::allStrings(*answer, "options"_L1).value_or(QStringList());
    const auto shown = QJsonValue(body.value("options"_L1)).toVariant().toStringList();
    Q_EMIT self->done(key, MoreOptions::fresh(options, shown));
}

} // namespace

MoreOptions::MoreOptions(QObject *parent)
    : QObject(parent)
{
}

void MoreOptions::ask(const QString &key, const QString &question, const QStringList &shown, const QString &brief)
{
    const QJsonObject body{{u"question"_s, question},
                           {u"options"_s, QJsonArray::fromStringList(shown)},
                           {u"brief"_s, brief},
                           {u"lang"_s, Lang::arabic() ? u"ar"_s : u"en"_s}};
    askMore(this, key, body);
}

QStringList MoreOptions::fresh(const QStringList &answered, const QStringList &shown)
{
    QStringList out;
    for (const auto &option : answered)
        if (!shown.contains(option))
            out << option;
    return out;
}
