// kvo-cli read, probe info, probe stop: the probe commands over USB, on a real probe or on
// the built-in simulated one.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "data/data_file.h"
#include "link/backends/libusb_device.h"
#include "link/backends/qt_serial_port.h"
#include "link/interval_read.h"
#include "link/serial_link.h"
#include "link/usb_probe_link.h"
#include "shell/read_all_data.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"

namespace kvo::cli {

namespace {

std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) { gInterrupted = true; }

// Ctrl-C raises the abort request while a read runs; a second one ends the program.
class InterruptGuard {
public:
    InterruptGuard() {
        gInterrupted = false;
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    ~InterruptGuard() { std::signal(SIGINT, previous_); }

private:
    void (*previous_)(int);
};

const std::vector<std::string> kLinkOptions = {"--sim-params", "--sim-dump", "--workdir", "--memory",
                                               "--serial"};
const std::vector<std::string> kLinkFlags = {"--usb", "--sim"};

// The device behind the link: the simulated probe when asked for, else libusb.
struct Device {
    std::unique_ptr<sim::Qpx204> probe;
    std::unique_ptr<UsbDevice> usb;
};

Device MakeDevice(const Arguments& a, const std::filesystem::path& workdir, LinkClock& clock) {
    Device d;
    const auto params = a.Value("--sim-params");
    const auto dump = a.Value("--sim-dump");
    if (params.has_value() != dump.has_value()) {
        throw UsageError("--sim-params and --sim-dump go together");
    }
    if (params || a.Flag("--sim")) {
        d.probe = std::make_unique<sim::Qpx204>(clock);
        if (params) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(*params, ec)) throw IoError("Cannot open parameter file " + *params);
            ParameterBlock block;
            block.LoadParameterFile(*params);
            std::ifstream in(*dump, std::ios::binary);
            if (!in) throw IoError("Cannot open file " + *dump);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            block.SensorCount();  // refuse a bad N before the probe holds it
            d.probe->LoadReplay(block, bytes);
        } else {
            d.probe->GenerateCampaign(3, 4 * 24 * 21, 15, DateTime{2026, 11, 23, 12, 0, 0});
        }
        d.usb = std::make_unique<sim::SimUsbDevice>(*d.probe);
        return d;
    }
    d.usb = std::make_unique<LibusbDevice>(LoadUsbFilter(workdir / "kvo.ini"));
    return d;
}

std::filesystem::path WorkDir(const Arguments& a) {
    std::filesystem::path dir = a.Value("--workdir").value_or(".");
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) throw IoError("Working folder " + dir.string() + " does not exist");
    return dir;
}

int Memory(const Arguments& a) {
    const std::string m = a.Value("--memory").value_or("0");
    if (m != "0" && m != "1") throw UsageError("--memory is 0 or 1");
    return m == "0" ? 0 : 1;
}

void RequireLink(const Arguments& a) {
    if (a.Flag("--usb") == a.Value("--serial").has_value()) {
        throw UsageError("choose the link: --usb or --serial PORT");
    }
    if (a.Value("--serial") && (a.Flag("--sim") || a.Value("--sim-params") || a.Value("--sim-dump"))) {
        throw UsageError("the simulated probe is on USB; over serial, serve one with probesim");
    }
}

// One probe link as the options choose it, with everything it stands on.
struct Session {
    SteadyLinkClock clock;
    Device device;
    std::unique_ptr<UsbLink> usb;
    std::unique_ptr<UsbProbeLink> usbProbe;
    std::unique_ptr<QtSerialPort> port;
    std::unique_ptr<SerialLink> serial;
    std::unique_ptr<SerialProbeLink> serialProbe;
    std::string warning;

    Session(const Arguments& a, const std::filesystem::path& workdir) {
        if (const auto name = a.Value("--serial")) {
            port = std::make_unique<QtSerialPort>();
            serial = std::make_unique<SerialLink>(*port, clock, workdir);
            serial->SetPortName(*name);
            serialProbe = std::make_unique<SerialProbeLink>(*serial);
        } else {
            device = MakeDevice(a, workdir, clock);
            usb = std::make_unique<UsbLink>(*device.usb, clock, workdir,
                                            [this](std::string_view w) { warning = w; });
            usbProbe = std::make_unique<UsbProbeLink>(*usb);
        }
    }
    ProbeLink& Link() { return serialProbe ? static_cast<ProbeLink&>(*serialProbe) : *usbProbe; }
    // The port's own words when a serial port could not be opened.
    void ReportConnectionFailure() {
        if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
        if (port && !port->ErrorText().empty()) {
            std::fprintf(stderr, "%s: %s\n", serial->PortName().c_str(), port->ErrorText().c_str());
        }
    }
};

// The reading window of the terminal: a progress bar with the counters and the time left.
class TerminalSink : public ReadingSink {
public:
    void SetOperation(std::string_view text) override {
        operation_ = text;
        Draw();
    }
    void SetProgress(int percent) override {
        percent_ = percent;
        Draw();
    }
    void SetTotal(std::string_view t) override { total_ = t; }
    void SetRead(std::string_view t) override { read_ = t; }
    void SetTimeLeft(std::string_view t) override { timeLeft_ = t; }
    void Finish() { bar_.Finish(); }

private:
    void Draw() {
        std::string label = operation_;
        if (!total_.empty()) label += " " + read_ + "/" + total_;
        if (!timeLeft_.empty() && timeLeft_ != "...") label += " (" + timeLeft_ + " left)";
        bar_.SetLabel(label);
        bar_.Update(percent_);
    }
    TerminalProgress bar_{""};
    std::string operation_, total_, read_, timeLeft_;
    int percent_ = 0;
};

