// The TERN3 over the USB link against its simulated probe:
// - a full memory read of 65,535 records of 64 bytes, beside the simulated device alone and
//   beside the time the same bytes take on the wire at USB full speed;
// - a calibration sweep of 100 HT steps counting 240 minutes each, on a fake clock (the
//   counting time costs nothing; what is measured is the link's and the probe's own work).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "link/tern3/usb_commands.h"
#include "sim/sim_usb_device.h"
#include "sim/tern3.h"

namespace {

using namespace kvo;

constexpr int kRecords = 65535;
// Full speed: at most 19 bulk packets of 64 bytes in each 1 ms frame.
constexpr double kFullSpeedBytesPerSecond = 19 * 64 * 1000.0;

std::filesystem::path Dir() {
    const auto dir = std::filesystem::temp_directory_path() / "kvo-bench-tern3";
    std::filesystem::create_directories(dir);
    return dir;
}

double WireSeconds(std::uint64_t bytes) {
    return static_cast<double>(bytes) / kFullSpeedBytesPerSecond;
}

void BM_Tern3StreamOnly(benchmark::State& state) {
    FakeLinkClock clock;
    sim::Tern3 probe(clock);
    probe.GenerateCampaign(kRecords, 600, 1, DateTime{2024, 1, 1, 0, 0, 0});
    sim::SimUsbDevice device(probe);
    device.buffersPerPoll = 1 << 20;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        device.OpenDevice(0);
        device.VendorOut(tern3::usb_request::kReadMemory, {});
        bytes = 0;
        device.StartReading(kMemoryEndpoint, 64, 8,
                            [&](UsbStatus, std::span<const std::uint8_t> d) { bytes += d.size(); });
        device.HandleEvents(clock, 0);
        device.StopReading();
        device.CloseDevice();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
    state.counters["wire_s"] = WireSeconds(bytes);
}

void BM_Tern3MemoryRead(benchmark::State& state) {
    const auto dir = Dir();
    FakeLinkClock clock;
    sim::Tern3 probe(clock);
    probe.GenerateCampaign(kRecords, 600, 1, DateTime{2024, 1, 1, 0, 0, 0});
    sim::SimUsbDevice device(probe);
    device.buffersPerPoll = 1 << 20;
    UsbLink link(device, clock, dir);
    tern3::UsbProbe commands(link);
    ReadingSink sink;
    std::uint64_t streamBytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        link.USB_ProbeConnect();
        commands.USB_ProbeReadNumMeas();
        if (!commands.USB_ProbeReadMemory(dir / "meas.tmp", sink)) state.SkipWithError("read");
        streamBytes = std::filesystem::file_size(dir / "read.tmp");
        link.USB_ProbeDisconnect();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(streamBytes * state.iterations()));
    state.counters["wire_s"] = WireSeconds(streamBytes);
    // The read's real time as a share of the wire time (the 500 ms of silence at the end
    // pass on the fake clock, not here).
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["pct_of_wire"] = 100.0 * elapsed.count() /
                                    static_cast<double>(state.iterations()) /
                                    WireSeconds(streamBytes);
}

void BM_Tern3Sweep(benchmark::State& state) {
    const auto dir = Dir();
    FakeLinkClock clock;
    sim::Tern3 probe(clock);
    sim::SimUsbDevice device(probe);
    UsbLink link(device, clock, dir);
    tern3::UsbProbe c(link);
    constexpr int kSteps = 100;
    constexpr std::int64_t kCountingMs = 240LL * 60'000;
    std::uint64_t total = 0;
    for (auto _ : state) {
        link.USB_ProbeConnect();
        c.USB_ProbeReadHeader();
        c.USB_ProbeSetLeds(tern3::kLedsCounting);
        c.USB_ProbeWriteHT(500);
        c.USB_ProbeStop();
        c.USB_ProbeRaz();
        for (int i = 0; i < kSteps; ++i) {
            clock.WaitMs(30'000);  // settling
            c.USB_ProbeStop();
            c.USB_ProbeRaz();
            c.USB_ProbeStart();
            clock.Advance(kCountingMs);
            c.USB_ProbeStop();
            c.USB_ProbeSetResults();
            c.USB_ProbeReadSensor();
            c.USB_ProbeRaz();
            total += c.Values().result;
            c.USB_ProbeWriteHT(500 + 15 * (i + 1));
        }
        c.USB_ProbeSetLeds(tern3::kLedsIdle);
        link.USB_ProbeDisconnect();
    }
    benchmark::DoNotOptimize(total);
    state.counters["virtual_h"] =
        static_cast<double>(kSteps) * (kCountingMs + 30'000) / 3'600'000.0;
}

BENCHMARK(BM_Tern3StreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Tern3MemoryRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Tern3Sweep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
