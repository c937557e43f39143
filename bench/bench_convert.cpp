// Dump conversion throughput: 1,000,000 records with 5 sensors, converted to a data file.
// Compare the reported time with copying the output file: see README.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "data/data_file.h"

namespace {

constexpr int kSensors = 5;
constexpr std::size_t kRecords = 1'000'000;

std::filesystem::path BenchDir() {
    const char* env = std::getenv("KVO_BENCH_DIR");
    std::filesystem::path dir = env ? env : (std::filesystem::temp_directory_path() / "kvo-bench");
    std::filesystem::create_directories(dir);
    return dir;
}

// A realistic dump: incrementing measurement numbers, plausible dates and sensor values.
void GenerateDump(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937 rng(42);
    std::vector<unsigned char> rec((kSensors + 1) * 16);
    for (std::size_t r = 0; r < kRecords; ++r) {
        for (auto& b : rec) b = static_cast<unsigned char>(rng() & 0xFF);
        rec[0] = static_cast<unsigned char>(r >> 8);
        rec[1] = static_cast<unsigned char>(r);
        rec[2] = static_cast<unsigned char>(1 + r % 28);
        rec[3] = static_cast<unsigned char>(1 + r / 28 % 12);
        rec[4] = 26;
        rec[5] = static_cast<unsigned char>(r % 24);
        rec[6] = static_cast<unsigned char>(r % 60);
        rec[7] = 0;
        out.write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
    }
}

void BM_ConvertRawDump(benchmark::State& state) {
    const auto dir = BenchDir();
    if (!std::filesystem::exists(dir / "meas.tmp")) GenerateDump(dir / "meas.tmp");
    kvo::ParameterBlock block;
    for (int u = 0; u < kvo::kUnitCount; ++u)
        for (int i = 0; i < kvo::kFieldCount; ++i) block.SetField(u, i, std::to_string(i));
    block.SetField(0, kvo::master_field::kNSlaves, std::to_string(kSensors));
    std::uintmax_t outBytes = 0;
    for (auto _ : state) {
        kvo::ConvertRawDump(dir, block);
        outBytes = std::filesystem::file_size(dir / "meas.kvo");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(outBytes * state.iterations()));
    state.counters["output_MB"] = static_cast<double>(outBytes) / 1e6;
}
BENCHMARK(BM_ConvertRawDump)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
