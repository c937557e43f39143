// A full memory read from the simulated probe at full speed: 65,535 records with 15 sensors.
// Reports the stream throughput and the share of the time spent outside the simulated device
// (the link's own work: completions, "read.tmp", the copy into "meas.tmp").

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "link/qpx204/usb_commands.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"

namespace {

using namespace kvo;

constexpr int kRecords = 65535;
constexpr int kSensors = 15;

std::filesystem::path Dir() {
    const auto dir = std::filesystem::temp_directory_path() / "kvo-bench-link";
    std::filesystem::create_directories(dir);
    return dir;
}

// The simulated probe alone: the memory stream produced and delivered in 64-byte buffers to
// a completion that does nothing.
void BM_StreamOnly(benchmark::State& state) {
    FakeLinkClock clock;
    sim::Qpx204 probe(clock);
    probe.GenerateCampaign(kSensors, kRecords, 15, DateTime{2024, 1, 1, 0, 0, 0});
    sim::SimUsbDevice device(probe);
    device.buffersPerPoll = 1 << 20;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        device.OpenDevice(0);
        device.VendorOut(0x22, {});
        bytes = 0;
        device.StartReading(kMemoryEndpoint, 64, 8,
                            [&](UsbStatus, std::span<const std::uint8_t> d) { bytes += d.size(); });
        device.HandleEvents(clock, 0);
        device.StopReading();
        device.CloseDevice();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// The whole memory read: the same stream through the link into "read.tmp", then "meas.tmp".
void BM_MemoryRead(benchmark::State& state) {
    const auto dir = Dir();
    FakeLinkClock clock;
    sim::Qpx204 probe(clock);
    probe.GenerateCampaign(kSensors, kRecords, 15, DateTime{2024, 1, 1, 0, 0, 0});
    sim::SimUsbDevice device(probe);
    device.buffersPerPoll = 1 << 20;
    UsbLink link(device, clock, dir);
    UsbProbe commands(link);
    ReadingSink sink;
    std::uint64_t streamBytes = 0;
    for (auto _ : state) {
        link.USB_ProbeConnect();
        commands.USB_ProbeReadMemory(0, kRecords, kSensors, dir / "meas.tmp", sink, {});
        streamBytes = std::filesystem::file_size(dir / "read.tmp");
        link.USB_ProbeDisconnect();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(streamBytes * state.iterations()));
    state.counters["stream_MB"] = static_cast<double>(streamBytes) / 1e6;
}

BENCHMARK(BM_StreamOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MemoryRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
