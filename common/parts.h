#pragma once
// Work in parts on the cores, with one policy for all of it (loading, exports, merges, chart
// summaries):
// - the parts run on worker threads, at most one per core; the calling thread does not run
//   parts but keeps the run: it calls `poll` (progress, cancel) and `done` (the parts'
//   results, in order);
// - parts are numbered in file order, and the error of the first part that failed is the one
//   reported, as a reading from the top would meet it; once part p failed, the parts after it
//   are told to stop (their work would not be used), the ones before it go on;
// - every thread is joined on every exit: the function returns or throws only once no part
//   runs any more.

#include <atomic>
#include <cstddef>
#include <functional>

namespace kvo {

// What a running part may ask: whether to stop early (the run was cancelled, `done` or `poll`
// failed, or a part before it failed).
class PartStop {
  public:
    PartStop(const std::atomic<std::size_t>& firstFailed, const std::atomic<bool>& stopAll,
             std::size_t part)
        : firstFailed_(firstFailed), stopAll_(stopAll), part_(part) {}
    bool operator()() const {
        return stopAll_.load(std::memory_order_relaxed) ||
               firstFailed_.load(std::memory_order_relaxed) < part_;
    }

  private:
    const std::atomic<std::size_t>& firstFailed_;
    const std::atomic<bool>& stopAll_;
    std::size_t part_;
};

using PartWork = std::function<void(std::size_t part, const PartStop& stop)>;

struct PartsOptions {
    // On the calling thread, about every 20 ms while the parts run and once after they have
    // ended; false cancels the run.
    std::function<bool()> poll;
    // On the calling thread, each part in order once it has finished (to write it out, say).
    std::function<void(std::size_t part)> done;
    // With `done`: how many parts may be finished or running beyond the last one handed to it
    // (0: no bound). Bounds the memory of results waiting for their turn.
    std::size_t ahead = 0;
    // Worker threads; 0 for one per core.
    unsigned threads = 0;
};

// Runs work(p, stop) for p = 0 .. parts-1. False when `poll` cancelled the run (the parts were
// told to stop and have ended; `done` was not called for the ones after the cancel). Throws
// the first part's error in part order, else the error of `done` or `poll`.
bool RunParts(std::size_t parts, const PartWork& work, const PartsOptions& options = {});

// The number of cores (at least 1).
unsigned CoreCount();

}  // namespace kvo
