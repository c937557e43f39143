// What the store gives for every channel of every measurement, against a plain reference: the
// raw integers the file holds, decoded and put through the formula functions one at a time.
// Random files of 1 to 15 sensors, both header layouts, random coefficients, odd integers, and
// lines that are missing or do not convert.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/formulas.h"
#include "data/load_data_file.h"
#include "data/measurement_store.h"
#include "data/unit_line.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// One unit line as the generator wrote it: its 16 raw integers, or a line that is no unit line.
struct Line {
    enum class Kind { Values, Empty, Bad } kind = Kind::Empty;
    std::int64_t v[16] = {};
};

struct RandomFile {
    int sensors = 1;
    int headerLines = 64;
    ParameterBlock block;
    std::vector<std::vector<Line>> blocks;  // master line, then one line per sensor
    std::string text;
};

std::string Number(std::mt19937& rng, double low, double high, int decimals) {
    std::uniform_real_distribution<double> d(low, high);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, d(rng));
    return buf;
}

// A byte as the probe writes it, now and then (`odd`) an integer no probe writes.
std::int64_t Byte(std::mt19937& rng, bool odd) {
    std::uniform_int_distribution<int> pick(0, 199);
    const int p = pick(rng);
    if (odd && p == 0) return 256 + pick(rng) * 37;  // past a byte
    if (odd && p == 1) return 70000;
    return std::uniform_int_distribution<int>(0, 255)(rng);
}

RandomFile MakeFile(unsigned seed) {
    std::mt19937 rng(seed);
    RandomFile f;
    f.sensors = std::uniform_int_distribution<int>(1, 15)(rng);
    f.headerLines = seed % 3 == 0 ? 32 : 64;
    ParameterBlock& b = f.block;
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) b.SetField(u, i, "0");
    b.SetField(0, master_field::kNSlaves, std::to_string(f.sensors));
    const char* periods[] = {"15", "60", "7.5", "1"};
    b.SetField(0, master_field::kPeriod, periods[seed % 4]);
    b.SetField(0, master_field::kCoefBatt, Number(rng, 0.01, 0.2, 4));
    for (int s = 1; s <= f.sensors; ++s) {
        b.SetField(s, sensor_field::kConfigSensor, "255");
        b.SetField(s, sensor_field::kRnC, Number(rng, 0.5, 5, 3));
        b.SetField(s, sensor_field::kRnBckg, Number(rng, 0, 40, 2));
        b.SetField(s, sensor_field::kPressOffset, Number(rng, -20, 20, 2));
        for (int i = 0; i < 12; ++i)
            b.SetField(s, sensor_field::kPressA0 + i, Number(rng, -1e-3, 1e-3, 7));
        if (seed % 5 == 1 && s == 1) b.SetField(s, sensor_field::kPressA0 + 3, "");  // empty: 0
    }

    std::string& t = f.text;
    t = "HEADER\r\n";
    for (int u = 0; u <= f.sensors; ++u) {
        for (int i = 0; i < f.headerLines; ++i) {
            // The older layout's last master line is the comment.
            if (f.headerLines == 32 && u == 0 && i == 31)
                t += "COMMENTS;old layout;\r\n";
            else
                t += std::string(KeyOf(u, i)) + ";" + b.Field(u, i) + ";\r\n";
        }
    }
    t += "\r\nMEASUREMENTS\r\n";
    std::uniform_int_distribution<int> pick(0, 99);
    const int count = std::uniform_int_distribution<int>(0, 300)(rng);
    // Half the files hold only what a probe writes: the store then reads them by its plain
    // loops, the others through the lines kept whole.
    const bool odd = seed % 2 == 1;
    for (int k = 0; k < count; ++k) {
        std::vector<Line> lines(static_cast<std::size_t>(f.sensors + 1));
        for (int u = 0; u <= f.sensors; ++u) {
            Line& l = lines[static_cast<std::size_t>(u)];
            const int p = pick(rng);
            l.kind = p < 4            ? Line::Kind::Bad
                     : p < 8 && u > 0 ? Line::Kind::Empty
                                      : Line::Kind::Values;
            if (l.kind != Line::Kind::Values) continue;
            for (std::int64_t& x : l.v) x = Byte(rng, odd);
            if (u > 0 && pick(rng) < 50) {  // a temperature that stays, as a probe's does
                l.v[5] = 120;
                l.v[6] = 7;
            }
            if (u == 0) {  // a date and time, impossible now and then
                l.v[2] = std::uniform_int_distribution<int>(1, pick(rng) < 3 ? 40 : 28)(rng);
                l.v[3] = std::uniform_int_distribution<int>(1, 12)(rng);
                // In one file of four, a year past 2135 now and then (a hand-edited file).
                l.v[4] = seed % 4 == 2 && pick(rng) < 2
                             ? std::uniform_int_distribution<int>(136, 7999)(rng)
                             : std::uniform_int_distribution<int>(0, 99)(rng);
                l.v[5] = std::uniform_int_distribution<int>(0, 23)(rng);
                l.v[6] = std::uniform_int_distribution<int>(0, 59)(rng);
                l.v[7] = std::uniform_int_distribution<int>(0, 59)(rng);
            }
        }
        for (int u = 0; u <= f.sensors; ++u) {
            const Line& l = lines[static_cast<std::size_t>(u)];
            if (l.kind == Line::Kind::Bad) {
                t += std::to_string(u) + "\t1\t2\tthree\r\n";
            } else if (l.kind == Line::Kind::Values) {
                t += std::to_string(u);
                for (std::int64_t x : l.v) t += "\t" + std::to_string(x);
                t += "\r\n";
            } else {
                t += "\r\n";
            }
        }
        t += "\r\n";
        f.blocks.push_back(std::move(lines));
    }
    t += "END\r\n";
    return f;
}

