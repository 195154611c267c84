/*
 * Hands out one lazily made pool; QPointer turns null when it is deleted, so the next call makes
 * another.
 */
#include "Workers.h"

#include <QCoreApplication>

QThreadPool *Workers::get()
{
    if (!m_pool) {
        m_pool = new QThreadPool(QCoreApplication::instance());
        m_pool->setMaxThreadCount(m_threads);
    }
    return m_pool;
}
