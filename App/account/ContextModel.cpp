#include "ContextModel.h"

#include "API.h"
#include "Json.h"
#include "SetupFacts.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}
} // namespace

ContextSaves &ContextSaves::shared()
{
    static auto *saves = new ContextSaves(QCoreApplication::instance());
    return *saves;
}

void ContextSaves::save(const QStringList &facts, bool mask)
{
    m_facts = facts;
    m_mask = mask;
    m_waiting = true;
    if (!m_busy)
        detach(sending());
}

QCoro::Task<> ContextSaves::sending()
{
    m_busy = true;
    while (m_waiting) {
        m_waiting = false;
        const QStringList facts = m_facts;
        const bool mask = m_mask;
        const QMap<QString, bool> noSources;
        try {
            co_await API::shared().saveContext(facts, noSources, mask);
        } catch (...) {
            // Not told: the next change sends the whole list again.
        }
    }
    m_busy = false;
    Q_EMIT idle();
}

void ContextModel::setMask(bool mask)
{
    if (m_mask == mask)
        return;
    m_mask = mask;
    Q_EMIT maskChanged();
    save();
}

void ContextModel::startLoad()
{
    detach(load());
}

QCoro::Task<> ContextModel::load()
{
    QPointer<ContextModel> self(this);
    QJsonObject answer;
    try {
        answer = co_await API::shared().call(QStringLiteral("api/ai?action=context"), QStringLiteral("GET"));
    } catch (...) {
        co_return; // stays not loaded: nothing will be sent
    }
    if (!self)
        co_return;
    const QStringList facts = Json::allStrings(answer, QLatin1String("facts")).value_or(QStringList{});
    const bool mask = Json::optBoolean(answer, QLatin1String("mask")).value_or(true);
    if (m_facts != facts) {
        m_facts = facts;
        Q_EMIT factsChanged();
    }
    // Set from the read, not by the user: not a change to send.
    if (m_mask != mask) {
        m_mask = mask;
        Q_EMIT maskChanged();
    }
    m_loaded = true;
    Q_EMIT loadedChanged();
}

bool ContextModel::add(const QString &text)
{
    const QString fact = SetupFacts::trimmed(text);
    if (fact.isEmpty())
        return false;
    m_facts.append(fact);
    Q_EMIT factsChanged();
    save();
    return true;
}

void ContextModel::remove(int row)
{
    if (row < 0 || row >= m_facts.size())
        return;
    m_facts.removeAt(row);
    Q_EMIT factsChanged();
    save();
}

void ContextModel::save()
{
    if (m_loaded)
        ContextSaves::shared().save(m_facts, m_mask);
}
