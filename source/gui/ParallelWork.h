#pragma once

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

/** Spreads independent pieces of work over the calling thread and a few helper threads that
    exist only for the length of the call. */
namespace ParallelWork
{
/** How many threads, the calling one included, forEach uses for `count` pieces. */
inline int workerCount (int count)
{
    constexpr int mostWorkers = 8;
    const auto cores = (int) std::thread::hardware_concurrency();
    return std::clamp (std::min (cores, mostWorkers), 1, std::max (count, 1));
}

/** Calls work (index, worker) once for every index from 0 to count - 1, where worker (from 0 to
    workerCount (count) - 1) tells the threads apart, so that each can keep its own scratch
    space. Each thread takes the next index when it is done with one; all helpers have ended
    when this returns. If the system refuses a helper thread, the others do its share. */
template <typename Work>
void forEach (int count, Work&& work)
{
    std::atomic<int> next { 0 };
    const auto runWorker = [&next, &work, count] (int worker)
    {
        for (auto index = next++; index < count; index = next++)
            work (index, worker);
    };

    std::vector<std::thread> helpers;

    try
    {
        for (int worker = 1; worker < workerCount (count); ++worker)
            helpers.emplace_back (runWorker, worker);
    }
    catch (const std::system_error&)
    {
    }

    runWorker (0);

    for (auto& helper : helpers)
        helper.join();
}
} // namespace ParallelWork
