/*
 * Holds the build log as a flat list model and gives views its rows by role or as a map. Rows live
 * in one list, but views see just the first m_shown of them. While the model is held, appended
 * steps collect past that mark, and release() shows them in a single insertion. The count of open
 * steps covers hidden rows too, so asking() can change before a view sees the row behind it.
 */
#include "BuildStep.h"

QString BuildStep::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Me: return QStringLiteral("me");
    case Kind::Say: return QStringLiteral("say");
    case Kind::Write: return QStringLiteral("write");
    case Kind::Edit: return QStringLiteral("edit");
    case Kind::Run: return QStringLiteral("run");
    case Kind::Look: return QStringLiteral("look");
    case Kind::Result: return QStringLiteral("result");
    case Kind::Ask: return QStringLiteral("ask");
    case Kind::Note: return QStringLiteral("note");
    case Kind::Db: return QStringLiteral("db");
    }
    return {};
}

BuildSteps::BuildSteps(QObject *parent)
    : QAbstractListModel(parent)
{
}

int BuildSteps::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : m_shown;
}

QVariant BuildSteps::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_shown)
        return {};
    const auto &s = m_rows.at(index.row());
    switch (role) {
    case IdRole: return s.id;
    case KindRole: return BuildStep::kindName(s.kind);
    case Qt::DisplayRole:
    case TitleRole: return s.title;
    case DetailRole: return s.detail;
    case CodeRole: return s.code;
    case ErrorRole: return s.error;
    // An unanswered step gives an invalid QVariant, which QML reads as undefined, so it stays
    // distinct from an answer of false.
    case AnsweredRole: return s.answered ? QVariant(*s.answered) : QVariant();
    case QuietRole: return s.quiet;
    default: return {};
    }
}

QHash<int, QByteArray> BuildSteps::roleNames() const
{
    return {{IdRole, "stepId"},      {KindRole, "kind"},         {TitleRole, "title"}, {DetailRole, "detail"},
            {CodeRole, "code"},      {ErrorRole, "failed"},      {AnsweredRole, "answered"},
            {QuietRole, "quiet"}};
}

int BuildSteps::find(const QString &id) const
{
    // Searches hidden rows too, so the result can be a row that get() and data() still answer with
    // nothing.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

int BuildSteps::findNewest(const QString &id) const
{
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

QVariantMap BuildSteps::get(int row) const
{
    if (row < 0 || row >= m_shown)
        return {};
    const auto &s = m_rows.at(row);
    return {{QStringLiteral("stepId"), s.id},
            {QStringLiteral("kind"), BuildStep::kindName(s.kind)},
            {QStringLiteral("title"), s.title},
            {QStringLiteral("detail"), s.detail},
            {QStringLiteral("code"), s.code},
            {QStringLiteral("failed"), s.error},
            {QStringLiteral("answered"), s.answered ? QVariant(*s.answered) : QVariant()},
            {QStringLiteral("quiet"), s.quiet}};
}

void BuildSteps::recount(int delta)
{
    // Taken before the count moves, so that the signal goes out only when asking() itself flips.
    const bool was = asking();
    m_open += delta;
    if (asking() != was)
        Q_EMIT askingChanged();
}

void BuildSteps::append(const BuildStep &step)
{
    if (isOpen(step))
        recount(1);
    if (m_held) {
        m_rows.append(step);
        return;
    }
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(step);
    // m_shown must grow between the begin and end calls, because rowCount() reports it to the
    // views.
    m_shown = int(m_rows.size());
    endInsertRows();
    Q_EMIT countChanged();
}

void BuildSteps::update(int row, const BuildStep &step)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row) == step)
        return;
    // 1 when the step becomes open, -1 when it stops being open, 0 when that is unchanged.
    const int delta = int(isOpen(step)) - int(isOpen(m_rows.at(row)));
    m_rows[row] = step;
    if (delta)
        recount(delta);
    // A hidden row changes silently; views get its latest content when release() inserts it.
    if (row < m_shown) {
        const auto at = index(row);
        Q_EMIT dataChanged(at, at);
    }
}

void BuildSteps::hold()
{
    m_held = true;
}

void BuildSteps::release()
{
    m_held = false;
    if (m_shown == m_rows.size())
        return;
    // With 3 rows shown and 5 stored, this announces rows 3 to 4.
    beginInsertRows({}, m_shown, int(m_rows.size()) - 1);
    m_shown = int(m_rows.size());
    endInsertRows();
    Q_EMIT countChanged();
}
