/*
 * Turns a command line into a call of one command function and its result into an exit code.
 * RunCommand finds the command by name and hands it the remaining words; the command parses them
 * with Arguments, whose UsageError comes back to RunCommand as exit 2, while other standard
 * exceptions become exit 1. Results go to stdout; progress, warnings and errors go to stderr, so
 * output can be piped. The two signal guards each save the handlers they replace and put them back
 * when destroyed, so nested guards must end in reverse order.
 */
#include "cli/cli_support.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/safe_file.h"

namespace kvo::cli {

Arguments::Arguments(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                     const std::vector<std::string>& flags) {
    auto has = [](const std::vector<std::string>& list, const std::string& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The size test leaves a bare "--" as a positional argument, and words with a single dash
        // are positional too.
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            if (has(valued, a)) {
                // The next word is taken as the value whatever it looks like, even if it starts
                // with "--". When an option is repeated, the last value wins.
                if (i + 1 >= args.size()) throw UsageError("option " + a + " needs a value");
                values_[a] = args[++i];
            } else if (has(flags, a)) {
                flags_[a] = true;
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Arguments::Required(const std::string& name) const {
    auto v = Value(name);
    if (!v) throw UsageError("missing option " + name);
    return *v;
}

std::optional<DateTime> Arguments::Day(const std::string& name) const {
    const auto text = Value(name);
    if (!text) return std::nullopt;
    const auto last = text->rfind('/');
    const auto day = ParseDate(*text);
    // The year is what follows the last slash: "14/12/2026" leaves 10 - 5 - 1 = 4 characters and
    // passes, "14/12/26" leaves 2 and is refused. A text without a slash is caught before the
    // subtraction is made.
    if (!day || last == std::string::npos || text->size() - last - 1 != 4)
        throw UsageError(name + " is a day DD/MM/YYYY (a four-digit year), not '" + *text + "'");
    return day;
}

bool Arguments::Flag(const std::string& name) const {
    // Only switches that were given are stored, so being in the map is the answer.
    return flags_.count(name) != 0;
}

TerminalProgress::TerminalProgress(std::string label)
    : label_(std::move(label)), enabled_(IsTerminal(stderr)) {}

TerminalProgress::~TerminalProgress() {
    Finish();
}

// Redraws the line in place: the carriage return goes back to its start and the escape sequence
// erases what was there, so a shorter text leaves no rest behind.
void TerminalProgress::Update(int percent) {
    if (!enabled_) return;
    last_ = percent;
    const int width = 40;
    // Only the bar is clamped to 0 to 100; the number is printed as given. 37 percent fills 37 *
    // 40 / 100 = 14 places.
    const int filled = std::clamp(percent, 0, 100) * width / 100;
    std::fprintf(stderr, "\r\033[K%s [%s%s] %3d%%", label_.c_str(),
                 std::string(filled, '#').c_str(), std::string(width - filled, ' ').c_str(),
                 percent);
    std::fflush(stderr);
}

// Ends the bar's line so that the next message starts on its own. Resetting `last_` makes a second
// call, such as the destructor's, do nothing; a later Update starts a new bar.
void TerminalProgress::Finish() {
    if (enabled_ && last_ >= 0) {
        std::fputc('\n', stderr);
        last_ = -1;
    }
}

namespace {

extern "C" void RemoveTemporariesAndExit(int signal) {
    RemoveTemporaryFilesNow();
    // _Exit runs no destructors and no exit handlers, so the temporary files have to be removed
    // before it.
    std::_Exit(128 + signal);
}

}  // namespace

RemoveTemporariesOnSignal::RemoveTemporariesOnSignal()
    : previousInt_(std::signal(SIGINT, RemoveTemporariesAndExit)),
      previousTerm_(std::signal(SIGTERM, RemoveTemporariesAndExit)),
      previousHup_(std::signal(SIGHUP, RemoveTemporariesAndExit)) {}

RemoveTemporariesOnSignal::~RemoveTemporariesOnSignal() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
    std::signal(SIGHUP, previousHup_);
}

namespace {

std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) {
    // Only raises the flag; the work in progress has to ask Interrupted() and stop by itself.
    gInterrupted = true;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    // Cleared before the handlers are installed: a request left from an earlier guard does not
    // count, and a signal that comes right after the installation is not lost.
    gInterrupted = false;
    previousInt_ = std::signal(SIGINT, OnInterrupt);
    previousTerm_ = std::signal(SIGTERM, OnInterrupt);
    previousHup_ = std::signal(SIGHUP, OnInterrupt);
}

InterruptGuard::~InterruptGuard() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
    std::signal(SIGHUP, previousHup_);
}

bool InterruptGuard::Interrupted() {
    return gInterrupted.load();
}

// The part of the tool's help that is about `command`: its usage lines (two spaces, the
// command's name) with the lines indented under them.
static std::string CommandHelp(std::string_view help, const std::string& command) {
    std::string out;
    bool inside = false;
    std::size_t start = 0;
    while (start < help.size()) {
        std::size_t end = help.find('\n', start);
        // The last line may lack its line end.
        if (end == std::string_view::npos) end = help.size();
        const std::string_view line = help.substr(start, end - start);
        start = end + 1;
        const bool usage = line.size() > 2 && line.substr(0, 2) == "  " && line[2] != ' ';
        if (usage) {
            const std::string_view rest = line.substr(2);
            // The name must be followed by a space or the end of the line, so that a command "in"
            // would not pick up the usage of "info".
            inside = rest.substr(0, command.size()) == command &&
                     (rest.size() == command.size() || rest[command.size()] == ' ');
        } else if (line.empty() || line[0] != ' ') {
            inside = false;
        }
        if (inside) out.append(line).append("\n");
    }
    return out;
}

int RunHelperProgram(const char* tool, const char* helper, char** argv) {
    const std::filesystem::path own = OwnExecutable();
    if (own.empty()) {
        std::fprintf(stderr, "%s: cannot find its own program file to start %s\n", tool, helper);
        return kExitFailure;
    }
    const std::filesystem::path relative(helper);
    // The folder part of `helper` is dropped for the first try: "../lib/tool" is looked for as
    // "tool" beside this program, and only then under "../lib", with the ".." folded away.
    std::filesystem::path program = own.parent_path() / relative.filename();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program, ec))
        program = (own.parent_path() / relative).lexically_normal();
    int status = 0;
    if (!RunInPlace(program, argv, status)) {
        // Kept at once, because the calls that build and print the message may change errno.
        const int err = errno;
        std::fprintf(stderr, "%s: cannot start %s: %s\n", tool, program.string().c_str(),
                     std::strerror(err));
        return kExitFailure;
    }
    return status;
}

