/*
 * Shares the task indices of one call among waiting threads and the caller. run() publishes the
 * call under the mutex and wakes the workers, then all draw indices in takeTasks() until none is
 * left.
 */
#include "WorkerPool.h"

#include <algorithm>

namespace brimsolt::tables
{
WorkerPool::WorkerPool (int threads)
{
    // Starts at 1 because the caller of run() works too: threads = 4 starts three workers.
    for (int i = 1; i < threads; ++i)
        workers.emplace_back ([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }
    wake.notify_all();
    for (auto& worker : workers)
        worker.join();
}

int WorkerPool::defaultThreads()
{
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
    return (int) std::clamp (std::thread::hardware_concurrency(), 1u, 6u);
}

void WorkerPool::run (int taskCount, const std::function<void (int)>& task)
{
    if (workers.empty() || taskCount < 2)
    {
        for (int i = 0; i < taskCount; ++i)
            task (i);
        return;
    }

    std::unique_lock<std::mutex> lock (mutex);
    current = &task;
    count = taskCount;
    next = 0;
    ++generation;
    wake.notify_all();
    takeTasks (lock);
    // Once next reaches count, other threads may still be inside their last task, so running must
    // also fall to 0 before task can go.
    done.wait (lock, [this] { return next >= count && running == 0; });
    current = nullptr;
}

// Runs tasks of the current call until none is left; the lock is held between tasks.
void WorkerPool::takeTasks (std::unique_lock<std::mutex>& lock)
{
    while (current != nullptr && next < count)
    {
        const auto index = next++;
        const auto* task = current;
        ++running;
        lock.unlock();
        (*task) (index);
        lock.lock();
        --running;
    }
    if (next >= count && running == 0)
        done.notify_all();
}

void WorkerPool::work()
{
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        // Comparing generations catches a call published before this wait began.
        wake.wait (lock, [&] { return stopping || generation != seen; });
        if (stopping)
            return;
        seen = generation;
        takeTasks (lock);
    }
}

} // namespace brimsolt::tables
