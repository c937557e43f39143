// probesim: a simulated QPX204 on a pseudo-terminal, for tests and for people without a probe.
// Its options and faults are in kHelp below (`probesim --help`, and its man page).

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "sim/pty_server.h"

namespace {

// Shared between the signal handler and the serving loop: once it is true, Run ends and main
// returns normally.
std::atomic<bool> gStop{false};
// Only sets the flag, because very little else is allowed inside a signal handler.
extern "C" void OnSignal(int) {
    gStop = true;
}

// Printed by --help and after each usage error. The defaults named here are set separately in
// main, so a change to one needs the other.
const char kHelp[] =
    "Usage: probesim serial [OPTIONS]\n"
    "Serve a simulated QPX204 probe on a pseudo-terminal, for kvo and kvo-cli without a probe.\n"
    "Prints \"PTY <path>\" on its first line, then serves until interrupted (SIGINT, SIGTERM).\n"
    "\n"
    "Options:\n"
    "  --sensors N          sensors of the generated campaign, 0..15 (default 3)\n"
    "  --records R          measurements in memory, 0..65535 (default 2016)\n"
    "  --period MIN         minutes between measurements, 1 or more (default 15)\n"
    "  --start DD/MM/YYYY   day of the first measurement (default 23/11/2026)\n"
    "  --seed S             the campaign's noise (default 1): another seed, the same measurement\n"
    "                       numbers and dates with other values\n"
    "  --params FILE.par    serve this parameter file, with --dump, instead of a campaign\n"
    "  --dump FILE          serve this raw memory dump, with --params\n"
    "  --kind probe|reader  a probe, or a memory reader (both memories hold the data)\n"
    "  --fault NAME         misbehave, once per fault: silent, slow, drop-bytes, corrupt-bytes,\n"
    "                       wrong-id, stop-mid-memory, no-end-mark, stop-mid-interval,\n"
    "                       readback-differs (PERIOD reads back changed), garbled-clock\n"
    "                       (the clock reads as text that is no date and time)\n"
    "  --stop-at PERCENT    where stop-mid-memory (stop-mid-interval) cuts the memory\n"
    "                       (interval) read, in percent of its records (default 50)\n"
    "  --baud B             pace the bytes at B baud (10 bits a byte); without it they go as\n"
    "                       fast as the pseudo-terminal takes them\n"
    "  --erase-ms MS        how long each erase takes (default 2000 for the parameters,\n"
    "                       20000 for the memory)\n"
    "  -h, --help           print this help and exit\n";

// Writes to stderr, which keeps stdout for the PTY line that callers read. The result 2 marks a
// wrong command line; failures while running give 1.
int Usage(const char* why) {
    std::fprintf(stderr, "probesim: %s\n%s", why, kHelp);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kvo;
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc < 2 || std::string(argv[1]) != "serial")
        return Usage("the only front end is 'serial'");
    // An option given twice keeps its last value, whereas each --fault is added to a list, so
    // several can be combined.
    std::map<std::string, std::string> opt;
    std::vector<std::string> faults;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option here takes a value, so a name at the very end of the line is refused. Past
        // this check argv[++i] always exists.
        if (a.rfind("--", 0) != 0 || i + 1 >= argc) return Usage(("bad argument " + a).c_str());
        if (a == "--fault") {
            faults.emplace_back(argv[++i]);
        } else {
            opt[a] = argv[++i];
        }
    }
    // readback-differs is not in this table: it is a setting of the probe and not of the front
    // end, and is handled in the loop over the faults.
    static const std::map<std::string, sim::SerialFault> kFaults = {
        {"silent", sim::SerialFault::Silent},
        {"slow", sim::SerialFault::Slow},
        {"drop-bytes", sim::SerialFault::DropBytes},
        {"corrupt-bytes", sim::SerialFault::CorruptBytes},
        {"wrong-id", sim::SerialFault::WrongId},
        {"stop-mid-memory", sim::SerialFault::StopMidMemory},
        {"no-end-mark", sim::SerialFault::NoEndMark},
        {"stop-mid-interval", sim::SerialFault::StopMidInterval},
        {"garbled-clock", sim::SerialFault::GarbledClock},
    };
    try {
        sim::PtyServer server;
        // The probe belongs to the server, so this reference is good only inside the try block.
        sim::Qpx204& probe = server.Probe();
        if (opt.count("--params") || opt.count("--dump")) {
            if (!opt.count("--params") || !opt.count("--dump"))
                return Usage("--params and --dump go together");
            ParameterBlock block;
            block.LoadParameterFile(opt["--params"]);
            std::ifstream in(opt["--dump"], std::ios::binary);
            if (!in) return Usage(("cannot read " + opt["--dump"]).c_str());
            // The extra parentheses keep this from being parsed as a function declaration. The
            // stream-buffer iterators take every byte, where formatted reading would skip white
            // space.
            const std::vector<std::uint8_t> dump((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>());
            probe.LoadReplay(block, dump);
        } else {
            const int sensors = opt.count("--sensors") ? std::atoi(opt["--sensors"].c_str()) : 3;
            const int records = opt.count("--records") ? std::atoi(opt["--records"].c_str()) : 2016;
            const int period = opt.count("--period") ? std::atoi(opt["--period"].c_str()) : 15;
            // The campaign starts at noon by default. A date given with --start replaces the whole
            // value, time included.
            DateTime start{2026, 11, 23, 12, 0, 0};
            if (opt.count("--start")) {
                const auto d = ParseDate(opt["--start"]);
                if (!d) return Usage("--start is DD/MM/YYYY");
                start = *d;
            }
            // Checked before the campaign is generated, so that GenerateCampaign gets only numbers
            // within these limits.
            if (sensors < 0 || sensors > 15 || records < 0 || records > 65535 || period < 1) {
                return Usage("--sensors 0..15, --records 0..65535, --period 1 or more");
            }
            const unsigned seed =
                opt.count("--seed") ? static_cast<unsigned>(std::atoi(opt["--seed"].c_str())) : 1;
            probe.GenerateCampaign(sensors, records, period, start, seed);
        }
        if (opt.count("--kind")) {
            if (opt["--kind"] != "probe" && opt["--kind"] != "reader")
                return Usage("--kind is probe or reader");
            probe.memoryReader = opt["--kind"] == "reader";
            // The second memory becomes a copy of the first, so this must come after the data has
            // been loaded or generated; earlier, it would copy a memory without that data.
            if (probe.memoryReader) probe.Memory(1) = probe.Memory(0);
        }
        for (const auto& f : faults) {
            if (f == "readback-differs") {
                // Aims the change at the period field in block 0, so what is read back differs
                // from what was written.
                probe.alterOnRead = std::pair{0, master_field::kPeriod};
                continue;
            }
            const auto it = kFaults.find(f);
            if (it == kFaults.end()) return Usage(("unknown fault " + f).c_str());
            server.FrontEnd().faults.insert(it->second);
        }
        if (opt.count("--erase-ms")) {
            // One value serves both erases. Without the option each keeps its own duration.
            probe.eraseHeaderMs = probe.eraseMemoryMs = std::atoi(opt["--erase-ms"].c_str());
        }
        if (opt.count("--stop-at")) {
            const int at = std::atoi(opt["--stop-at"].c_str());
            // The empty text is tested separately because atoi turns it into 0, which is within
            // the range. Both ends are allowed: 0 and 100 pass, 101 does not.
            if (at < 0 || at > 100 || opt["--stop-at"].empty()) return Usage("--stop-at 0..100");
            server.FrontEnd().stopAtPercent = at;
        }
        // Without --baud the pacing is left untouched. At 9600 baud and 10 bits a byte, about 960
        // bytes go out each second.
        if (opt.count("--baud")) server.SetPacing(std::atoi(opt["--baud"].c_str()));
        std::printf("PTY %s\n", server.SlavePath().c_str());
        // When stdout is a pipe it is buffered, and Run does not return until the program is
        // stopped: without the flush, a script waiting for the path would not receive it.
        std::fflush(stdout);
        // Set just before serving: during the preparation above, a signal still ends the program
        // in the default way.
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        server.Run(gStop);
    } catch (const std::exception& e) {
        // Failures that throw, in loading the files, making the pseudo-terminal or serving, end
        // here with a message and the result 1.
        std::fprintf(stderr, "probesim: %s\n", e.what());
        return 1;
    }
    return 0;
}
