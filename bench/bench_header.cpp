// The serial link's parameter block transfers for N = 15 (1,024 fields) against a simulated
// probe paced at 19,200 baud in both directions, each against its floor: the link's own pauses
// plus the bytes that crossed the wire (both ways) at 10 bits a byte.
//
// Usage: bench_header

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "link/backends/qt_serial_port.h"
#include "link/qpx204/serial_link.h"
#include "sim/pty_server.h"

namespace {

// Runs one session with the simulated probe over a pseudo-terminal: connect, write the parameter
// block, read it back, disconnect. Each transfer is timed and set against a floor computed from
// the server's byte counters. The block read back is then compared with the one sent, and the exit
// code is 0 only if the read succeeded and every unit matches.
double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

constexpr double kBaud = 19200.0;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "kvo-bench-header";
    std::filesystem::create_directories(dir);
    kvo::sim::PtyServer server;
    server.Probe().GenerateCampaign(15, 10, 15, kvo::DateTime{2026, 1, 1, 0, 0, 0});
    kvo::ParameterBlock block = server.Probe().Parameters();
    // Changes only the local copy, so the comparison at the end can match only if the write
    // reached the probe.
    block.SetField(0, kvo::master_field::kComments, "bench: a comment of some length");
    server.SetPacing(static_cast<int>(kBaud));
    server.Start();
    kvo::QtSerialPort port;
    kvo::SteadyLinkClock clock;
    kvo::SerialLink link(port, clock, dir);
    link.SetPortName(server.SlavePath());
    if (!link.RS_ProbeConnect()) {
        std::fprintf(stderr, "cannot connect to the simulated probe\n");
        return 1;
    }
    // The master, unit 0, plus 15 sensors make 16 units.
    const int fields = 16 * kvo::kFieldCount;

    // The counters run on through the session, so each transfer is measured as a difference from a
    // fresh starting point.
    std::size_t in0 = server.BytesIn(), out0 = server.BytesOut();
    auto t0 = std::chrono::steady_clock::now();
    link.RS_ProbeWriteHeader(block);
    const double write = Seconds(std::chrono::steady_clock::now() - t0);
    const std::size_t writeBytes = server.BytesIn() - in0 + server.BytesOut() - out0;
    // One 10 ms pause per field gives 10.24 s for 1,024 fields; at 1,920 bytes a second, the wire
    // time comes on top.
    const double writeFloor = fields * 0.010 + static_cast<double>(writeBytes) * 10.0 / kBaud;

    in0 = server.BytesIn();
    out0 = server.BytesOut();
    kvo::ProbeParameters info;
    kvo::ParameterBlock back;
    t0 = std::chrono::steady_clock::now();
    const bool ok = link.RS_ProbeReadParameters(0, info, back);
    const double read = Seconds(std::chrono::steady_clock::now() - t0);
    const std::size_t readBytes = server.BytesIn() - in0 + server.BytesOut() - out0;
    // The read has a single 500 ms pause, whatever the number of fields.
    const double readFloor = 0.500 + static_cast<double>(readBytes) * 10.0 / kBaud;
    link.RS_ProbeDisconnect();
    server.Stop();

    bool same = ok;
    for (int u = 0; u <= 15; ++u) same = same && back.UnitFields(u) == block.UnitFields(u);
    std::printf("N 15, %d fields, both directions paced at 19200 baud; read back %s\n", fields,
                same ? "identical" : "DIFFERENT");
    std::printf("header write  %7.3f s  floor %7.3f s (%d x 10 ms + %zu bytes)  ratio %.3f\n",
                write, writeFloor, fields, writeBytes, write / writeFloor);
    std::printf("header read   %7.3f s  floor %7.3f s (500 ms + %zu bytes)  ratio %.3f\n", read,
                readFloor, readBytes, read / readFloor);
    return same ? 0 : 1;
}
