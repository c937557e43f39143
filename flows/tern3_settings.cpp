#include "flows/tern3_settings.h"

#include <string>

#include "common/errors.h"
#include "common/number_format.h"

namespace kvo {

namespace {

std::int64_t WholeEntry(const IniDocument& ini, std::string_view name, std::string_view fallback,
                        std::int64_t lo, std::int64_t hi) {
    const std::string text = ini.ReadString(kTern3HeaderSection, name, fallback);
    std::int64_t value = 0;
    if (!TryParseInteger(text, value) || value < lo || value > hi) {
        throw ConversionError("'" + text + "' is not a valid " + std::string(name) + " (" +
                              std::to_string(lo) + " to " + std::to_string(hi) + ")");
    }
    return value;
}

}  // namespace

void LoadTern3Parameters(const IniDocument& ini, tern3::ProbeValues& values) {
    tern3::Header header;
    for (int i = 0; i < tern3::kHeaderFields; ++i)
        header[i] = ini.ReadString(kTern3HeaderSection, std::to_string(i + 1), "0");
    const auto period = WholeEntry(ini, "Period", "3600", 1, 0xFFFFFFFF);
    const auto cycles = WholeEntry(ini, "Cycles", "1", 0, 255);
    values.header = std::move(header);
    values.period = static_cast<std::uint32_t>(period);
    values.cycles = static_cast<int>(cycles);
}

void StoreTern3Parameters(IniDocument& ini, const tern3::ProbeValues& values) {
    for (int i = 0; i < tern3::kHeaderFields; ++i)
        ini.WriteString(kTern3HeaderSection, std::to_string(i + 1), values.header[i]);
    ini.WriteInteger(kTern3HeaderSection, "Period", values.period);
    ini.WriteInteger(kTern3HeaderSection, "Cycles", values.cycles);
}

}  // namespace kvo
