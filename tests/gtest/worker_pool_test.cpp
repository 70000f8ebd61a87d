// The worker pool runs every item exactly once, from any caller, nested or not.

#include "worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Checks the worker pool's loops by what they leave behind: per-item counters, recorded range
// bounds and atomic sums. Each loop must have finished when its call returns, since the checks
// read the results straight after.
TEST(WorkerPool, EveryItemOnce)
{
    // Covers no items, one item, a handful and a large run.
    for (size_t count : {size_t(0), size_t(1), size_t(7), size_t(100000)}) {
        std::vector<std::atomic<int>> hits(count);
        ruvex::parallelFor(count, [&](size_t i) { hits[i]++; });
        for (size_t i = 0; i < count; i++) ASSERT_EQ(hits[i].load(), 1) << count << " " << i;
    }
}

TEST(WorkerPool, RangesDependOnlyOnSizeAndGrain)
{
    const size_t n = 1003, grain = 100;
    // 1003 items in grains of 100 make 11 ranges, the last being 1000 to 1003. The ~0 start value
    // exposes a range that never ran.
    std::vector<size_t> begins(11, ~size_t(0)), ends(11, 0);
    ruvex::parallelRanges(n, grain, [&](size_t b, size_t e) {
        // Ranges start at multiples of the grain, so each writes its own slot and needs no lock.
        begins[b / grain] = b;
        ends[b / grain] = e;
    });
    for (size_t p = 0; p < 11; p++) {
        EXPECT_EQ(begins[p], p * grain);
        EXPECT_EQ(ends[p], p == 10 ? n : (p + 1) * grain);
    }
}

TEST(WorkerPool, NestedPassesRunInline)
{
    std::atomic<long> sum{0};
    ruvex::parallelFor(16, [&](size_t i) {
        ruvex::parallelFor(16, [&](size_t j) { sum += long(i * 16 + j); });
    });
    // i * 16 + j takes each value from 0 to 255 once, giving 32640.
    EXPECT_EQ(sum.load(), 255L * 256 / 2);
}

TEST(WorkerPool, CallersOnSeveralThreads)
{
    std::atomic<long> sum{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; t++)
        callers.emplace_back([&] {
            for (int k = 0; k < 50; k++) ruvex::parallelFor(64, [&](size_t i) { sum += long(i); });
        });
    for (auto &c : callers) c.join();
    EXPECT_EQ(sum.load(), 4L * 50 * (63 * 64 / 2));
}

TEST(WorkerPool, CountIsPositive)
{
    EXPECT_GE(ruvex::workerCount(), 1u);
}

} // namespace
