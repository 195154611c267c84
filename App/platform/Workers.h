#pragma once
// A pool of worker threads for one kind of long work (decoding, reading documents, mixing),
// made on first use and owned by the application object: its end waits for the work still
// running, so no worker outlives it. Declare one per kind of work and take `get()` on the main
// thread:
//     static Workers pool(2);
//     QtConcurrent::run(pool.get(), …);
#include <QPointer>
#include <QThreadPool>

class Workers
{
public:
    explicit Workers(int threads) : m_threads(threads) {}
    [[nodiscard]] QThreadPool *get();

private:
    QPointer<QThreadPool> m_pool;
    int m_threads;
};
