#pragma once
// What a memory read tells the reading window: records to read and read, progress, time left.
// Shared by the USB and serial reads.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/translatable.h"

namespace kvo {

class ReadingSink {
  public:
    virtual ~ReadingSink() = default;
    virtual void SetOperation(std::string_view /*text*/) {}
    virtual void SetProgress(int /*percent*/) {}
    virtual void SetTotal(std::string_view /*text*/) {}
    virtual void SetRead(std::string_view /*text*/) {}
    virtual void SetTimeLeft(std::string_view /*text*/) {}
    virtual void ShowTimeLeft(bool /*visible*/) {}
    virtual void SetNextMaintenance(std::string_view /*text*/) {}
    virtual void EnableCancel(bool /*enabled*/) {}
    // While the probe has been asked for data but has not sent its first byte yet.
    virtual void ShowWaiting(bool /*waiting*/) {}
};

// Progress of a memory read: `read` of `total` records, rounded halves to even.
int MemoryReadPercent(std::int64_t read, std::int64_t total);
// "12 mn" or "40 s": the time left for `total - read` records after `elapsedMs` for `read`.
// Empty when nothing was read yet.
std::string TimeLeftText(std::int64_t read, std::int64_t total, std::int64_t elapsedMs);

inline constexpr std::string_view kReadingProbeText =
    KVO_TR_NOOP("kvo::Reading", "Reading Probe... Please Wait !");
inline constexpr std::string_view kAbortingText =
    KVO_TR_NOOP("kvo::Reading", "Aborting Operation... Please Wait !");

}  // namespace kvo
