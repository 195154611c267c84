#include "ExtraTime.h"

namespace {
int nextId = 1;
int begun = 0;
int ended = 0;
} // namespace

ExtraTime::ExtraTime(const QString &name)
    : m_name(name)
{
    m_id = nextId++;
    ++begun;
}

void ExtraTime::end()
{
    if (m_id == invalid)
        return;
    m_id = invalid;
    ++ended;
}

void ExtraTime::expire()
{
    end();
}

int ExtraTime::begunCount()
{
    return begun;
}

int ExtraTime::endedCount()
{
    return ended;
}
