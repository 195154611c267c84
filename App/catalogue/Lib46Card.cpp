#include "Lib46Card.h"

#include "Ids.h"
#include "Json.h"
#include "Lang.h"

using namespace Qt::StringLiterals;

Lib46Card::Lib46Card(const QJsonObject &o)
{
    const bool ar = Lang::arabic();
    // Cards without a usable id still need one for lists; it changes every time they are read.
    id = Json::optStr(o, "id"_L1).value_or(Ids::stored(Ids::fresh()));
    const auto alt = [&](QLatin1StringView arKey, QLatin1StringView key) {
        if (ar)
            if (auto v = Json::optStr(o, arKey))
                return *v;
        return Json::str(o, key);
    };
    title = alt("titleAr"_L1, "title"_L1);
    summary = alt("summaryAr"_L1, "summary"_L1);
    cat = Json::str(o, "cat"_L1);
    catName = ar ? Json::str(o, "catAr"_L1, cat) : cat;
    kind = Json::str(o, "kind"_L1, kind);
    date = Json::optStr(o, "date"_L1);
    src = Json::str(o, "src"_L1, src);
}

QString Lib46Card::shownDate(const QString &date)
{
    return QChar(0x2066) + date + QChar(0x2069);
}

QString Lib46Card::categoryLine() const
{
    return date ? catName + u" · "_s + shownDate(*date) : catName;
}

size_t qHash(const Lib46Card &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.id, c.title, c.summary, c.cat, c.catName, c.kind, c.date.value_or(QString()),
                      c.date.has_value(), c.src);
}
