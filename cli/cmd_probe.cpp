// kvo-cli read, read-interval, probe info, probe stop: the flows the windows run, over USB or
// a serial port, on a real probe or on the built-in simulated one.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "common/computer_clock.h"
#include "common/cp1252_table.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "common/number_format.h"
#include "data/data_file.h"
#include "flows/interval_read.h"
#include "flows/probe_commands.h"
#include "flows/probe_setup.h"
#include "flows/read_all_data.h"
#include "flows/read_resume.h"
#include "flows/working_copy.h"
#include "params/field_checks.h"
#include "probes/probe_links.h"
#include "sim/qpx204.h"

namespace kvo::cli {

namespace {

// Options with a value that every command here accepts. Commands that need more copy this list and
// append to the copy, so a name added here is accepted by all of them.
const std::vector<std::string> kLinkOptions = {"--sim-params", "--sim-dump", "--sim-fault",
                                               "--workdir",    "--memory",   "--serial"};
const std::vector<std::string> kLinkFlags = {"--usb", "--sim"};

// Without --workdir the current folder is used. The error_code form of is_directory reports a
// failed lookup as false instead of throwing, so a missing or unreadable folder ends in the same
// IoError.
std::filesystem::path WorkDir(const Arguments& a) {
    std::filesystem::path dir = a.Value("--workdir").value_or(".");
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        throw IoError("Working folder " + dir.string() + " does not exist");
    return dir;
}

// The text is compared as it stands, so "01" is refused although it is a number. Leaving the
// option out means the internal memory.
Memory MemoryOption(const Arguments& a) {
    const std::string m = a.Value("--memory").value_or("0");
    if (m != "0" && m != "1") throw UsageError("--memory is 0 or 1");
    return m == "0" ? Memory::Internal : Memory::External;
}

void RequireLink(const Arguments& a) {
    // Equal truth values mean that both links were given or neither was. With --usb alone the test
    // is true == false and passes; --sim alone gives false == false and is refused, since the
    // simulated probe needs --usb as well.
    if (a.Flag("--usb") == a.Value("--serial").has_value()) {
        throw UsageError("choose the link: --usb or --serial PORT");
    }
    // LinkOptions looks at the simulation options before the serial port, so without this check a
    // command naming a port could quietly run on the simulated probe.
    if (a.Value("--serial") && (a.Flag("--sim") || a.Value("--sim-params") ||
                                a.Value("--sim-dump") || a.Value("--sim-fault"))) {
        throw UsageError("the simulated probe is on USB; over serial, serve one with probesim");
    }
}

// Picks one source in a fixed order: replay files first, then --sim, then a real probe. When --sim
// comes together with the two files, the files win.
ProbeLinkOptions LinkOptions(const Arguments& a, const std::filesystem::path& workdir) {
    ProbeLinkOptions o;
    o.workingDirectory = workdir;
    const auto params = a.Value("--sim-params");
    const auto dump = a.Value("--sim-dump");
    // Differing truth values mean one file without its partner. After this check, testing params
    // alone is enough, and *dump can be read without a further test.
    if (params.has_value() != dump.has_value())
        throw UsageError("--sim-params and --sim-dump go together");
    if (params) {
        o.source = ProbeSource::Replay;
        o.replayParameters = *params;
        o.replayDump = *dump;
    } else if (a.Flag("--sim")) {
        o.source = ProbeSource::Simulated;
    } else {
        o.serialPort = a.Value("--serial");
        // The USB filter is read from kvo.ini in the working folder only for a real probe on USB;
        // a serial, replayed or simulated probe does not need that file.
        if (!o.serialPort) o.usbFilter = LoadUsbFilter(workdir / "kvo.ini");
    }
    return o;
}

// The probe links as the options choose them, with the transport's words kept for a failure.
struct CliLinks {
    // Members are destroyed in reverse order, so links goes first while clock and warning still
    // exist. Keep links last: it is opened with the clock and with a callback that writes to
    // warning.
    SteadyLinkClock clock;
    std::string warning;
    std::unique_ptr<ProbeLinks> links;

