#pragma once
// A fake link clock whose pump, at its `stallAt`-th call, jumps `stallMs` ahead: this process
// stalled (a busy window, a slow disk) while the transport went on.

#include "link/link_clock.h"

namespace kvo::test {

struct StallingClock : FakeLinkClock {
    int pumps = 0;
    int stallAt = 20;
    int stallMs = 700;
    void Pump() override {
        if (++pumps == stallAt) Advance(stallMs);
    }
};

}  // namespace kvo::test
