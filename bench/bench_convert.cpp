// Dump conversion throughput: 1,000,000 records with 5 sensors, converted to a data file.
// Compare the reported time with copying the output file: see README.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/dump_generator.h"
#include "data/data_file.h"

namespace {

// Times kvo::ConvertRawDump on a raw dump that stays in the bench directory, so later runs skip
// generating it. Each pass converts the same dump with one parameter block, and the size of the
// file written gives the throughput.
constexpr int kSensors = 5;
constexpr std::size_t kRecords = 1'000'000;

std::filesystem::path BenchDir() {
    const char* env = std::getenv("KVO_BENCH_DIR");
    std::filesystem::path dir = env ? env : (std::filesystem::temp_directory_path() / "kvo-bench");
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_ConvertRawDump(benchmark::State& state) {
    const auto dir = BenchDir();
    // Only existence is checked: after changing kRecords or kSensors, delete meas.tmp, or the old
    // dump is converted.
    if (!std::filesystem::exists(dir / "meas.tmp"))
        kvo::bench::GenerateDump(dir / "meas.tmp", kRecords, kSensors);
    kvo::ParameterBlock block;
    for (int u = 0; u < kvo::kUnitCount; ++u)
        for (int i = 0; i < kvo::kFieldCount; ++i) block.SetField(u, i, std::to_string(i));
    // Must follow the loop, which gave this field its own index as text; the count has to match
    // the dump's sensors.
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
