/*
 * Keeps the display settings between the ini file, the check boxes and the numbers the charts use.
 * Load fills the remembered boxes, CheckConfig turns them into enabled and checked ones for the
 * channels the store's sensors offer, and Save writes the checked ones back under the same keys.
 * Numbers stay as text in the settings until ApplyOkNumbers parses them against the record count,
 * and DisplayRange turns the selected dates into seconds. The ini keys number windows and boxes
 * from 1, while the arrays and the methods taking a window count from 0.
 */
#include "display/display_config.h"

#include <algorithm>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "data/formulas.h"

namespace kvo {

namespace {
constexpr std::string_view kSection = "DISPLAY";

std::string Key(const char* base, int i) {
    return base + std::to_string(i);
}

// Text that is not a number, zero and negatives give "1"; a number above max gives max, and the
// others are rewritten in plain decimal form.
std::string Clamp(const std::string& text, int max) {
    std::int64_t v = 0;
    if (!TryParseInteger(text, v) || v <= 0) return "1";
    if (v > max) return std::to_string(max);
    return std::to_string(v);
}

int AtLeastOne(const std::string& text) {
    std::int64_t v = 0;
    if (!TryParseInteger(text, v) || v < 1) return 1;
    // The cap keeps the value within int before the cast.
    return static_cast<int>(std::min<std::int64_t>(v, 1'000'000));
}

}  // namespace

// Leaves checked and enabled alone: they depend on the store, so CheckAll has to follow before
// Shown or Save relies on them.
DisplayConfig DisplayConfig::Load(const std::filesystem::path& iniPath) {
    const IniDocument ini = IniDocument::Load(iniPath);
    DisplayConfig c;
    for (int w = 1; w <= kChartWindows; ++w) {
        c.windows[static_cast<std::size_t>(w - 1)] =
            ini.ReadInteger(kSection, Key("window", w), 0) != 0;
        // Within the window's list: 8 channels, 1, or 12 status bits.
        const int last = w <= 3 ? 7 : w == 4 ? 0 : 11;
        // Clamped so that ChannelOf stays within the window's own channels: a stored 20 becomes 7
        // in window 1 and 11 in window 5.
        c.positions[static_cast<std::size_t>(w - 1)] = static_cast<int>(
            std::clamp<std::int64_t>(ini.ReadInteger(kSection, Key("courbe", w), 0), 0, last));
    }
    for (int w = 1; w <= 4; ++w)
        for (int u = 1; u <= kUnitBoxes; ++u)
            c.remembered[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(u - 1)] =
                ini.ReadInteger(kSection, "w" + std::to_string(w) + "c" + std::to_string(u), 0) !=
                0;
    for (int i = 1; i <= 5; ++i) {
        // A missing key keeps the default colour already in c.
        c.colors[static_cast<std::size_t>(i - 1)] = static_cast<std::uint32_t>(
            ini.ReadInteger(kSection, Key("color", i), c.colors[static_cast<std::size_t>(i - 1)]));
    }
    for (int w = 1; w <= 3; ++w)
        c.smoothing[static_cast<std::size_t>(w - 1)] =
            ini.ReadString(kSection, Key("lissage", w), "1");
    c.summed = ini.ReadString(kSection, "cumul", "1");
    c.peakFilter = ini.ReadInteger(kSection, "gsmfilter", 1) != 0;
    return c;
}

// Boxes are written from checked, not remembered, so a box the current store does not offer is
// saved as 0.
void DisplayConfig::Save(const std::filesystem::path& iniPath) const {
    IniDocument ini = IniDocument::LoadForUpdate(iniPath);
    for (int w = 1; w <= kChartWindows; ++w) {
        ini.WriteInteger(kSection, Key("window", w),
                         windows[static_cast<std::size_t>(w - 1)] ? 1 : 0);
        ini.WriteInteger(kSection, Key("courbe", w), positions[static_cast<std::size_t>(w - 1)]);
    }
    for (int w = 1; w <= 4; ++w)
        for (int u = 1; u <= kUnitBoxes; ++u)
            ini.WriteInteger(
                kSection, "w" + std::to_string(w) + "c" + std::to_string(u),
                checked[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(u - 1)] ? 1 : 0);
    for (int i = 1; i <= 5; ++i)
        ini.WriteInteger(kSection, Key("color", i), colors[static_cast<std::size_t>(i - 1)]);
    for (int w = 1; w <= 3; ++w)
        ini.WriteString(kSection, Key("lissage", w), smoothing[static_cast<std::size_t>(w - 1)]);
    ini.WriteString(kSection, "cumul", summed);
    ini.WriteInteger(kSection, "gsmfilter", peakFilter ? 1 : 0);
    ini.Save(iniPath);
}

// Windows 0 to 2 list channels from 1, so position 3 is channel 4; window 3 has a single channel
// and ignores the position.
int DisplayConfig::ChannelOf(int window, int position) {
    if (window <= 2) return position + 1;
    if (window == 3) return channel::kShocks;
    return position + channel::kFirstStatusBit;
}

bool UnitOffers(const MeasurementStore& store, int unitBox, int channelNumber) {
    if (unitBox == kMasterBox) return channelNumber == channel::kBattery;
    // Box 0 stands for sensor 1, box 1 for sensor 2, and so on.
    const int sensor = unitBox + 1;
    if (sensor > store.SensorCount()) return false;
    const int bit = SensorConfigBit(channelNumber);
    // A negative bit means the channel has none, and is tested first because a shift by it would
    // be undefined. With configuration 5 (binary 101), bits 0 and 2 are offered.
    return bit >= 0 && ((store.SensorConfiguration(sensor) >> bit) & 1) != 0;
}

// Takes windows 0 to 3, the ones with boxes. Run again after a change of channel, window switch or
// store, since the results are not updated by themselves.
void DisplayConfig::CheckConfig(int window, const MeasurementStore& store) {
    const auto w = static_cast<std::size_t>(window);
    const int c = Channel(window);
    for (int u = 0; u < kUnitBoxes; ++u) {
        const auto ui = static_cast<std::size_t>(u);
        const bool offers = (window == 3 && u == kMasterBox) ? false : UnitOffers(store, u, c);
        enabled[w][ui] = offers && windows[w];
        // Unlike enabled, this ignores whether the window is switched on, so hiding a window does
        // not lose its ticks.
        checked[w][ui] = offers && remembered[w][ui];
    }
}

void DisplayConfig::CheckAll(const MeasurementStore& store) {
    for (int w = 0; w < 4; ++w) CheckConfig(w, store);
}

bool DisplayConfig::Shown(int window) const {
    const auto w = static_cast<std::size_t>(window);
    if (!windows[w]) return false;
    // The last window has no unit boxes, so its switch alone decides; the others also need a
    // checked box.
    if (window == 4) return true;
    for (bool b : checked[w]) {
        if (b) return true;
    }
    return false;
}

std::string NormalizeSmoothing(const std::string& text) {
    return Clamp(text, kMaxSmoothing);
}
std::string NormalizeSummed(const std::string& text) {
    return Clamp(text, kMaxSummed);
}

// Writes a number back into config only when the record count forces it down, so the text then
// matches what is drawn.
AppliedNumbers ApplyOkNumbers(DisplayConfig& config, std::size_t recordCount) {
    AppliedNumbers a;
    a.summed = AtLeastOne(config.summed);
    // Keeps at least two full groups where possible: 10 records with a sum of 8 give 5. With 0 or
    // 1 record the result is 1.
    if (recordCount < 2 * static_cast<std::size_t>(a.summed)) {
        a.summed = std::max<int>(1, static_cast<int>(recordCount / 2));
        config.summed = std::to_string(a.summed);
    }
    for (std::size_t w = 0; w < 3; ++w) {
        a.smoothing[w] = AtLeastOne(config.smoothing[w]);
        // Smoothing stays below the record count, 12 over 10 records becoming 9; the outer max
        // covers an empty store, where the subtraction gives -1.
        if (static_cast<std::size_t>(a.smoothing[w]) >= recordCount) {
            a.smoothing[w] = std::max<int>(1, static_cast<int>(recordCount) - 1);
            config.smoothing[w] = std::to_string(a.smoothing[w]);
        }
    }
    return a;
}

// Gives 0 to 0 for an empty store when everything is displayed. Otherwise a changed date that does
// not parse throws ConversionError.
TimeRange DisplayRange(const DisplayConfig& config, const MeasurementStore& store) {
    TimeRange r;
    const std::int64_t first = store.FirstTimestamp().value_or(0);
    const std::int64_t last = store.LastTimestamp().value_or(0);
    r.start = first;
    r.end = last;
    if (config.displayAll) return r;
    auto day = [](const std::string& text) {
        const auto d = ParseDate(text);
        if (!d) throw ConversionError("'" + text + "' is not a valid date");
        return ToSeconds(*d);
    };
    // The texts hold a date without a time, so an unchanged one stands for the exact first or last
    // record instead of being parsed.
    r.start = config.selectionFrom == config.allFrom ? first : day(config.selectionFrom);
    r.end = config.selectionTo == config.allTo ? last : day(config.selectionTo);
    return r;
}

// Selection and whole range get equal texts, which DisplayRange recognises as unchanged; an empty
// store leaves them blank.
void DisplayConfig::SetWholeRange(const MeasurementStore& store) {
    const auto first = store.FirstTimestamp(), last = store.LastTimestamp();
    allFrom = first ? FormatDateTime(FromSeconds(*first), DateTimeFormat::Date) : "";
    allTo = last ? FormatDateTime(FromSeconds(*last), DateTimeFormat::Date) : "";
    selectionFrom = allFrom;
    selectionTo = allTo;
    displayAll = true;
}

DisplayConfig DisplayConfig::FirstLook(int sensors) {
    DisplayConfig c;
    c.windows.fill(true);
    c.positions = {1, 3, 4, 0, 1};  // Bq/m3, temperature, pressure; the strips' first choices
    for (std::size_t w = 0; w < 4; ++w) {
        // Both arrays are set because CheckConfig rebuilds checked from remembered. With 2
        // sensors, boxes 0 and 1 are ticked in each of the four windows.
        for (std::size_t u = 0; u < static_cast<std::size_t>(std::clamp(sensors, 0, 4)); ++u)
            c.checked[w][u] = c.remembered[w][u] = true;
    }
    return c;
}

DisplayConfig DisplayConfig::LoadOrFirstLook(const std::filesystem::path& iniPath, int sensors) {
    // The section's presence alone decides: even a partly filled one goes to Load, whose defaults
    // stand in for the missing keys.
    if (!IniDocument::Load(iniPath).HasSection("DISPLAY")) return FirstLook(sensors);
    return Load(iniPath);
}

}  // namespace kvo
