#pragma once
// Shared pieces of the kvo-cli commands: argument parsing, exit codes, terminal progress.

#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "data/load_data_file.h"

namespace kvo::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "--name value" options, "--flag" switches and positional arguments.
class Arguments {
  public:
    // `valued` lists the options that take a value, `flags` the switches; anything else that
    // starts with "--" is a usage error.
    Arguments(const std::vector<std::string>& args, const std::vector<std::string>& valued,
              const std::vector<std::string>& flags);
    std::optional<std::string> Value(const std::string& name) const;
    std::string Required(const std::string& name) const;
    bool Flag(const std::string& name) const;
    // The day of option `name` ("DD/MM/YYYY", a four-digit year: "14/12/26" is refused, not
    // taken for the year 26); nullopt when the option is not given. Throws UsageError naming
    // the option and the form.
    std::optional<DateTime> Day(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return positional_; }

  private:
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> flags_;
    std::vector<std::string> positional_;
};

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
// Loads a data file for a command, with a progress bar on a terminal; throws Error ("Invalid
// file ...: why") when it does not load.
LoadOutcome LoadForCommand(const std::filesystem::path& file, bool checkEnd,
                           MeasurementStore& store, ParameterBlock& block);

class TerminalProgress {
  public:
    explicit TerminalProgress(std::string label);
    ~TerminalProgress();
    void Update(int percent);
    void SetLabel(std::string label) { label_ = std::move(label); }
    void Finish();

  private:
    std::string label_;
    bool enabled_;
    int last_ = -1;
};

// While it lives, SIGINT, SIGTERM and SIGHUP (a closed terminal, a lost SSH session) remove the
// temporary files being written and end the program with 128 + the signal (130, 143, 129): no
// half-written file is left behind.
class RemoveTemporariesOnSignal {
  public:
    RemoveTemporariesOnSignal();
    ~RemoveTemporariesOnSignal();
    RemoveTemporariesOnSignal(const RemoveTemporariesOnSignal&) = delete;
    RemoveTemporariesOnSignal& operator=(const RemoveTemporariesOnSignal&) = delete;

  private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
    void (*previousHup_)(int);
};

// While it lives, Ctrl-C (and SIGTERM, and SIGHUP: a closed terminal) raise the abort request
// instead of ending the program: a read or a sweep then stops as its window's Cancel would (a
// cut serial read keeps its part), and its temporary files go.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    // Whether Ctrl-C came since the guard was made.
    static bool Interrupted();

  private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
    void (*previousHup_)(int);
};

// The commands of a tool and how it runs one: the usage on "--help", usage errors (exit 2)
// and failures (exit 1) reported on one line.
struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    bool qt = false;  // needs Qt (kvo-cli runs kvo-cli-qt for it)
};
int RunCommand(const char* tool, const char* help, std::span<const Command> commands, int argc,
               char** argv);
// Runs the program `helper` in place of this one, with the same arguments: the file of that
// name beside this program's executable (a build folder), else `helper` taken relative to
// that folder (an installed one). Returns only when it cannot start it (exit 1, said on stderr)
// or, where the system cannot replace a process, with its exit status.
int RunHelperProgram(const char* tool, const char* helper, char** argv);

}  // namespace kvo::cli
