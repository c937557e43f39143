// The zip container's pieces that hold on every system (the readers' checks of whole workbooks
// run other programs: xlsx_readers_test.cpp).
#include "data/zip_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace kvo {
namespace {

// Combining CRCs over a length taken in steps gives the CRC of the whole, for lengths around
// and across the step (the workbook's pieces combine this way where zlib's lengths are 32 bits).
TEST(Workbook, CrcCombinedInStepsIsTheCrcOfTheWhole) {
    std::string a = "PK header", b;
    for (int i = 0; i < 300; ++i) b += static_cast<char>((i * 37) % 256);
    const auto crcOf = [](std::string_view s) {
        return static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    };
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{6}, std::size_t{7},
                               std::size_t{8}, std::size_t{300}}) {
        const std::string part = b.substr(0, length);
        for (std::uint64_t step : {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{1} << 30}) {
            EXPECT_EQ(CombineCrc32(crcOf(a), crcOf(part), length, step), crcOf(a + part))
                << length << " in steps of " << step;
        }
    }
}

}  // namespace
}  // namespace kvo
