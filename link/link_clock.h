#pragma once
// Time as the probe link sees it. Every wait of the link (pipe silence, erase time-outs,
// pauses between packets) goes through this interface: the windows pass a clock that keeps
// the user interface alive while it waits, tests pass a fake clock that waits for nothing.

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace kvo {

class LinkClock {
  public:
    virtual ~LinkClock() = default;
    // Milliseconds on a monotonic scale.
    virtual std::int64_t NowMs() = 0;
    // Lets `ms` milliseconds pass (the user interface stays responsive meanwhile).
    virtual void WaitMs(int ms) = 0;
    // Lets pending user-interface events run; called between steps of long operations.
    virtual void Pump() {}
};

// Real time; `pump` (optional) runs while waiting, in slices.
class SteadyLinkClock : public LinkClock {
  public:
    explicit SteadyLinkClock(std::function<void()> pump = {}) : pump_(std::move(pump)) {}
    std::int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // At least `ms` milliseconds (the probe's pauses are minimums), pumping every 10 ms.
    void WaitMs(int ms) override {
        using namespace std::chrono;
        const auto end = steady_clock::now() + milliseconds(ms);
        for (;;) {
            Pump();
            const auto now = steady_clock::now();
            if (now >= end) return;
            std::this_thread::sleep_for(
                std::min<steady_clock::duration>(end - now, milliseconds(10)));
        }
    }
    void Pump() override {
        if (pump_) pump_();
    }

  private:
    std::function<void()> pump_;
};

// Time that moves only when someone waits: a 180-second time-out costs nothing.
class FakeLinkClock : public LinkClock {
  public:
    std::int64_t NowMs() override { return now_; }
    void WaitMs(int ms) override { now_ += ms > 0 ? ms : 0; }
    void Advance(std::int64_t ms) { now_ += ms; }

  private:
    std::int64_t now_ = 1'000'000;
};

}  // namespace kvo
