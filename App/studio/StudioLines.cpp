#include "StudioLines.h"

StudioLines::StudioLines(QObject *parent)
    : QAbstractListModel(parent)
{
}

int StudioLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant StudioLines::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &line = m_lines.at(index.row());
    switch (role) {
    case LineRole:
        return QVariant::fromValue(line);
    case IdRole:
        return line.idText();
    case LabelRole:
        return line.label;
    case TypeRole:
        return line.type;
    case ValueRole:
        return line.value;
    case OptionsRole:
        return line.options;
    case KeyRole:
        return line.key;
    case AnswerRole:
        return line.qmlAnswer();
    case MissingRole:
        return line.missing();
    case ShownRole:
        return line.shown();
    default:
        return {};
    }
}

QHash<int, QByteArray> StudioLines::roleNames() const
{
    return {{LineRole, "line"},   {IdRole, "lineId"},     {LabelRole, "label"},    {TypeRole, "type"},
            {ValueRole, "value"}, {OptionsRole, "options"}, {KeyRole, "key"},      {AnswerRole, "answer"},
            {MissingRole, "missing"}, {ShownRole, "shown"}};
}

void StudioLines::set(const QList<StudioLine> &lines)
{
    bool sameRows = lines.size() == m_lines.size();
    for (qsizetype i = 0; sameRows && i < lines.size(); ++i)
        sameRows = lines.at(i).id == m_lines.at(i).id;
    if (!sameRows) {
        const bool counted = lines.size() != m_lines.size();
        beginResetModel();
        m_lines = lines;
        endResetModel();
        if (counted)
            Q_EMIT countChanged();
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == m_lines.at(i))
            continue;
        m_lines[i] = lines.at(i);
        const auto at = index(int(i));
        Q_EMIT dataChanged(at, at);
    }
}
