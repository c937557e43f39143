#pragma once
// What the chart area shows: windows, channels, units, smoothing, summing, peak filter,
// colours and time range, with their storage in the "DISPLAY" section and the rules of the
// Display window, apart from the window itself.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "data/measurement_store.h"

namespace kvo {

inline constexpr int kChartWindows = 5;
inline constexpr int kUnitBoxes = 5;  // sensor 1..4, master
inline constexpr int kMasterBox = 4;
inline constexpr int kMaxSmoothing = 10;
inline constexpr int kMaxSummed = 20;

struct DisplayConfig {
    std::array<bool, kChartWindows> windows{};
    std::array<int, kChartWindows> positions{};  // list positions
    // Windows 1..4 x units (sensor 1..4, master): the boxes, whether they are enabled, and
    // the user's remembered choice.
    std::array<std::array<bool, kUnitBoxes>, 4> checked{};
    std::array<std::array<bool, kUnitBoxes>, 4> enabled{};
    std::array<std::array<bool, kUnitBoxes>, 4> remembered{};
    std::array<std::string, 3> smoothing{"1", "1", "1"};
    std::string summed = "1";
    bool peakFilter = true;
    // Master, sensor 4, sensor 3, sensor 2, sensor 1 ("color1".."color5"), 0x00BBGGRR.
    std::array<std::uint32_t, 5> colors{4227327, 16739071, 221, 52224, 16646401};
    bool displayAll = true;
    std::string allFrom, allTo, selectionFrom, selectionTo;

    static DisplayConfig Load(const std::filesystem::path& iniPath);
    // Writes every key; the unit keys from the boxes' current states.
    void Save(const std::filesystem::path& iniPath) const;

    // The channel window w (0..4: line windows 0..2, the sensors' strip 3, the master's 4)
    // shows at list position p.
    static int ChannelOf(int window, int position);
    int Channel(int window) const {
        return ChannelOf(window, positions[static_cast<std::size_t>(window)]);
    }
    // Colour of unit box u (0..3 sensors 1..4, 4 master).
    std::uint32_t UnitColor(int unitBox) const {
        return colors[static_cast<std::size_t>(4 - unitBox)];
    }

    // The consistency rule for window w (0..3): a box is enabled when its unit offers the
    // window's channel and the window is checked; checked when it offers it and is remembered.
    void CheckConfig(int window, const MeasurementStore& store);
    void CheckAll(const MeasurementStore& store);
    // The user changed a box: the remembered flags follow all boxes.
    void RememberBoxes() { remembered = checked; }

    // Window w (0..4) gets a chart: its box checked and, but for the master's strip, a unit.
    bool Shown(int window) const;

    // The whole file as range ("All" from its first to its last day), as the window opens.
    void SetWholeRange(const MeasurementStore& store);
    // Radon (Bq/m3), temperature and pressure of sensors 1..`sensors` (at most four) in the
    // line windows, and both strips: a first look at a file.
    static DisplayConfig FirstLook(int sensors);
    // What the Display window starts from: the settings of `iniPath`, or, when it has no
    // [DISPLAY] section yet (a first run), the first look, so that OK shows charts.
    static DisplayConfig LoadOrFirstLook(const std::filesystem::path& iniPath, int sensors);
};

// Does unit box u (0..3 sensor 1..4, 4 master) of the loaded file offer channel c?
bool UnitOffers(const MeasurementStore& store, int unitBox, int channelNumber);

// A smoothing text leaving its box: not a whole number or below 1 gives "1", above 10 "10".
std::string NormalizeSmoothing(const std::string& text);
std::string NormalizeSummed(const std::string& text);

// The numbers "OK" applies: N no more than half the records (at least 1), smoothing lengths
// below the record count (at least 1).
struct AppliedNumbers {
    int summed = 1;
    std::array<int, 3> smoothing{1, 1, 1};
};
AppliedNumbers ApplyOkNumbers(DisplayConfig& config, std::size_t recordCount);

// The time range: the whole file, or the selection where a date equal to the "All" date
// keeps the exact first (last) timestamp and any other date means 00:00 of that day. Throws
// ConversionError naming a selection text that is not dd/mm/yyyy.
struct TimeRange {
    std::int64_t start = 0, end = 0;
};
TimeRange DisplayRange(const DisplayConfig& config, const MeasurementStore& store);

}  // namespace kvo
