#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brimsolt::tables
{
// A fixed set of threads that run the tasks 0 .. count - 1 of one call to run(). Which thread
// runs which task is not fixed, so a task writes only its own results and the caller combines
// them in task order: the outcome never depends on the number of threads.
class WorkerPool
{
public:
    // threads below 2 runs every task on the calling thread.
    explicit WorkerPool (int threads);
    ~WorkerPool();

    WorkerPool (const WorkerPool&) = delete;
    WorkerPool& operator= (const WorkerPool&) = delete;

    // Calls task (i) for every i in [0, count) and returns when all have returned.
    void run (int count, const std::function<void (int)>& task);

    // The threads to use when not told: the machine's, at most six.
    static int defaultThreads();

private:
    void work();
    void takeTasks (std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake, done;
    const std::function<void (int)>* current = nullptr;
    int count = 0, next = 0, running = 0;
    unsigned long generation = 0;
    bool stopping = false;
};

} // namespace brimsolt::tables