int RunCommand(const char* tool, const char* help, std::span<const Command> commands, int argc,
               char** argv) {
    // Without a command the help is an error message (stderr, exit 2); when asked for, it is the
    // result (stdout, exit 0).
    if (argc < 2) {
        std::fputs(help, stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(help, stdout);
        return kExitOk;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : commands) {
        if (name != c.name) continue;
        // "--help" anywhere after the command: its own usage and options.
        for (const std::string& a : args) {
            // Looked for before the command runs, so a help request has no side effects, even
            // where the word stands in the place of an option's value.
            if (a == "--help" || a == "-h") {
                std::printf("Usage: %s COMMAND [OPTIONS]; for %s:\n%s", tool, c.name,
                            CommandHelp(help, c.name).c_str());
                return kExitOk;
            }
        }
        try {
            return c.run(args);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "%s %s: %s\nTry '%s %s --help'.\n", tool, c.name, e.what(), tool,
                         c.name);
            return kExitUsage;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return kExitFailure;
        }
    }
    std::fprintf(stderr, "%s: unknown command '%s'\nTry '%s --help'.\n", tool, name.c_str(), tool);
    return kExitUsage;
}

LoadOutcome LoadForCommand(const std::filesystem::path& file, bool checkEnd,
                           MeasurementStore& store, ParameterBlock& block) {
    TerminalProgress bar("Loading");
    const LoadOutcome outcome =
        LoadDataFile(file, checkEnd, store, block, [&](int p) { bar.Update(p); });
    // The bar's line is ended before an error or a warning is printed under it.
    bar.Finish();
    if (outcome.result != LoadResult::Loaded)
        throw Error("Invalid file " + file.string() + ": " + outcome.reason.English());
    // A cut last measurement is no failure: the store holds the others and the command goes on.
    if (outcome.lastBlockCut) {
        std::fprintf(stderr,
                     "warning: %s ends in the middle of its last measurement: it was left out\n",
                     file.string().c_str());
    }
    return outcome;
}

}  // namespace kvo::cli
