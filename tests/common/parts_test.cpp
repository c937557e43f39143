// The one runner of work in parts: every part once, errors in part order, stop, cancel, the
// results handed over in order, and every thread joined whatever happens.
#include "common/parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kvo {
namespace {

// Runs RunParts over small work functions and checks what its caller sees: the return value, the
// exception that comes out, the order in which `done` gets the parts, and that no work is left
// running. Work runs on several threads, so what it writes is atomic; the vectors filled by `done`
// are plain and rely on calls that do not overlap. Where failures must come in a certain order,
// parts wait on an atomic flag, not on timing alone.
TEST(RunParts, EveryPartOnceAndResultsInOrder) {
    for (const std::size_t ahead : {0u, 1u, 3u}) {
        for (const unsigned threads : {1u, 2u, 8u}) {
            const std::size_t parts = 200;
            std::vector<std::atomic<int>> runs(parts);
            std::vector<std::size_t> order;
            std::atomic<std::size_t> handed{0}, maxAhead{0};
            PartsOptions options;
            options.threads = threads;
            options.ahead = ahead;
            options.done = [&](std::size_t p) {
                order.push_back(p);
                handed = p + 1;
            };
            const bool completed = RunParts(
                parts,
                [&](std::size_t p, const PartStop&) {
                    // Counts the parts from the first one not yet handed over up to this one: with
                    // 5 handed over, part 7 gives 8 - 5 = 3.
                    std::size_t lead = p + 1 - handed.load();
                    // Keeps the maximum without a lock: a failed exchange reloads m, so the loop
                    // ends once the lead is stored or another thread has stored one as large.
                    for (std::size_t m = maxAhead.load();
                         lead > m && !maxAhead.compare_exchange_weak(m, lead);) {
                    }
                    // Slows one part in seven, so that later parts can finish first and the order
                    // seen by `done` is really put to the test.
                    if (p % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                    ++runs[p];
                },
                options);
            ASSERT_TRUE(completed);
            for (std::size_t p = 0; p < parts; ++p) ASSERT_EQ(runs[p], 1) << p;
            ASSERT_EQ(order.size(), parts);
            for (std::size_t p = 0; p < parts; ++p) ASSERT_EQ(order[p], p);
            if (ahead > 0) {
                EXPECT_LE(maxAhead.load(), ahead) << threads;
            }
        }
    }
    EXPECT_TRUE(RunParts(0, [](std::size_t, const PartStop&) { FAIL(); }));
}

// The first error in part order is reported even when a later part fails first; the parts
// after a failed one are told to stop, the ones before it are not; `done` stops before the
// failed part.
TEST(RunParts, FirstErrorInPartOrderWins) {
    std::atomic<bool> laterFailed{false}, earlierStopped{false};
    std::atomic<int> laterRan{0};
    std::vector<std::size_t> handed;
    PartsOptions options;
    options.threads = 4;
    options.done = [&](std::size_t p) { handed.push_back(p); };
    try {
        RunParts(
            40,
            [&](std::size_t p, const PartStop& stop) {
                if (p == 30) {
                    laterFailed = true;
                    throw std::runtime_error("part 30");
                }
                // Part 10 holds back until part 30 is about to throw, which makes the later part
                // the first to fail in time.
                if (p == 10) {
                    while (!laterFailed) std::this_thread::yield();
                    if (stop()) earlierStopped = true;
                    throw std::runtime_error("part 10");
                }
                if (p > 30) {
                    while (!laterFailed) std::this_thread::yield();
                    // The flag is set before the throw, so the runner needs a moment to record the
                    // failure before stop() can answer true.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    if (!stop()) ++laterRan;
                }
            },
            options);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "part 10");
    }
    EXPECT_FALSE(earlierStopped);
    EXPECT_EQ(laterRan, 0);
    for (std::size_t p : handed) EXPECT_LT(p, 10u);
}

TEST(RunParts, CancelAndFailingCallbacksStopAndJoin) {
    std::atomic<int> running{0}, started{0};
    // This work ends only when told to stop, so RunParts could not return if a cancel or a failing
    // callback did not reach the running parts.
    auto work = [&](std::size_t, const PartStop& stop) {
        ++running;
        ++started;
        while (!stop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --running;
    };
    PartsOptions cancel;
    cancel.poll = [] { return false; };
    EXPECT_FALSE(RunParts(50, work, cancel));
    EXPECT_EQ(running, 0);
    // Parts not yet begun at the cancel are never started.
    EXPECT_LT(started, 50);

    PartsOptions failing;
    failing.poll = []() -> bool { throw std::runtime_error("progress"); };
    EXPECT_THROW(RunParts(50, work, failing), std::runtime_error);
    EXPECT_EQ(running, 0);

    PartsOptions failingDone;
    failingDone.done = [](std::size_t) { throw std::runtime_error("write"); };
    EXPECT_THROW(RunParts(
                     50, [](std::size_t, const PartStop&) {}, failingDone),
                 std::runtime_error);
}

}  // namespace
}  // namespace kvo
