/*
 * Makes benchmark input in two steps: raw records with random but repeatable values are written,
 * then converted into a data file with a parameter block for the same number of sensors. Sensor
 * count and period must agree between the two steps, because the records themselves carry neither.
 * The shared large file goes through both steps on first use and is afterwards found by its path
 * alone, so a change to the values here shows in it only once the old file is deleted.
 */
#pragma once
// Raw memory dumps with plausible values for benchmarks: one measurement per period from a
// start date, radon counts, temperatures and pressures near real readings.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "common/date_time.h"
#include "data/data_file.h"
#include "params/parameter_block.h"

namespace kvo::bench {

// Each record is a 16-byte unit for the master followed by one for each sensor, so five sensors
// give 96 bytes. The same arguments give the same bytes, and adding or moving a draw from `rng`
// changes the values after it.
inline void GenerateDump(const std::filesystem::path& path, long long records, int sensors,
                         int periodMinutes = 15, unsigned seed = 1) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(seed);
    std::vector<unsigned char> rec(static_cast<std::size_t>(sensors + 1) * 16);
    // Each seed moves the start by 400 days: the default seed 1 starts on 4 February 2021, and
    // dumps of neighbouring seeds overlap in time only when they run longer than 400 days.
    std::int64_t t = ToSeconds(DateTime{2020, 1, 1, 0, 0, 0}) + seed * 86400LL * 400;
    for (long long r = 0; r < records; ++r, t += periodMinutes * 60) {
        const DateTime dt = FromSeconds(t);
        std::fill(rec.begin(), rec.end(), 0);
        // Two-byte values are stored high byte first: record 300 gives 1 and 44. The number keeps
        // 16 bits, so record 65536 is written as 0 again.
        rec[0] = static_cast<unsigned char>(r >> 8);
        rec[1] = static_cast<unsigned char>(r);
        rec[2] = static_cast<unsigned char>(dt.day);
        rec[3] = static_cast<unsigned char>(dt.month);
        rec[4] = static_cast<unsigned char>(dt.year - 2000);
        rec[5] = static_cast<unsigned char>(dt.hour);
        rec[6] = static_cast<unsigned char>(dt.minute);
        rec[7] = static_cast<unsigned char>(dt.second);
        rec[8] = static_cast<unsigned char>(170 + rng() % 20);
        rec[10] = static_cast<unsigned char>(rng() % 8 == 0 ? 1 : 0);
        for (int s = 1; s <= sensors; ++s) {
            unsigned char* u = rec.data() + s * 16;
            const unsigned count = 20 + rng() % 400;
            u[1] = static_cast<unsigned char>(count >> 8);
            u[2] = static_cast<unsigned char>(count);
            const unsigned temp = 1500 + rng() % 4000;  // about 6 to 21 degrees
            u[5] = static_cast<unsigned char>(temp >> 8);
            u[6] = static_cast<unsigned char>(temp);
            const unsigned press = 29000 + rng() % 2000;
            u[7] = static_cast<unsigned char>(press >> 8);
            u[8] = static_cast<unsigned char>(press);
            u[9] = static_cast<unsigned char>(150 + rng() % 10);
            u[11] = static_cast<unsigned char>(40 + rng() % 50);
            u[12] = static_cast<unsigned char>(rng() % 500 == 0 ? 2 : 0);
        }
        out.write(reinterpret_cast<const char*>(rec.data()),
                  static_cast<std::streamsize>(rec.size()));
    }
}

// A parameter block whose coefficients make every formula work.
inline ParameterBlock BenchParameters(int sensors, int periodMinutes = 15) {
    ParameterBlock b;
    // Fields that are not set further down keep this zero.
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) b.SetField(u, i, "0");
    b.SetField(0, master_field::kNSlaves, std::to_string(sensors));
    b.SetField(0, master_field::kPeriod, std::to_string(periodMinutes));
    b.SetField(0, master_field::kCoefBatt, "0.0235");
    // Runs to kMaxSensors, not `sensors`, so the coefficients are the same for any sensor count.
    for (int s = 1; s <= kMaxSensors; ++s) {
        b.SetField(s, sensor_field::kConfigSensor, "255");
        b.SetField(s, sensor_field::kRnC, "2.5");
        b.SetField(s, sensor_field::kRnBckg, "10");
        b.SetField(s, sensor_field::kPressOffset, "13.25");
        b.SetField(s, sensor_field::kPressA0 + 4, "0.001");
    }
    return b;
}

// The million-measurement data file of five sensors the window benchmarks share, made once
// in the temporary folder.
inline std::filesystem::path MillionMeasurementFile() {
    const auto dir = std::filesystem::temp_directory_path() / "kvo-bench-display";
    std::filesystem::create_directories(dir);
    const auto file = dir / "big.kvo";
    if (!std::filesystem::exists(file)) {
        GenerateDump(dir / "big.tmp", 1'000'000, 5);
        ConvertRawDump(dir / "big.tmp", file, BenchParameters(5));
        std::filesystem::remove(dir / "big.tmp");
    }
    return file;
}

}  // namespace kvo::bench