    CliLinks(const Arguments& a, const std::filesystem::path& workdir) {
        ProbeLinkOptions o = LinkOptions(a, workdir);
        // The callback captures this, so the object has to stay where it was built; the commands
        // create it as a local and pass it on by reference. Each new warning replaces the one
        // before, and Message shows the latest.
        o.warn = [this](std::string_view w) { warning = w; };
        links = OpenProbeLinks(o, clock);
        if (const auto fault = a.Value("--sim-fault")) {
            // One fault name is known. SimulatedProbe() is tested for null as well, because it is
            // dereferenced just below.
            if (*fault != "readback-differs" || !links->SimulatedProbe())
                throw UsageError("--sim-fault readback-differs goes with a simulated probe");
            // The pair is unit and field: unit 0 with kPeriod, the same period that RunInit shows
            // in its question.
            links->SimulatedProbe()->alterOnRead = std::pair{0, master_field::kPeriod};
        }
    }
    ProbeLink& Link() { return links->ForCommands(); }
    // The outcome's message; for a failed connection on one line with what the port or the
    // USB transport said.
    std::string Message(FlowOutcome outcome) const {
        std::string text(OutcomeMessage(outcome));
        if (outcome != FlowOutcome::ConnectionFailed) return text;
        // The serial port's own text goes before a stored warning. If both are empty, the
        // outcome's message is returned without brackets.
        const std::string port = links->SerialErrorText();
        if (!port.empty()) return text + " (" + port + ")";
        if (!warning.empty()) return text + " (" + warning + ")";
        return text;
    }
    // Throws the outcome's message unless the bracket got through.
    void Require(FlowOutcome outcome) const {
        // Only Done passes. Loaded and Initialized are successes too but would throw here, so the
        // outcomes of the reads go to ReportRead and RunInit sorts its final outcome in a switch.
        if (outcome != FlowOutcome::Done) throw Error(Message(outcome));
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
    // The counters and the time left are only stored. They reach the screen with the next
    // SetOperation or SetProgress, which redraw the line.
    void SetTotal(std::string_view t) override { total_ = t; }
    void SetRead(std::string_view t) override { read_ = t; }
    void SetTimeLeft(std::string_view t) override { timeLeft_ = t; }
    void Finish() { bar_.Finish(); }

  private:
    // Builds the label anew on each call. With operation "Reading", read "120", total "500" and
    // time left "2 min" it gives "Reading 120/500 (2 min left)"; without a total the counters are
    // left out, and so is a time that is empty or "...".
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
int ReportRead(const CliLinks& links, FlowOutcome outcome, const WorkingCopy& workingCopy,
               const std::filesystem::path& workdir, const MeasurementStore& store) {
    // Warnings and messages go to stderr, and stdout gets a line only after a load, so a script
    // can take the path and the count from there.
    const ReadReport& report = workingCopy.LastRead();
    // A load with measurements missing is a warning and still returns kExitOk. A damaged read
    // prints the same report, then falls through to the outcome's message and kExitFailure.
    if ((outcome == FlowOutcome::Loaded && !report.Whole()) ||
        outcome == FlowOutcome::ReadDamaged) {
        std::fprintf(stderr, "warning: not every measurement announced by the probe was kept\n%s",
                     report.Text().c_str());
    }
    if (outcome == FlowOutcome::Loaded) {
        std::printf("%s\t%zu measurements\n", (workdir / kWorkingCopyName).string().c_str(),
                    store.Count());
        return kExitOk;
    }
    // A cancelled read gets its own short text. Other outcomes go through Message, which adds what
    // the transport said when the connection failed.
    std::fprintf(
        stderr, "%s\n",
        outcome == FlowOutcome::Cancelled ? "Read cancelled" : links.Message(outcome).c_str());
    return kExitFailure;
}

void PrintProbeInfo(const ProbeInfo& info, const ParameterBlock& block) {
    // The strings made inside this call live until the printf has returned, so their c_str()
    // pointers stay valid. Moving one into a pointer variable before the call would leave it
    // dangling.
    std::printf("Version: %s\nInternal memory: %d\nExternal memory: %d\nKind: probe\nClock: %s\n",
                info.parameters.version.c_str(), info.parameters.internalCount,
                info.parameters.externalCount,
                info.unreadableClock.empty()
                    ? FormatDateTime(info.clock, DateTimeFormat::DateTimeSeconds).c_str()
                    : ("unreadable ('" + Cp1252ToUtf8(info.unreadableClock) + "')").c_str());
    const int n = block.SensorCount();
    // Unit 0 is the master and units 1 to n are the sensors, hence the inclusive bound. Master
    // keys are printed bare and sensor keys get the unit number appended: a key K of unit 2
    // becomes K2.
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (IsReserved(u, i)) continue;
            std::string key(KeyOf(u, i));
            if (u > 0) key += std::to_string(u);
            std::printf("%s=%s\n", key.c_str(), Cp1252ToUtf8(block.Field(u, i)).c_str());
        }
    }
}

}  // namespace

int RunRead(const std::vector<std::string>& args) {
    std::vector<std::string> flags = kLinkFlags;
    flags.push_back("--resume");
    const Arguments a(args, kLinkOptions, flags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    RequireLink(a);
    const bool resume = a.Flag("--resume");
    if (resume && !a.Value("--serial")) throw UsageError("--resume goes with --serial PORT");
    const auto workdir = WorkDir(a);
    ReadAllDataRequest request;
    request.memory = MemoryOption(a);
    // If no partial read is found, the request keeps the internal memory that MemoryOption gave
    // it.
    if (resume && !a.Value("--memory")) {
        // The memory of the interrupted read, unless one is named.
        if (const auto part = LoadPartialRead(workdir)) request.memory = part->memory;
    }
    // Opened after the argument checks above, so a usage error there is reported without a link
    // being opened.
    CliLinks links(a, workdir);
    WorkingCopy workingCopy(workdir);
    ParameterBlock block;
    MeasurementStore store;
    TerminalSink sink;
    // Set up before the read and in scope until it is over. The flows poll the abort check, so an
    // interrupt can come back as an outcome that is reported below.
    InterruptGuard guard;
    const CancelCheck abort = [] { return InterruptGuard::Interrupted(); };
    const ReadAllDataResult r =
        resume ? ResumeReadAllData(links.Link(), links.links->Serial(), workingCopy, request, block,
                                   store, sink, abort)
               : ReadAllData(links.Link(), workingCopy, request, block, store, sink, abort);
    // Closes the bar before anything else is printed, so the messages that follow do not mix with
    // its line.
    sink.Finish();
    // Handled apart from ReportRead, which would print only the general message and lose the
    // reason for the refusal and its detail.
    if (r.outcome == FlowOutcome::ResumeRefused) {
        const std::string detail =
            r.refusalDetail.empty() ? "" : " (" + r.refusalDetail.English() + ")";
        std::fprintf(stderr, "%s%s %s\n", std::string(r.refusal).c_str(), detail.c_str(),
                     std::string(OutcomeMessage(r.outcome)).c_str());
        return kExitFailure;
    }
    if (resume && r.outcome == FlowOutcome::Loaded) {
        std::fprintf(stderr, "resumed: %d measurements read again (held already)\n", r.resent);
    }
    // Only a hint: the cancelled outcome still goes on to ReportRead, which prints "Read
    // cancelled" and returns kExitFailure even though measurements were kept.
    if (r.outcome == FlowOutcome::Cancelled && r.keptForResume > 0) {
        std::fprintf(stderr, "%d measurements are kept in %s: --resume goes on from there\n",
                     r.keptForResume, std::string(kPartFileName).c_str());
    }
    return ReportRead(links, r.outcome, workingCopy, workdir, store);
}

int RunReadInterval(const std::vector<std::string>& args) {
    std::vector<std::string> options = kLinkOptions;
    options.push_back("--from");
    options.push_back("--to");
    const Arguments a(args, options, kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    // Tested before RequireLink so that a missing port gets a message about the interval read.
    // RequireLink then still refuses --usb or a simulation option next to the port.
    if (!a.Value("--serial")) throw UsageError("the interval read needs --serial PORT");
    RequireLink(a);
    IntervalRequest request;
    request.mode = CommMode::Serial;
    // Required settles that both options are present, which makes the dereferences below valid.
    // Day is called for its check alone and its result is dropped, because the request carries the
    // dates as typed.
    a.Required("--from");
    a.Required("--to");
    a.Day("--from");
    a.Day("--to");
    request.start = *a.Value("--from");
    request.end = *a.Value("--to");
    request.memory = MemoryOption(a);
    const auto workdir = WorkDir(a);
    CliLinks links(a, workdir);
    ParameterBlock block;
    MeasurementStore store;
    // First the parameters of the memory (its counter, N and the period), as the menu does.
    links.Require(PrepareIntervalRead(links.Link(), request.memory, true, block).outcome);

    // Built only once the preparation has got through; a failure there throws before the working
    // copy is touched. The block filled by the preparation is the one ReadInterval works with.
    WorkingCopy workingCopy(workdir);
    TerminalSink sink;
    InterruptGuard guard;
    const FlowOutcome outcome =
        ReadInterval(links.Link(), &links.links->Serial(), workingCopy, request, block, store, sink,
                     [] { return InterruptGuard::Interrupted(); });
    sink.Finish();
    return ReportRead(links, outcome, workingCopy, workdir, store);
}

namespace {

// The status lines of a set-up operation on stderr, and its progress when stderr is a terminal.
struct TerminalObserver {
    TerminalProgress bar{""};
    // An empty status text leaves the last label standing. Both callbacks capture this, so the
    // struct must stay at the address where it was built for as long as a flow uses the observer.
    SetupObserver observer{[this](std::string_view s) {
                               if (!s.empty()) bar.SetLabel(std::string(s));
                           },
                           [this](int p) { bar.Update(p); }};
};

std::string ParameterFileArgument(const Arguments& a) {
    if (a.Positional().size() != 1) throw UsageError("give one parameter file FILE.par");
    return a.Positional()[0];
}

// The block of the parameter file FILE, every field of the units it would send checked: a value
// that does not pass is refused, never clamped, before anything reaches the probe.
ParameterBlock CheckedParameterFile(const Arguments& a) {
    const std::string file = ParameterFileArgument(a);
    ParameterBlock block;
    block.LoadParameterFile(file);
    // Only the first problem is named, so a file with several bad fields is corrected one message
    // at a time.
    if (const auto problem = FirstFieldProblem(block))
        throw Error(file + ": " + Cp1252ToUtf8(problem->Text()) +
                    "; nothing was sent to the probe");
    return block;
}

int RunParams(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("probe params needs a command: read or write");
    const std::string what = args[0];
    std::vector<std::string> options = kLinkOptions;
    options.push_back("--out");
    // The first argument is the command word and is cut off before parsing; otherwise it would
    // count as a positional argument and be taken for the parameter file.
    const Arguments a(std::vector<std::string>(args.begin() + 1, args.end()), options, kLinkFlags);
    if (what != "read" && what != "write") throw UsageError("unknown params command " + what);
    RequireLink(a);
    if (what == "read") {
        if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
        const std::filesystem::path out = a.Required("--out");
        CliLinks links(a, WorkDir(a));
        ProbeParameters info;
        ParameterBlock block;
        {
            // The inner scope ends the observer before the results are printed.
            // ReadProbeParameters fills both info, for the lines on stdout, and block, for the
            // file.
            TerminalObserver t;
            links.Require(ReadProbeParameters(links.Link(), info, block, t.observer));
            t.bar.Finish();
        }
        // Reached only after Require has passed, so a failed read leaves a file already at --out
        // as it was.
        block.SaveParameterFile(out);
        std::printf("Version: %s\nInternal memory: %d\nExternal memory: %d\n", info.version.c_str(),
                    info.internalCount, info.externalCount);
        return kExitOk;
    }
    const ParameterBlock block = CheckedParameterFile(a);
    CliLinks links(a, WorkDir(a));
    TerminalObserver t;
    // The outcome is held back so that the bar is finished before Require can throw and its
    // message is printed.
    const FlowOutcome outcome = WriteProbeParameters(links.Link(), block, t.observer);
    t.bar.Finish();
    links.Require(outcome);
    std::printf("The parameters have been written.\n");
    return kExitOk;
}

// --clock keep | system | "DD/MM/YY HH:NN": the clock to write, nullopt to keep the probe's.
std::optional<DateTime> ClockOption(const std::string& text, const DateTime& now) {
    // Returns here because nullopt means "leave the clock alone" to the caller, while further down
    // an empty clock means text that could not be parsed.
    if (text == "keep") return std::nullopt;
    if (text == "system") return now;
    // Splits at the first space: "05/03/24 14:30" gives the date "05/03/24" and the time "14:30".
    // Text without a space becomes nullopt and ends in the same usage error as a date that does
    // not parse.
    const auto space = text.find(' ');
    const auto clock = space == std::string::npos
                           ? std::nullopt
                           : ParseClockFields(text.substr(0, space), text.substr(space + 1));
    if (!clock) throw UsageError("--clock is keep, system or \"DD/MM/YY HH:NN\"");
    return clock;
}

int RunInit(const std::vector<std::string>& args) {
    std::vector<std::string> options = kLinkOptions;
    options.push_back("--clock");
    std::vector<std::string> flags = kLinkFlags;
    flags.push_back("--yes");
    const Arguments a(args, options, flags);
    RequireLink(a);
    // Read once and used for --clock system, for the clock request and for the launch date and
    // time, so the three agree.
    const DateTime now = ComputerClock();
    const std::optional<DateTime> newClock = ClockOption(a.Required("--clock"), now);
    ParameterBlock block = CheckedParameterFile(a);  // before the probe is touched

    // Asked before anything reaches the probe: No changes nothing, not even its clock.
    const std::string question =
        "The selected period is : " + block.Field(0, master_field::kPeriod) +
        " mn\nAll data will be erased from the probe. Continue ?";
    if (!a.Flag("--yes")) {
        // With input from a pipe or a file nobody can answer, so the command stops with a failure
        // instead of taking whatever is there as consent.
        if (!IsTerminal(stdin)) {
            std::fprintf(stderr,
                         "%s\nNo terminal to answer on: nothing was changed (give --yes "
                         "to initialize without the question).\n",
                         question.c_str());
            return kExitFailure;
        }
        std::fprintf(stderr, "%s [y/N] ", question.c_str());
        char answer[16] = {};
        // Only the first character counts: "y" and "Yes" go on, while an empty line, " y" with a
        // leading space or the end of input changes nothing.
        if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
            std::fprintf(stderr, "Nothing was changed.\n");
            return kExitFailure;
        }
    }

    // The first contact with the probe; the parameter file has passed its checks and the erasure
    // has been agreed to by now.
    CliLinks links(a, WorkDir(a));
    ProbeClockReading probeClock;
    links.Require(ReadProbeClock(links.Link(), probeClock));
    // An unreadable clock does not stop the initialization. The ending of the warning depends on
    // whether this run sets a new clock or was told to keep the old one.
    if (!probeClock.clock) {
        std::fprintf(stderr, "warning: the probe's clock could not be read ('%s %s')%s\n",
                     Cp1252ToUtf8(probeClock.date).c_str(), Cp1252ToUtf8(probeClock.time).c_str(),
                     newClock ? "; it is set now" : "; --clock system sets it");
    }
    ProbeParameters info;
    {
        // Filled by the call below and then dropped: the block sent to the probe is the one from
        // the file. What is kept is info, which InitializeProbe needs, so this step has to come
        // first.
        ParameterBlock probeBlock;  // what the probe holds: only looked at
        ClockRequest request;
        request.newClock = newClock;
        request.now = now;
        links.Require(
            SetClockAndReadParameters(links.Link(), request, info, probeBlock, {}).outcome);
    }
    // The launch date and time replace whatever the parameter file held. They come from the
    // computer's clock, also with --clock keep.
    block.SetField(0, master_field::kLaunchDate, FormatDateTime(now, DateTimeFormat::ShortDate));
    block.SetField(0, master_field::kLaunchTime, FormatDateTime(now, DateTimeFormat::HourMinute));
    TerminalObserver t;
    const InitializationResult result = InitializeProbe(links.Link(), block, info, t.observer);
    t.bar.Finish();
    // Success is Initialized here, not Done, so Require would reject it. A failed initialization
    // is reported on stdout with the differences found; other outcomes go to stderr through
    // Message.
    switch (result.outcome) {
        case FlowOutcome::Initialized:
            std::printf("Initialization successful.\n");
            return kExitOk;
        case FlowOutcome::InitializationFailed:
            std::printf("Initialization failed. %s\n", result.DifferenceText().c_str());
            return kExitFailure;
        default:
            std::fprintf(stderr, "%s\n", links.Message(result.outcome).c_str());
            return kExitFailure;
    }
}

}  // namespace

int RunProbe(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("probe needs a command: info, stop, params or init");
    const std::string what = args[0];
    // params and init are passed on before parsing because they accept options that the parser
    // below would not know, such as --out and --clock. The command word is removed, so RunParams
    // finds read or write as its first argument.
    if (what == "params") return RunParams(std::vector<std::string>(args.begin() + 1, args.end()));
    if (what == "init") return RunInit(std::vector<std::string>(args.begin() + 1, args.end()));
    const Arguments a(std::vector<std::string>(args.begin() + 1, args.end()), kLinkOptions,
                      kLinkFlags);
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    if (what != "info" && what != "stop") throw UsageError("unknown probe command " + what);
    RequireLink(a);
    CliLinks links(a, WorkDir(a));
    if (what == "stop") {
        links.Require(StopProbe(links.Link()));
        std::printf("The probe has been stopped.\n");
        return kExitOk;
    }
    ProbeInfo info;
    ParameterBlock block;
    links.Require(ReadProbeInfo(links.Link(), info, block));
    PrintProbeInfo(info, block);
    return kExitOk;
}

}  // namespace kvo::cli
