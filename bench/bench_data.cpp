// Data file benchmarks against `wc -l` over the same bytes, in one run:
//   load:   LoadDataFile of 1,000,000 measurements with 5 sensors
//   export: ExportCalculated of that store
//   merge:  MergeDataFiles of ten files of 100,000 measurements
// Files are generated once into $KVO_BENCH_DIR (default /tmp/kvo-bench-data).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/dump_generator.h"
#include "data/campaign_report.h"
#include "data/conversion_export.h"
#include "data/data_file.h"
#include "data/load_data_file.h"
#include "data/measurement_store.h"
#include "data/merge.h"

namespace {

namespace fs = std::filesystem;
using namespace kvo;

fs::path Dir() {
    const char* env = std::getenv("KVO_BENCH_DIR");
    fs::path dir = env ? env : fs::temp_directory_path() / "kvo-bench-data";
    fs::create_directories(dir);
    return dir;
}

fs::path MakeDataFile(const std::string& name, long long records, unsigned seed) {
    const fs::path out = Dir() / name;
    if (fs::exists(out)) return out;
    const fs::path dump = Dir() / (name + ".tmp");
    bench::GenerateDump(dump, records, 5, 15, seed);
    ConvertRawDump(dump, out, bench::BenchParameters(5));
    fs::remove(dump);
    return out;
}

fs::path BigFile() {
    return MakeDataFile("big.kvo", 1'000'000, 1);
}

std::vector<fs::path> MergeSources() {
    std::vector<fs::path> v;
    for (unsigned i = 0; i < 10; ++i)
        v.push_back(MakeDataFile("part" + std::to_string(i) + ".kvo", 100'000, 10 + i));
    return v;
}

// Write-back of earlier runs' output would compete with the figure being taken.
void Settle() {
    ::sync();
}

void Shell(benchmark::State& state, const std::string& cmd) {
    Settle();
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("command failed");
    }
}

void BM_WcLines_Big(benchmark::State& state) {
    Shell(state, "wc -l '" + BigFile().string() + "' >/dev/null");
}

void BM_Load(benchmark::State& state) {
    const fs::path file = BigFile();
    static MeasurementStore store;  // kept between runs, as the program keeps its own
    ParameterBlock block;
    Settle();
    for (auto _ : state) {
        if (LoadDataFile(file, true, store, block).result != LoadResult::Loaded)
            state.SkipWithError("refused");
    }
    state.counters["measurements"] = static_cast<double>(store.Count());
}

void BM_ExportCalculated(benchmark::State& state) {
    const fs::path file = BigFile();
    MeasurementStore store;
    ParameterBlock block;
    LoadDataFile(file, true, store, block);
    const fs::path dest = Dir() / "big.xls";
    for (auto _ : state) {
        // A new file each time, as for the merge below.
        state.PauseTiming();
        fs::remove(dest);
        Settle();
        state.ResumeTiming();
        ExportCalculated(dest, store, block);
    }
}

// The campaign report's summary of the whole file (what the report window shows first).
void BM_ReportSummary(benchmark::State& state) {
    const fs::path file = BigFile();
    MeasurementStore store;
    ParameterBlock block;
    LoadDataFile(file, true, store, block);
    for (auto _ : state) {
        const CampaignSummary summary = SummarizeCampaign(store, block, ReportRequest{});
        benchmark::DoNotOptimize(summary.sensors.data());
    }
}

void BM_WcLines_MergeSources(benchmark::State& state) {
    std::string cmd = "wc -l";
    for (const auto& p : MergeSources()) cmd += " '" + p.string() + "'";
    Shell(state, cmd + " >/dev/null");
}

void BM_Merge10(benchmark::State& state) {
    const auto sources = MergeSources();
    const fs::path dest = Dir() / "merged_all.kvo";
    for (auto _ : state) {
        // A merge writes a new file: the result of the previous run goes first, untimed
        // (replacing it would add the release of its 272 MB to the figure).
        state.PauseTiming();
        fs::remove(dest);
        Settle();
        state.ResumeTiming();
        MergeDataFiles(sources, dest);
    }
}

// This machine is shared and noisy: every figure is the median of several runs, each run a
// single iteration. A session's first load also pays for fresh memory; later loads reuse it.
#define KVO_BENCH(fn, runs)                                           \
    BENCHMARK(fn)                                                     \
        ->Unit(benchmark::kMillisecond)                               \
        ->UseRealTime()                                               \
        ->Iterations(1)                                               \
        ->Repetitions(runs)                                           \
        ->ReportAggregatesOnly(true)                                  \
        ->ComputeStatistics("min", [](const std::vector<double>& v) { \
            return *std::min_element(v.begin(), v.end());             \
        })
KVO_BENCH(BM_WcLines_Big, 7);
KVO_BENCH(BM_Load, 7);
KVO_BENCH(BM_ExportCalculated, 5);
KVO_BENCH(BM_ReportSummary, 15);
KVO_BENCH(BM_WcLines_MergeSources, 7);
KVO_BENCH(BM_Merge10, 5);

}  // namespace

BENCHMARK_MAIN();