// The end of a read: the data file and its measurements, or the outcome's message.
int ReportRead(bool loaded, bool cancelled, std::string_view message, const std::filesystem::path& workdir,
               const MeasurementStore& store) {
    if (loaded) {
        std::printf("%s\t%zu measurements\n", (workdir / kWorkingCopyName).string().c_str(), store.Count());
        return kExitOk;
    }
    std::fprintf(stderr, "%s\n", cancelled ? "Read cancelled" : std::string(message).c_str());
    return kExitFailure;
}

}  // namespace

int RunRead(const std::vector<std::string>& args) {
    const Arguments a(args, kLinkOptions, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    RequireLink(a);
    const auto workdir = WorkDir(a);
    const int memory = Memory(a);
    Session session(a, workdir);
    ParameterBlock block;
    MeasurementStore store;
    TerminalSink sink;
    InterruptGuard guard;
    ReadAllDataRequest request;
    request.memory = memory;
    request.workingDirectory = workdir;
    const ReadAllDataResult r =
        ReadAllData(session.Link(), request, block, store, sink, [] { return gInterrupted.load(); });
    sink.Finish();
    if (r.outcome == ReadOutcome::ConnectionFailed) session.ReportConnectionFailure();
    return ReportRead(r.outcome == ReadOutcome::Loaded, r.outcome == ReadOutcome::Cancelled,
                      ReadOutcomeMessage(r.outcome), workdir, store);
}

int RunReadInterval(const std::vector<std::string>& args) {
    std::vector<std::string> options = kLinkOptions;
    options.push_back("--from");
    options.push_back("--to");
    const Arguments a(args, options, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    if (!a.Value("--serial")) throw UsageError("the interval read needs --serial PORT");
    RequireLink(a);
    const std::string from = a.Required("--from"), to = a.Required("--to");
    const auto workdir = WorkDir(a);
    const int memory = Memory(a);
    Session session(a, workdir);
    ProbeLink& link = session.Link();
    ParameterBlock block;
    MeasurementStore store;
    // First the parameters of the memory (its counter, N and the period), as the menu does.
    if (!link.Connect()) {
        link.Release();
        session.ReportConnectionFailure();
        throw Error("Connexion Failed !");
    }
    if (memory == 0 && link.ReadKind() == 1) {
        link.Disconnect();
        throw Error("Memory Reader Detected. Cannot Proceed.");
    }
    ProbeParameters params;
    const bool ok = link.ReadParameters(memory, false, params, block);
    link.Disconnect();
    if (!ok) throw Error("The parameter block could not be read");
    const int counter = memory == 0 ? params.internalCount : params.externalCount;
    if (counter == 1) throw Error("Not enough measurements !");
    if (counter <= 0) throw Error("The probe memory is empty !");

    TerminalSink sink;
    InterruptGuard guard;
    IntervalRequest request;
    request.mode = CommMode::Serial;
    request.memory = memory;
    request.start = from;
    request.end = to;
    request.workingDirectory = workdir;
    int records = 0;
    const IntervalOutcome outcome = ReadInterval(link, session.serial.get(), request, block, store, sink,
                                                 [] { return gInterrupted.load(); }, &records);
    sink.Finish();
    if (outcome == IntervalOutcome::ConnectionFailed) session.ReportConnectionFailure();
    return ReportRead(outcome == IntervalOutcome::Loaded, outcome == IntervalOutcome::Cancelled,
                      IntervalOutcomeMessage(outcome), workdir, store);
}

int RunProbe(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("probe needs a command: info or stop");
    const std::string what = args[0];
    const Arguments a(std::vector<std::string>(args.begin() + 1, args.end()), kLinkOptions, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    if (what != "info" && what != "stop") throw UsageError("unknown probe command " + what);
    RequireLink(a);
    const auto workdir = WorkDir(a);
    Session session(a, workdir);
    ProbeLink& link = session.Link();
    if (!link.Connect()) {
        link.Release();
        session.ReportConnectionFailure();
        throw Error("Connexion Failed !");
    }
    struct Disconnect {
        ProbeLink& link;
        ~Disconnect() { link.Disconnect(); }
    } disconnect{link};
    if (link.ReadKind() == 1) throw Error("Memory Reader Detected. Cannot Proceed.");
    if (what == "stop") {
        link.Stop();
        std::printf("The probe has been stopped.\n");
        return kExitOk;
    }
    ProbeParameters params;
    const DateTime clockTime = link.ReadClock();
    ParameterBlock block;
    if (!link.ReadParameters(0, true, params, block)) throw Error("The parameter block could not be read");
    if (session.usbProbe) params.externalCount = session.usbProbe->Probe().USB_ProbeReadNumMeas(1);
    std::printf("Version: %s\nInternal memory: %d\nExternal memory: %d\nKind: probe\nClock: %s\n",
                params.version.c_str(), params.internalCount, params.externalCount,
                FormatDateTime(clockTime, DateTimeFormat::DateTimeSeconds).c_str());
    const int n = block.SensorCount();
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (IsReserved(u, i)) continue;
            std::string key(KeyOf(u, i));
            if (u > 0) key += std::to_string(u);
            std::printf("%s=%s\n", key.c_str(), block.Field(u, i).c_str());
        }
    }
    return kExitOk;
}

}  // namespace kvo::cli
