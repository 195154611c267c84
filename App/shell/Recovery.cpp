#include "Recovery.h"

#include "Lang.h"
#include "Settings.h"

Recovery &Recovery::shared()
{
    static Recovery *instance = new Recovery; // lives as long as the app
    return *instance;
}

void Recovery::storeDamaged()
{
    // Whatever had reached the service comes back with a pull from the start.
    Settings::remove(QStringLiteral("mine.since"));
    Settings::sync();
    auto &r = shared();
    ++r.m_resets;
    if (r.m_told || r.m_pending)
        return;
    r.m_pending = true;
    Q_EMIT r.raised();
}

quint64 Recovery::resets()
{
    return shared().m_resets;
}

bool Recovery::take()
{
    if (!m_pending)
        return false;
    m_pending = false;
    m_told = true;
    return true;
}

QString Recovery::sentence()
{
    return tr2(QStringLiteral("Some of your saved work couldn't be read. A copy was kept, and what's on Tamsor is "
                              "being fetched again."),
               QStringLiteral("تعذّرت قراءة بعض أعمالك المحفوظة. احتفظنا بنسخة منها، ونجلب من جديد ما هو "
                              "محفوظ على تامسور."));
}

void Recovery::resetForTesting()
{
    m_pending = false;
    m_told = false;
}
