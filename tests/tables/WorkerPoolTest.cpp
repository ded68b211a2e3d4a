// The generator's thread pool: every task runs once per call, whatever the number of threads.

#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using brimsolt::tables::WorkerPool;

TEST (WorkerPool, RunsEveryTaskOnceForAnyNumberOfThreads)
{
    for (const int threads : { 1, 2, 6 })
    {
        WorkerPool pool (threads);
        for (const int count : { 0, 1, 5, 90, 180 })
            for (int repeat = 0; repeat < 20; ++repeat)
            {
                std::vector<std::atomic<int>> runs ((size_t) count);
                pool.run (count, [&] (int i) { runs[(size_t) i].fetch_add (1); });
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (runs[(size_t) i].load(), 1) << "task " << i << " of " << count << " on " << threads << " threads";
            }
    }
}
