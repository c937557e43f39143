// Fuzz target: any bytes as the parameter block stream of a probe.

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/errors.h"
#include "link/qpx204/usb_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvo::ParameterBlock block;
    block.SetField(0, 0, "before");
    try {
        kvo::ParseHeaderStream(std::span<const std::uint8_t>(data, size), block);
        // A parsed block has a usable N.
        const int n = block.SensorCount();
        if (n < 0 || n > kvo::kMaxSensors) __builtin_trap();
    } catch (const kvo::Error&) {
        // Nothing half-parsed.
        if (block.Field(0, 0) != "before") __builtin_trap();
    }
    return 0;
}
