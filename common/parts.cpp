#include "common/parts.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace kvo {

unsigned CoreCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The shared state of one run. The mutex guards everything but the two atomics, which the
// parts read without it.
class Run {
  public:
    Run(std::size_t parts, const PartWork& work, const PartsOptions& options)
        : parts_(parts), work_(work), options_(options), finished_(parts, 0), errors_(parts) {}

    // A worker: takes the next part until none is left or the run stops.
    void Work() {
        for (;;) {
            std::size_t p;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return !MustWait(); });
                if (next_ >= parts_ || stopAll_) return;
                p = next_++;
            }
            const PartStop stop(firstFailed_, stopAll_, p);
            std::exception_ptr error;
            if (!stop()) {
                try {
                    work_(p, stop);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            std::lock_guard<std::mutex> lock(mutex_);
            finished_[p] = 1;
            ++finishedCount_;
            if (error) {
                errors_[p] = error;
                if (p < firstFailed_.load()) firstFailed_.store(p);
            }
            changed_.notify_all();
        }
    }

    // The calling thread: hands finished parts to `done` in order and polls until no part runs
    // or will run. False when cancelled.
    bool Keep() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Polled at least once, at the end too: a cancel that comes as the last part ends
        // still cancels the run.
        for (bool last = false; !last;) {
            last = Ended();
            if (!last) changed_.wait_for(lock, std::chrono::milliseconds(20));
            HandOver(lock);
            if (options_.poll && !stopAll_) {
                lock.unlock();
                const bool goOn = options_.poll();
                lock.lock();
                if (!goOn) {
                    cancelled_ = true;
                    StopAll();
                }
            }
        }
        return !cancelled_;
    }

    void StopAll() {
        stopAll_ = true;
        changed_.notify_all();
    }
    void StopAllLocked() {
        std::lock_guard<std::mutex> lock(mutex_);
        StopAll();
    }

    // The first part's error in part order, if any.
    void RethrowFirstError() const {
        for (const auto& e : errors_) {
            if (e) std::rethrow_exception(e);
        }
    }

  private:
    // Every part has ended, or the run stopped and the parts that started have ended.
    bool Ended() const {
        return finishedCount_ == parts_ || (stopAll_ && finishedCount_ == std::min(next_, parts_));
    }
    bool MustWait() const {
        if (stopAll_ || next_ >= parts_ || firstFailed_.load() != kNone) return false;
        return options_.done && options_.ahead > 0 && next_ >= handed_ + options_.ahead;
    }
    // Hands the finished parts at the head of the order to `done` (lock held on entry and exit).
    void HandOver(std::unique_lock<std::mutex>& lock) {
        if (!options_.done) return;
        while (!stopAll_ && handed_ < parts_ && finished_[handed_] && !errors_[handed_] &&
               firstFailed_.load() > handed_) {
            const std::size_t p = handed_;
            lock.unlock();
            options_.done(p);
            lock.lock();
            ++handed_;
            changed_.notify_all();
        }
    }

    const std::size_t parts_;
    const PartWork& work_;
    const PartsOptions& options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;    // the next part to start
    std::size_t handed_ = 0;  // the next part to hand to `done`
    std::size_t finishedCount_ = 0;
    std::vector<char> finished_;
    std::vector<std::exception_ptr> errors_;
    std::atomic<std::size_t> firstFailed_{kNone};
    std::atomic<bool> stopAll_{false};
    bool cancelled_ = false;
};

}  // namespace

bool RunParts(std::size_t parts, const PartWork& work, const PartsOptions& options) {
    if (parts == 0) return true;
    Run run(parts, work, options);
    const unsigned wanted = options.threads > 0 ? options.threads : CoreCount();
    const std::size_t threads = std::min<std::size_t>(parts, wanted);
    std::vector<std::thread> pool;
    std::exception_ptr keeperError;
    bool completed = false;
    try {
        for (std::size_t t = 0; t < threads; ++t) pool.emplace_back([&run] { run.Work(); });
        completed = run.Keep();
    } catch (...) {
        // No thread to be had, or `done` or `poll` failed: the parts stop first.
        keeperError = std::current_exception();
        run.StopAllLocked();
    }
    for (auto& t : pool) t.join();
    run.RethrowFirstError();
    if (keeperError) std::rethrow_exception(keeperError);
    return completed;
}

}  // namespace kvo
