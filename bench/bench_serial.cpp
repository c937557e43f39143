// Serial memory read from the simulated probe over a pseudo-terminal with the real Qt serial
// code, against (a) the time its bytes need at 19200 baud (10 bits a byte) and (b) the same
// bytes over a pseudo-terminal with no protocol, the floor of this machine.
//
// Usage: bench_serial [RECORDS] [paced]   (default 10000 records with N = 3, unpaced)

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "link/backends/qt_serial_port.h"
#include "link/qpx204/serial_link.h"
#include "link/qpx204/usb_commands.h"
#include "sim/pty_server.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The same number of bytes written raw into a pseudo-terminal and read with the Qt port.
double PtyFloor(std::size_t bytes) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    char name[128];
    ptsname_r(master, name, sizeof name);
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    kvo::QtSerialPort port;
    port.Open(name);
    const std::string data(bytes, 'x');
    const auto t0 = std::chrono::steady_clock::now();
    std::thread writer([&] {
        std::size_t off = 0;
        while (off < data.size()) {
            const ssize_t w =
                write(master, data.data() + off, std::min<std::size_t>(4096, data.size() - off));
            if (w > 0) off += static_cast<std::size_t>(w);
        }
    });
    std::size_t got = 0;
    const kvo::SerialTimeouts timeouts;
    while (got < bytes)
        got += port.Read(std::min<std::size_t>(64, bytes - got), timeouts, 0).size();
    const double s = Seconds(std::chrono::steady_clock::now() - t0);
    writer.join();
    port.Close();
    close(master);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? std::atoi(argv[1]) : 10000;
    const bool paced = argc > 2 && std::string(argv[2]) == "paced";
    constexpr int kSensors = 3;
    const auto dir = std::filesystem::temp_directory_path() / "kvo-bench-serial";
    std::filesystem::create_directories(dir);

    kvo::sim::PtyServer server;
    server.Probe().GenerateCampaign(kSensors, records, 15, kvo::DateTime{2024, 1, 1, 0, 0, 0});
    if (paced) server.SetPacing(19200);
    server.Start();
    kvo::QtSerialPort port;
    kvo::SteadyLinkClock clock;
    kvo::SerialLink link(port, clock, dir);
    link.SetPortName(server.SlavePath());
    if (!link.RS_ProbeConnect()) {
        std::fprintf(stderr, "cannot connect to the simulated probe\n");
        return 1;
    }
    kvo::ReadingSink sink;
    // Medians of several runs: a pseudo-terminal at full speed takes milliseconds.
    const int runs = paced ? 1 : 21;
    std::vector<double> reads, floors;
    bool ok = true;
    const std::size_t bytes =
        static_cast<std::size_t>(records) * kvo::RecordLength(kSensors) + 2 + 5;
    std::vector<double> streams;
    for (int i = 0; i < runs; ++i) {
        if (i > 0 && !link.RS_ProbeConnect()) return 1;
        const auto t0 = std::chrono::steady_clock::now();
        ok = link.RS_ProbeReadMemory(0, records, kSensors, dir / "meas.tmp", sink, {}) && ok;
        reads.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        if (!paced) {
            // The same stream from the same simulated probe taken in large reads, without the
            // record-by-record protocol.
            link.ComPortWriteStr("RM");
            link.ComPortReadStr(2);
            link.ComPortWriteStr("00");
            const auto s0 = std::chrono::steady_clock::now();
            std::size_t got = 0;
            while (got < bytes - 2)
                got += port.Read(std::min<std::size_t>(1 << 16, bytes - 2 - got),
                                 kvo::SerialTimeouts{}, 0)
                           .size();
            streams.push_back(Seconds(std::chrono::steady_clock::now() - s0));
        }
        link.RS_ProbeDisconnect();
        floors.push_back(PtyFloor(bytes));
    }
    std::sort(streams.begin(), streams.end());
    const double stream = streams.empty() ? 0 : streams[streams.size() / 2];
    server.Stop();
    std::sort(reads.begin(), reads.end());
    std::sort(floors.begin(), floors.end());
    const double read = reads[reads.size() / 2];
    const double floor = floors[floors.size() / 2];
    const double wire = static_cast<double>(bytes) * 10.0 / 19200.0;
    std::printf("records %d, N %d, %zu bytes, %s, read %s\n", records, kSensors, bytes,
                paced ? "paced at 19200 baud" : "unpaced", ok ? "complete" : "FAILED");
    std::printf("memory read      %.4f s\n", read);
    std::printf("wire at 19200    %.3f s   ratio read/wire  %.3f\n", wire, read / wire);
    std::printf("pty floor        %.4f s   ratio read/floor %.3f\n", floor, read / floor);
    if (stream > 0) {
        std::printf("same stream raw  %.3f s   ratio read/raw   %.3f (the protocol's own share)\n",
                    stream, read / stream);
    }
    return ok ? 0 : 1;
}