// The reference: a measurement for every block whose master line gives a date; the sensor
// lines of that block up to the first one that does not convert; 0 for every channel of a
// line that is not stored.
struct Expected {
    std::vector<std::int64_t> timestamps;
    std::vector<std::vector<double>> values;  // [(c - 1) * 15 + (slot - 1)][k]
};

Expected Reference(const RandomFile& f, const ParameterBlock& loaded) {
    const Formulas formulas(loaded);
    Expected e;
    e.values.resize(kChannelCount * 15);
    auto put = [&](int c, int slot, double v) {
        e.values[static_cast<std::size_t>((c - 1) * 15 + (slot - 1))].push_back(v);
    };
    for (const auto& lines : f.blocks) {
        const Line& master = lines[0];
        if (master.kind != Line::Kind::Values) continue;
        const std::optional<DateTime> dt = MasterLineTime(master.v);
        if (!dt) continue;
        e.timestamps.push_back(ToSeconds(*dt));
        const MasterFields m = DecodeMasterLine(master.v);
        put(channel::kBattery, 1, formulas.CalcBattery(m.battery));
        for (int bit = 0; bit < 12; ++bit)
            put(channel::kFirstStatusBit + bit, 1, BitOf(static_cast<int>(m.status), bit));
        put(channel::kReset, 1, static_cast<double>(m.reset));
        put(channel::kFtpError, 1, static_cast<double>(m.ftp));
        bool stored = true;
        for (int s = 1; s <= f.sensors; ++s) {
            const Line& l = lines[static_cast<std::size_t>(s)];
            if (l.kind == Line::Kind::Bad) stored = false;
            if (!stored || l.kind != Line::Kind::Values) {
                for (int c = 1; c <= kChannelCount; ++c)
                    if (IsSensorChannel(c)) put(c, s, 0.0);
                continue;
            }
            const SensorFields r = DecodeSensorLine(l.v);
            const double temperature = CalcTemperature(r.temperature);
            put(channel::kRadonPulses, s, formulas.CalcRadonPulses(r.count));
            put(channel::kRadonBq, s, formulas.CalcRadonBq(r.count, s));
            put(channel::kPluviometer, s, static_cast<double>(r.pluvio));
            put(channel::kTemperature, s, temperature);
            put(channel::kPressure, s, formulas.CalcPressure(r.pressure, s, temperature));
            put(channel::kHumidity, s, static_cast<double>(r.humidity));
            put(channel::kSupply, s, CalcSupply(r.supply));
            put(channel::kShocks, s, (r.flags & 2) ? s : 0);
        }
    }
    return e;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(StoreValues, EveryChannelIsTheFormulaOfTheRawIntegersOrZero) {
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const RandomFile f = MakeFile(seed);
        test::TempDir dir;
        test::WriteFile(dir / "random.kvo", f.text);
        MeasurementStore store;
        ParameterBlock block;
        const int parts = 1 + static_cast<int>(seed % 4);  // the parts' seams anywhere
        const LoadOutcome o = LoadDataFile(dir / "random.kvo", true, store, block, {}, {}, parts);
        ASSERT_EQ(o.result, LoadResult::Loaded);
        EXPECT_EQ(o.headerLines, f.headerLines);
        const Expected e = Reference(f, block);
        ASSERT_EQ(store.Count(), e.timestamps.size());
        ASSERT_EQ(store.SensorCount(), f.sensors);
        for (std::size_t k = 0; k < store.Count(); ++k)
            ASSERT_EQ(store.Timestamp(k), e.timestamps[k]) << k;
        // Every way of reading: one value, a part (from an odd place), the whole sequence.
        int differences = 0;
        std::vector<double> part(store.Count());
        for (int c = 1; c <= kChannelCount; ++c) {
            for (int s = 1; s <= 15; ++s) {
                const auto& want = e.values[static_cast<std::size_t>((c - 1) * 15 + (s - 1))];
                const std::size_t from = store.Count() / 3;
                store.CopyValues(c, s, from, std::span<double>(part).first(store.Count() - from));
                const auto whole = store.Values(c, s);
                EXPECT_EQ(whole.size(), want.empty() ? 0u : store.Count());
                for (std::size_t k = 0; k < store.Count(); ++k) {
                    const double expected = want.empty() ? 0.0 : want[k];
                    const double got[] = {store.Value(c, s, k),
                                          k >= from ? part[k - from] : expected,
                                          whole.empty() ? 0.0 : whole[k]};
                    for (const double g : got) {
                        if (!SameBits(g, expected) && ++differences <= 5) {
                            ADD_FAILURE() << "channel " << c << ", slot " << s << ", measurement "
                                          << k << ": " << g << " instead of " << expected;
                        }
                    }
                }
            }
        }
        // The extremes and sums of stretches, and both radon channels read together.
        const std::size_t n = store.Count();
        const std::pair<std::size_t, std::size_t> stretches[] = {
            {0, n}, {n / 3, n - n / 3}, {n / 2, std::min<std::size_t>(7, n - n / 2)}};
        std::vector<double> pulses(n), bq(n);
        // The statistics of every sequence of a stretch in one call (several side by side).
        std::vector<MeasurementStore::Sequence> all;
        for (int c = 1; c <= kChannelCount; ++c)
            for (int s = 1; s <= 15; ++s) all.push_back({c, s});
        std::vector<MeasurementStore::Statistics> stats[std::size(stretches)];
        for (std::size_t r = 0; r < std::size(stretches); ++r) {
            stats[r].resize(all.size());
            store.StatisticsOf(all, stretches[r].first, stretches[r].second, stats[r].data());
        }
        for (int s = 1; s <= 15; ++s) {
            for (int c = 1; c <= kChannelCount; ++c) {
                const auto& want = e.values[static_cast<std::size_t>((c - 1) * 15 + (s - 1))];
                for (std::size_t r = 0; r < std::size(stretches); ++r) {
                    const auto [begin, length] = stretches[r];
                    if (length == 0) continue;
                    double lo = std::numeric_limits<double>::infinity(), hi = -lo, sum = 0.0;
                    for (std::size_t k = begin; k < begin + length; ++k) {
                        const double v = want.empty() ? 0.0 : want[k];
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                        sum += v;
                    }
                    const MeasurementStore::Extremes x = store.ExtremesOf(c, s, begin, length);
                    const MeasurementStore::Statistics& st =
                        stats[r][static_cast<std::size_t>((c - 1) * 15 + (s - 1))];
                    if ((!SameBits(x.lo, lo) || !SameBits(x.hi, hi) || !SameBits(st.lo, lo) ||
                         !SameBits(st.hi, hi) || !SameBits(st.sum, sum)) &&
                        ++differences <= 5) {
                        ADD_FAILURE() << "channel " << c << ", slot " << s << ", measurements "
                                      << begin << " +" << length << ": " << x.lo << ".." << x.hi
                                      << ", " << st.lo << ".." << st.hi << " sum " << st.sum
                                      << " instead of " << lo << ".." << hi << " sum " << sum;
                    }
                }
            }
            const std::size_t from = n / 4;
            store.CopyRadon(s, from, std::span<double>(pulses).first(n - from),
                            std::span<double>(bq).first(n - from));
            for (const int c : {channel::kRadonPulses, channel::kRadonBq}) {
                const auto& want = e.values[static_cast<std::size_t>((c - 1) * 15 + (s - 1))];
                const auto& got = c == channel::kRadonPulses ? pulses : bq;
                for (std::size_t k = from; k < n; ++k) {
                    const double expected = want.empty() ? 0.0 : want[k];
                    if (!SameBits(got[k - from], expected) && ++differences <= 5) {
                        ADD_FAILURE() << "radon read together, channel " << c << ", slot " << s
                                      << ", measurement " << k << ": " << got[k - from]
                                      << " instead of " << expected;
                    }
                }
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

}  // namespace
}  // namespace kvo
