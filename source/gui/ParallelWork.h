#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

/** Spreads independent pieces of work over the calling thread and a few helper threads that
    exist only for the length of a call or of a Batch. */
namespace ParallelWork
{
/** How many threads, the calling one included, a batch of `count` pieces uses. */
inline int workerCount (int count)
{
    constexpr int mostWorkers = 8;
    const auto cores = (int) std::thread::hardware_concurrency();
    return std::clamp (std::min (cores, mostWorkers), 1, std::max (count, 1));
}

/** Calls work (index, worker) once for every index from 0 to count - 1, where worker (from 0 to
    workerCount (count) - 1) tells the threads apart, so that each can keep its own scratch
    space. The helper threads start at once; finish() lets the calling thread, as worker 0,
    take the indices that are left and then waits for the helpers, so none outlives the batch.
    If the system refuses a helper thread, the others do its share. */
class Batch
{
public:
    Batch (int count, std::function<void (int index, int worker)> workToDo)
        : numPieces (count), work (std::move (workToDo))
    {
        try
        {
            for (int worker = 1; worker < workerCount (count); ++worker)
                helpers.emplace_back ([this, worker] { runWorker (worker); });
        }
        catch (const std::system_error&)
        {
        }
    }

    ~Batch() { finish(); }

    void finish()
    {
        runWorker (0);

        for (auto& helper : helpers)
            helper.join();

        helpers.clear();
    }

private:
    void runWorker (int worker)
    {
        for (auto index = next++; index < numPieces; index = next++)
            work (index, worker);
    }

    const int numPieces;
    const std::function<void (int, int)> work;
    std::atomic<int> next { 0 };
    std::vector<std::thread> helpers;

    Batch (const Batch&) = delete;
    Batch& operator= (const Batch&) = delete;
};

/** A batch run to its end before this returns. */
inline void forEach (int count, std::function<void (int index, int worker)> work)
{
    Batch (count, std::move (work)).finish();
}
} // namespace ParallelWork
