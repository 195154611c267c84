#include "Library.h"

#include "Catalogue.h"
#include "Json.h"
#include "Lang.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace Library {

Category Category::in(bool arabic) const
{
    Category c = *this;
    c.shown = arabic && ar ? *ar : name;
    return c;
}

QVariantMap Category::toMap() const
{
    return {{u"name"_s, name}, {u"shown"_s, shown}, {u"count"_s, count}};
}

Page Page::read(const QJsonObject &answer, bool arabic)
{
    Page page;
    for (const auto &item : Json::allObjects(answer, "items"_L1).value_or(QList<QJsonObject>()))
        page.cards << Lib46Card(item);
    page.matches = Json::integer(answer, "matches"_L1);
    page.total = Json::optInteger(answer, "total"_L1);
    page.trends = Json::optInteger(answer, "trends"_L1);
    page.situations = Json::optInteger(answer, "situations"_L1);
    for (const auto &entry : Json::allObjects(answer, "cats"_L1).value_or(QList<QJsonObject>())) {
        Category c;
        c.name = Json::str(entry, "name"_L1);
        c.ar = Json::optStr(entry, "ar"_L1);
        c.count = Json::integer(entry, "count"_L1);
        page.cats << c.in(arabic);
    }
    return page;
}

QString listPath(const QString &q, const QString &src, const QString &cat, const QString &type,
                 const QString &audience, qint64 offset)
{
    // Letters, digits and "-._~" stay; everything else (also "&", "+", "=" and the space) is
    // escaped, so a value always arrives as it was typed.
    const auto enc = [](const QString &v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    return u"api/ai?action=lib&q="_s + enc(q) + u"&src="_s + enc(src) + u"&cat="_s + enc(cat) + u"&type="_s
        + enc(type) + u"&g="_s + enc(audience) + u"&offset="_s + QString::number(offset);
}

QString badge(const Lib46Card &card, bool arabic)
{
    // In Arabic the line reads right to left (a right-to-left mark first), the dot beside the
    // category name and the date after it.
    if (card.src == "trend"_L1 && card.date)
        return (arabic ? u"\u200F· "_s : u"· "_s) + Lib46Card::shownDate(*card.date);
    return arabic ? u"· موقف"_s : u"· Situation"_s;
}

QString why(const QJsonObject &record, bool arabic)
{
    return Json::str(record, arabic ? "whyAr"_L1 : "why"_L1);
}

QString promptText(const QJsonObject &record, bool arabic)
{
    return Json::str(record, arabic ? "promptAr"_L1 : "prompt"_L1);
}

QStringList questions(const QJsonObject &record, const QString &langCode)
{
    QStringList out;
    for (const auto &field : Json::allObjects(record, "fields"_L1).value_or(QList<QJsonObject>())) {
        const auto question = field.value("question"_L1);
        if (!question.isObject())
            continue;
        const auto q = question.toObject();
        const auto value = q.contains(langCode) ? q.value(langCode) : q.value("en"_L1);
        if (value.isString())
            out << value.toString();
    }
    return out;
}

} // namespace Library

int LibraryCards::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant LibraryCards::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const auto &c = m_cards.at(index.row());
    switch (role) {
    case CardRole:
        return QVariant::fromValue(c);
    case IdRole:
        return c.id;
    case TitleRole:
        return c.title;
    case SummaryRole:
        return c.summary;
    case CatRole:
        return c.cat;
    case CatNameRole:
        return c.catName;
    case DateRole:
        return c.dateValue();
    case SrcRole:
        return c.src;
    case PictureRole:
        return Catalogue::pictureUrl(Catalogue::picture(c.cat, c.id));
    case BadgeRole:
        return Library::badge(c, Lang::arabic());
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryCards::roleNames() const
{
    return {{CardRole, "card"},   {IdRole, "cardId"},   {TitleRole, "title"},     {SummaryRole, "summary"},
            {CatRole, "cat"},     {CatNameRole, "catName"}, {DateRole, "date"},   {SrcRole, "src"},
            {PictureRole, "picture"}, {BadgeRole, "badge"}};
}

void LibraryCards::reword()
{
    if (!m_cards.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_cards.size()) - 1), {BadgeRole});
}

QVariant LibraryCards::at(int row) const
{
    if (row < 0 || row >= m_cards.size())
        return {};
    return QVariant::fromValue(m_cards.at(row));
}

void LibraryCards::replace(QList<Lib46Card> cards)
{
    const auto before = m_cards.size();
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
    if (before != m_cards.size())
        Q_EMIT countChanged();
}

void LibraryCards::append(const QList<Lib46Card> &cards)
{
    if (cards.isEmpty())
        return;
    const auto first = int(m_cards.size());
    beginInsertRows({}, first, first + int(cards.size()) - 1);
    m_cards.append(cards);
    endInsertRows();
    Q_EMIT countChanged();
}
