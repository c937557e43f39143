// tern3-cli: the headless tool for the TERN3 probe: read its memory into data.txt, show its
// values, run an HT calibration, on a real probe or on the built-in simulated one.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "common/computer_clock.h"
#include "common/cp1252_table.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/number_format.h"
#include "common/safe_file.h"
#include "flows/tern3_calibration.h"
#include "flows/tern3_flows.h"
#include "flows/tern3_settings.h"
#include "probes/tern3_links.h"

namespace kvo::cli {

namespace {

// The defaults and limits quoted here are also written as numbers in the IntegerOption calls
// below, for example 96 records or 500, 1500 and 200 V. Change both together.
const char kHelp[] =
    "Usage: tern3-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  read --usb [sim options] [--workdir DIR]\n"
    "      Read the probe's values and memory into DIR/meas.tmp, convert it into DIR/data.txt\n"
    "      and print its path and the number of measurements. Ctrl-C cancels the memory read\n"
    "      and leaves both files as they were.\n"
    "  convert --dump meas.tmp --out data.txt [--decimal-separator C]\n"
    "      Convert a raw memory dump into the data file, without a probe. A trailing part\n"
    "      shorter than a record (64 bytes) is left out and reported on stderr.\n"
    "  probe info --usb [sim options] [--workdir DIR]\n"
    "      Print the probe's version, measurement count, period, cycles and the 64 fields of\n"
    "      its header (N=value).\n"
    "  probe params read --usb [--sim] [--workdir DIR] --out FILE\n"
    "      Read the probe's parameter set into section [Header] of FILE (entries 1 to 64,\n"
    "      Period, Cycles), as tern3.ini keeps it; print the version and the count.\n"
    "  probe params write --usb [--sim] [--workdir DIR] FILE\n"
    "      Replace the probe's header, period and cycles by those of FILE's [Header].\n"
    "  probe init --usb [--sim] [--workdir DIR] --yes FILE\n"
    "      Stop the probe, write FILE's parameter set, read it back, and only when every\n"
    "      field matches erase the memory; otherwise name the first field that differs.\n"
    "  calibrate --usb [sim options] [--min V] [--max V] [--step V] [--wait S]\n"
    "            (--minutes M | --count S) [--out FILE]\n"
    "      HT calibration: set the high voltage from V (default 500) to V (default 1500) by\n"
    "      steps of V (default 200), wait S seconds at each (default: the probe's settling\n"
    "      time, header field 21), count for M minutes (1 to 240) or S seconds, and print\n"
    "      HT TAB counts per step (a progress line per step on a terminal).\n"
    "      --out writes the results file. On the simulated probe the time is simulated: a\n"
    "      sweep of hours ends at once. Ctrl-C stops the run (exit 1; the results file is\n"
    "      still written, with 0 for the steps not measured).\n"
    "\n"
    "Sim options: --sim [--sim-records N] uses the built-in simulated TERN3 (N measurements\n"
    "  in memory, default 96); --sim-header FILE --sim-dump FILE a simulated TERN3 holding the\n"
    "  parameter set of FILE (section [Header]) and the raw memory dump FILE (meas.tmp).\n"
    "      Without it the probe is found on USB (tern3.ini in DIR, section [USB], keys\n"
    "      VendorId and ProductId in hexadecimal, narrow the search).\n"
    "\n"
    "Exit status: 0 success, 1 failure (message on stderr), 2 usage error.\n";

// The options with a value that choose and set up the link, shared by the commands that talk to a
// probe. A command with further options copies this list and adds its own.
const std::vector<std::string> kLinkOptions = {"--workdir", "--sim-records", "--sim-header",
                                               "--sim-dump"};
// The link options without a value. CliTern3 demands --usb even together with --sim.
const std::vector<std::string> kLinkFlags = {"--usb", "--sim"};

// Reads a whole number from lo to hi, both included. An option that is absent gives the fallback,
// which is not checked against the range, or a usage error when there is none. With limits 1 and
// 240, "0", "241" and "ten" are all refused with the same message.
int IntegerOption(const Arguments& a, const std::string& name, std::int64_t lo, std::int64_t hi,
                  std::optional<int> fallback) {
    const auto text = a.Value(name);
    if (!text) {
        if (!fallback) throw UsageError(name + " is required");
        return *fallback;
    }
    std::int64_t n = 0;
    // The parse comes first, so n is compared only when the text was a number.
    if (!TryParseInteger(*text, n) || n < lo || n > hi)
        throw UsageError(name + " is a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi));
    // The limits are 64-bit but the result is an int, so callers must pass limits that fit one;
    // the largest in use is 86400.
    return static_cast<int>(n);
}

// The link the options choose; a simulated probe runs on simulated time.
struct CliTern3 {
    // Declared before links on purpose: members are destroyed in reverse order, so the links,
    // opened with a reference to this clock, go first.
    std::unique_ptr<LinkClock> clock;
    // The last text the link code passed to o.warn, still in Windows-1252. A later warning
    // replaces an earlier one.
    std::string warning;
    std::unique_ptr<Tern3Links> links;
    std::filesystem::path workdir;

    // Checks the options and the folder first and opens the link last, so a usage error is thrown
    // before any link exists. The object must stay where it was built, because the warn callback
    // keeps its address; the commands hold it as a local variable.
    explicit CliTern3(const Arguments& a) {
        if (!a.Flag("--usb")) throw UsageError("choose the link: --usb");
        workdir = a.Value("--workdir").value_or(".");
        std::error_code ec;
        // The error_code form returns false instead of throwing, so a path that cannot be examined
        // ends in the same message as a missing folder.
        if (!std::filesystem::is_directory(workdir, ec))
            throw IoError("Working folder " + workdir.string() + " does not exist");
        Tern3LinkOptions o;
        o.workingDirectory = workdir;
        o.warn = [this](std::string_view w) { warning = w; };
        // Either of the two options selects the replay; the Required calls below then ask for
        // both.
        const bool replay = a.Value("--sim-header") || a.Value("--sim-dump");
        if (replay && a.Flag("--sim"))
            throw UsageError("--sim and --sim-header/--sim-dump exclude each other");
        if (a.Flag("--sim")) {
            o.source = Tern3Source::Simulated;
            // The count fits 16 bits, and 0 is allowed: a simulated probe with no measurements.
            o.simulatedRecords = IntegerOption(a, "--sim-records", 0, 65535, 96);
            clock = std::make_unique<FakeLinkClock>();
        } else if (replay) {
            // Refused rather than ignored: a replay takes its records from the dump, so the number
            // would have no effect.
            if (a.Value("--sim-records")) throw UsageError("--sim-records goes with --sim");
            o.source = Tern3Source::Replay;
            o.replayParameters = a.Required("--sim-header");
            o.replayDump = a.Required("--sim-dump");
            clock = std::make_unique<FakeLinkClock>();
        } else {
            if (a.Value("--sim-records")) throw UsageError("--sim-records goes with --sim");
            o.usbFilter = LoadUsbFilter(workdir / "tern3.ini");
            clock = std::make_unique<SteadyLinkClock>();
        }
        // Comes after the branches because each of them creates the clock that is dereferenced
        // here.
        links = OpenTern3Links(o, *clock);
    }
    // The reference is good only as long as this object lives.
    tern3::UsbProbe& Probe() { return links->Probe(); }
    // The outcome's message in UTF-8, with the transport's words after a failed connection.
    std::string Message(FlowOutcome outcome) const {
        // The message and the warning are each converted once, before they are joined. Converting
        // the joined text again would garble its accented letters.
        std::string text = Cp1252ToUtf8(OutcomeMessage(outcome, ProbeModel::Tern3));
        if (outcome == FlowOutcome::ConnectionFailed && !warning.empty())
            text += " (" + Cp1252ToUtf8(warning) + ")";
        return text;
    }
};

// Passes the progress of a reading on to the terminal bar.
class ProgressSink : public ReadingSink {
  public:
    void SetOperation(std::string_view text) override { bar_.SetLabel(std::string(text)); }
    void SetProgress(int percent) override { bar_.Update(percent); }
    // Not part of ReadingSink, so the reading does not call it; RunRead does, once the reading has
    // returned.
    void Finish() { bar_.Finish(); }

  private:
    TerminalProgress bar_{""};
};

int RunRead(const std::vector<std::string>& args) {
    const Arguments a(args, kLinkOptions, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    CliTern3 t(a);
    // Both guards need a name: an unnamed object would be destroyed at the end of its own line.
    // They are in place before the reading starts and last until the function returns.
    const RemoveTemporariesOnSignal cleanup;
    const InterruptGuard guard;
    ProgressSink sink;
    Tern3ReadOptions options;
    options.workingDirectory = t.workdir;
    options.frenchMonths = false;
    // Ctrl-C does not break into the reading. The reading asks this callback and ends with the
    // outcome Cancelled.
    const auto result =
        ReadTern3(t.Probe(), options, sink, [] { return InterruptGuard::Interrupted(); });
    // The bar is ended before any result or error is printed, whatever the outcome.
    sink.Finish();
    if (result.outcome == FlowOutcome::Cancelled) {
        std::fprintf(stderr, "Read cancelled\n");
        return kExitFailure;
    }
    if (result.outcome != FlowOutcome::Loaded) {
        std::fprintf(stderr, "%s\n", t.Message(result.outcome).c_str());
        return kExitFailure;
    }
    // A warning about the conversion goes to stderr and leaves the exit status at success. An
    // empty text means there is none.
    if (const std::string w = result.conversion.Warning(); !w.empty())
        std::fprintf(stderr, "warning: %s\n", w.c_str());
    // Path, TAB and count are all that goes to stdout, so a script can read the line while
    // warnings stay apart.
    std::printf("%s\t%zu measurements\n", result.dataFile.string().c_str(),
                result.conversion.records);
    return kExitOk;
}

// convert: the data file of a dump, without a probe.
int RunConvert(const std::vector<std::string>& args) {
    // Has its own option lists: no link is opened here, so none of the link options apply.
    const Arguments a(args, {"--dump", "--out", "--decimal-separator"}, {});
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    const std::filesystem::path dump = a.Required("--dump");
    const std::filesystem::path out = a.Required("--out");
    const std::string separator = a.Value("--decimal-separator").value_or(".");
    // A digit, TAB or line end could not be told from the data around it. The length is tested
    // first, so separator[0] exists, and it counts bytes: "," passes, while an empty text, ",,"
    // and a character that takes two bytes in UTF-8 are refused.
    if (separator.size() != 1 || (separator[0] >= '0' && separator[0] <= '9') ||
        separator[0] == '\t' || separator[0] == '\r' || separator[0] == '\n')
        throw UsageError("--decimal-separator is one character, not a digit, TAB or line end");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(dump, ec))
        throw IoError("Cannot open file " + dump.string());
    GuardOutput(out, {dump});
    const auto result = tern3data::ConvertTern3Dump(dump, out, separator[0]);
    if (const std::string w = result.Warning(); !w.empty())
        std::fprintf(stderr, "warning: %s\n", w.c_str());
    std::printf("%s\t%zu measurements\n", out.string().c_str(), result.records);
    return kExitOk;
}

// Reads the parameters into the probe object's Values and prints them from there; the measurement
// memory is not fetched.
int RunProbeInfo(const std::vector<std::string>& args) {
    const Arguments a(args, kLinkOptions, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    CliTern3 t(a);
    const FlowOutcome outcome = ReadTern3Parameters(t.Probe());
    if (outcome != FlowOutcome::Done) {
        std::fprintf(stderr, "%s\n", t.Message(outcome).c_str());
        return kExitFailure;
    }
    // Read only after the outcome Done, since the reading is what fills these values. The
    // reference stays good while t lives.
    const auto& v = t.Probe().Values();
    std::printf("Version: %s\nMeasurements: %d\nPeriod: %u\nCycles: %d\n", v.version.c_str(),
                v.count, static_cast<unsigned>(v.period), v.cycles);
    // The numbers printed are the indexes of the header array and start at 0.
    for (int i = 0; i < tern3::kHeaderFields; ++i)
        std::printf("%d=%s\n", i, Cp1252ToUtf8(v.header[i]).c_str());
    return kExitOk;
}

// Reports the steps of a write or an initialization on stderr, leaving stdout to the result. Only
// the status callback is set. The conversion also yields a terminated string, which "%s" needs and
// a string_view does not promise.
SetupObserver StatusOnStderr() {
    SetupObserver o;
    o.status = [](std::string_view text) {
        std::fprintf(stderr, "%s\n", Cp1252ToUtf8(text).c_str());
    };
    return o;
}

// probe params read --out FILE: the probe's parameter set into the "Header" section of FILE
// (created, or updated keeping its other lines).
int RunParamsRead(const std::vector<std::string>& args) {
    std::vector<std::string> valued = kLinkOptions;
    valued.push_back("--out");
    const Arguments a(args, valued, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    // Asked for before the link is opened, so a forgotten --out is reported without touching the
    // probe.
    const std::string out = a.Required("--out");
    CliTern3 t(a);
    const FlowOutcome outcome = ReadTern3Parameters(t.Probe());
    if (outcome != FlowOutcome::Done) {
        std::fprintf(stderr, "%s\n", t.Message(outcome).c_str());
        return kExitFailure;
    }
    // FILE is opened only now, after a successful reading, so a failed one leaves it as it was.
    IniDocument ini = IniDocument::LoadForUpdate(out);
    StoreTern3Parameters(ini, t.Probe().Values());
    ini.Save(out);
    std::printf("Version: %s\nMeasurements: %d\n", t.Probe().Values().version.c_str(),
                t.Probe().Values().count);
    return kExitOk;
}

// The parameter set of the one FILE argument, every field checked as the window checks it: a
// file without [Header] or with a value that does not pass is refused before anything reaches
// the probe.
void LoadParameterArgument(const Arguments& a, tern3::ProbeValues& values) {
    // Exactly one file: none and two are both usage errors.
    if (a.Positional().size() != 1) throw UsageError("give one settings file (tern3.ini)");
    const std::filesystem::path file = a.Positional()[0];
    // The result holds a problem when the file is refused and is empty when values can be used.
    // Both callers run this before they create CliTern3, which is what makes the last words of the
    // message true.
    if (const auto problem = LoadTern3ParameterFile(file, values))
        throw Error(file.string() + ": " + problem->Text() + "; nothing was sent to the probe");
}

// probe params write FILE: "Ecrire".
int RunParamsWrite(const std::vector<std::string>& args) {
    const Arguments a(args, kLinkOptions, kLinkFlags);
    tern3::ProbeValues values;
    LoadParameterArgument(a, values);
    CliTern3 t(a);
    // Only header, period and cycles are taken over. The version and the count in the same
    // structure describe the probe itself and are not replaced from the file.
    t.Probe().Values().header = values.header;
    t.Probe().Values().period = values.period;
    t.Probe().Values().cycles = values.cycles;
    const FlowOutcome outcome = WriteTern3Parameters(t.Probe(), StatusOnStderr());
    if (outcome != FlowOutcome::Done) {
        std::fprintf(stderr, "%s\n", t.Message(outcome).c_str());
        return kExitFailure;
    }
    return kExitOk;
}

// probe init --yes FILE: "Initialiser".
int RunInit(const std::vector<std::string>& args) {
    std::vector<std::string> flags = kLinkFlags;
    flags.push_back("--yes");
    const Arguments a(args, kLinkOptions, flags);
    tern3::ProbeValues values;
    LoadParameterArgument(a, values);
    // Checked after the file and before the link: a bad file is reported first, and without --yes
    // the probe is not contacted.
    if (!a.Flag("--yes")) throw UsageError("the probe's memory will be erased: confirm with --yes");
    CliTern3 t(a);
    // The set to write is placed in the probe object first, because InitializeTern3 takes no
    // values of its own.
    t.Probe().Values().header = values.header;
    t.Probe().Values().period = values.period;
    t.Probe().Values().cycles = values.cycles;
    const Tern3InitResult result = InitializeTern3(t.Probe(), StatusOnStderr());
    // Success is Initialized here, not Done as for reading and writing parameters.
    if (result.outcome == FlowOutcome::Initialized) {
        std::printf("%s\n", t.Message(result.outcome).c_str());
        return kExitOk;
    }
    std::string message = t.Message(result.outcome);
    // A field is given when the set read back differs; its text then follows the general message.
    if (result.field) message += ": " + Cp1252ToUtf8(result.DifferenceText());
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitFailure;
}

// Peels off one word per level. For "params read --usb", rest is "read --usb" and RunParamsRead
// receives only "--usb".
int RunProbe(const std::vector<std::string>& args) {
    // With no arguments the offset is 0, giving an empty list instead of a start beyond the end.
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (!args.empty() && args[0] == "info") return RunProbeInfo(rest);
    if (!args.empty() && args[0] == "init") return RunInit(rest);
    if (!args.empty() && args[0] == "params" && !rest.empty()) {
        const std::vector<std::string> more(rest.begin() + 1, rest.end());
        if (rest[0] == "read") return RunParamsRead(more);
        if (rest[0] == "write") return RunParamsWrite(more);
    }
    // Reached without a subcommand, with an unknown one, and for "params" alone or with a word
    // other than read or write.
    throw UsageError("probe info, probe params read|write or probe init");
}

int RunCalibrate(const std::vector<std::string>& args) {
    std::vector<std::string> valued = kLinkOptions;
    valued.insert(valued.end(), {"--min", "--max", "--from", "--to", "--step", "--wait", "--count",
                                 "--minutes", "--out"});
    const Arguments a(args, valued, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    CalibrationSettings s;
    // --min and --max are the window's words; --from and --to say the same.
    if (a.Value("--min") && a.Value("--from")) throw UsageError("give --min or --from, not both");
    if (a.Value("--max") && a.Value("--to")) throw UsageError("give --max or --to, not both");
    // The name the user typed is passed on, so an error message speaks of that option. With
    // neither given, --min is looked up, not found, and 500 is used.
    s.fromV = IntegerOption(a, a.Value("--from") ? "--from" : "--min", 0, 2000, 500);
    s.toV = IntegerOption(a, a.Value("--to") ? "--to" : "--max", 0, 2000, 1500);
    // The lower limit of 10 rules out a step of 0 or below, which would never reach the highest
    // voltage.
    s.stepV = IntegerOption(a, "--step", 10, 1000, 200);
    // Without --wait the field keeps its initial state, so the settling time comes from the probe.
    if (a.Value("--wait")) s.settlingSeconds = IntegerOption(a, "--wait", 0, 86400, std::nullopt);
    if (a.Value("--minutes") && a.Value("--count"))
        throw UsageError("give the counting time once: --minutes or --count");
    // Both ways have the same upper limit: 240 minutes are 14400 seconds, which is 4 * 3600. With
    // neither option, the second call reports that --count is required.
    if (a.Value("--minutes"))
        s.countingSeconds = 60 * IntegerOption(a, "--minutes", 1, 240, std::nullopt);
    else
        s.countingSeconds = IntegerOption(a, "--count", 1, 4 * 3600, std::nullopt);
    // Compares the values after the defaults are filled in: --min 1600 alone is refused, because
    // the highest is then 1500.
    if (s.fromV >= s.toV)
        throw UsageError("the lowest HT (--min) must be below the highest (--max)");
    const auto out = a.Value("--out");
    if (out) {
        // A sweep takes hours on a probe: the results file must be possible before it starts.
        GuardOutput(*out, {});
        const SafeFileWriter trial(*out);  // creates its temporary file beside, then removes it
    }
    CliTern3 t(a);
    const InterruptGuard guard;
    // The sweep waits on the same clock as the link, which is why a simulated run takes no real
    // time.
    CalibrationSweep sweep(t.Probe(), *t.clock);
    // The three failures return before the sweep runs, so no results file is written for them.
    switch (sweep.Start(s)) {
        case CalibrationSweep::StartResult::Started:
            break;
        case CalibrationSweep::StartResult::ConnectionFailed:
            std::fprintf(stderr, "%s\n", t.Message(FlowOutcome::ConnectionFailed).c_str());
            return kExitFailure;
        case CalibrationSweep::StartResult::SettlingInvalid:
            std::fprintf(stderr,
                         "The settling time of the probe (header field 21) is not whole "
                         "seconds: \"%s\"\n",
                         Cp1252ToUtf8(sweep.SettlingText()).c_str());
            return kExitFailure;
        case CalibrationSweep::StartResult::RangeInvalid:
            std::fprintf(stderr, "The lowest HT must be below the highest\n");
            return kExitFailure;
    }
    // Ctrl-C stops the run as "Arrêt" does: LEDs idle, the link let go, the points kept.
    // On a terminal, a progress line per step on stderr: which step, and the time still to run.
    const std::size_t steps = CalibrationVoltages(s.fromV, s.toV, s.stepV).size();
    const bool terminal = IsTerminal(stderr);
    // Taken after Start has succeeded, when the settling time is known even if it came from the
    // probe. This is waiting plus counting; time spent on the link is not included, so the time
    // shown is an estimate.
    const std::int64_t stepSeconds = sweep.SettlingSeconds() + s.countingSeconds;
    sweep.RunToEnd(
        [&](const CalibrationPoint& p) {
            std::printf("%d\t%u\n", p.volts, static_cast<unsigned>(p.counts));
            // Sends each point out at once. In a pipe or a file the lines would otherwise sit in
            // the buffer, possibly for hours.
            std::fflush(stdout);
            // Only stderr is tested, so the progress lines still appear when the points on stdout
            // go to a file.
            if (!terminal) return;
            const std::size_t done = sweep.Points().size();
            // With 6 steps of 70 s and 2 done, 4 * 70 = 280 s are left, shown as 4 min 40 s.
            const std::int64_t left = static_cast<std::int64_t>(steps - done) * stepSeconds;
            std::fprintf(stderr, "step %zu of %zu: %d V, %u counts; about %lld min %02lld s left\n",
                         done, steps, p.volts, static_cast<unsigned>(p.counts),
                         static_cast<long long>(left / 60), static_cast<long long>(left % 60));
        },
        [] { return InterruptGuard::Interrupted(); });
    if (sweep.GetState() == CalibrationSweep::State::Stopped)
        std::fprintf(stderr, "Calibration stopped after %zu of %zu steps\n", sweep.Points().size(),
                     CalibrationVoltages(s.fromV, s.toV, s.stepV).size());
    // Also done after a stop, so the points measured so far are kept although the exit status is a
    // failure.
    if (out) {
        WriteFileSafely(*out, CalibrationResultsText(s, sweep.Points(), ComputerClock()));
    }
    return sweep.GetState() == CalibrationSweep::State::Stopped ? kExitFailure : kExitOk;
}

// The names accepted as the first argument; "probe" has a second level of words in RunProbe.
const Command kCommands[] = {
    {"read", RunRead},
    {"convert", RunConvert},
    {"probe", RunProbe},
    {"calibrate", RunCalibrate},
};

}  // namespace

}  // namespace kvo::cli

int main(int argc, char** argv) {
    using namespace kvo::cli;
    // Needs no application object, so the table goes straight to RunCommand and its result is the
    // exit status.
    return RunCommand("tern3-cli", kHelp, kCommands, argc, argv);
}
