#include "StoreDamage.h"

StoreDamage &StoreDamage::shared()
{
    static auto *instance = new StoreDamage; // lives as long as the app
    return *instance;
}

void StoreDamage::found(Files::Aside aside)
{
    const bool uncopied = aside == Files::Aside::Failed;
    // Told once a run; a store left as it was for want of a copy is news even after that, since
    // the first telling said a copy was kept.
    if (m_told && !(uncopied && !m_uncopied))
        return;
    m_uncopied = m_uncopied || uncopied;
    m_told = false;
    if (m_pending)
        return;
    m_pending = true;
    Q_EMIT raised();
}

bool StoreDamage::take()
{
    if (!m_pending)
        return false;
    m_pending = false;
    m_told = true;
    return true;
}

void StoreDamage::resetForTesting()
{
    m_pending = false;
    m_uncopied = false;
    m_told = false;
}
