// kvo-cli admin: what the administrator window does, from a terminal or a script: dated
// passwords, the operator and administrator passwords, the automatic maintenance access. Every
// task first reads the administrator password from standard input.

#include <QDate>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "common/file_system.h"
#include "maintenance/access.h"

namespace kvo::cli {

namespace {

// Used both for a refused administrator password and for a code that Decode cannot read.
constexpr char kWrongPassword[] = "Wrong Password !";
// The program whose automatic access `admin access` sets.
constexpr char kProgram[] = "KVO";

extern "C" void RestoreEchoAndExit(int signal) {
    // The echo setting belongs to the terminal, not to this process: without this, the shell would
    // go on hiding what is typed after Ctrl-C.
    SetTerminalEcho(stdin, true);
    std::_Exit(128 + signal);
}

// One line of standard input without its line end; on a terminal, asked for on standard error
// and typed without echo (given back on every exit, Ctrl-C included).
std::optional<std::string> ReadSecretLine(const char* prompt) {
    // With piped input there is no prompt, no echo change and no handler, so a script can send its
    // lines directly.
    const bool terminal = IsTerminal(stdin);
    void (*previousInt)(int) = nullptr;
    void (*previousTerm)(int) = nullptr;
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        // The handlers go in before the echo is switched off, and come out only after it is on
        // again, so no signal in between leaves the terminal without echo.
        previousInt = std::signal(SIGINT, RestoreEchoAndExit);
        previousTerm = std::signal(SIGTERM, RestoreEchoAndExit);
        SetTerminalEcho(stdin, false);
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        SetTerminalEcho(stdin, true);
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
        // The Enter that was typed was not echoed, so the cursor is still on the prompt's line.
        std::fputc('\n', stderr);
    }
    // Nothing means the input had ended; an empty line is returned as an empty string.
    if (!got) return std::nullopt;
    // Input with Windows line ends leaves a carriage return, which would otherwise count as part
    // of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The local calendar date as a day number, the same scale that Encode uses for its date.
int Today() {
    const QDate d = QDate::currentDate();
    return DayNumber(DateTime{d.year(), d.month(), d.day(), 0, 0, 0});
}

// Returns only for the Admin verdict; every other one throws, so a task can simply go on after the
// call.
void RequireAdminPassword() {
    const std::optional<std::string> typed = ReadSecretLine("Administrator password: ");
    if (!typed) throw Error("No administrator password on standard input");
    const PasswordSettings settings = PasswordSettings::Load();
    if (CheckPassword(*typed, settings, Today()) != PasswordVerdict::Admin) {
        // One guess a run, and each wrong one costs a pause: trying passwords in a loop is slow.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // The damage text, when there is one, is added on its own line, since the settings may be
        // why the password was refused.
        throw Error(settings.damage.empty() ? std::string(kWrongPassword)
                                            : std::string(kWrongPassword) + "\n" + settings.damage);
    }
}

// Returns the single argument after the task name; `what` is the form shown when the count is
// wrong. No options are declared, so any "--name" is refused. `args` must hold at least the task
// name, which RunAdmin ensures.
std::string OnePositional(const std::vector<std::string>& args, const char* what) {
    const Arguments a({args.begin() + 1, args.end()}, {}, {});
    if (a.Positional().size() != 1) throw UsageError(std::string("admin ") + args[0] + " " + what);
    return a.Positional()[0];
}

// The date is checked before the password is asked for, so a typing mistake costs no password
// entry.
int Encode(const std::vector<std::string>& args) {
    const std::string text = OnePositional(args, "DD/MM/YYYY");
    const std::optional<DateTime> date = ParseDate(text);
    if (!date) throw UsageError("not a date (DD/MM/YYYY): " + text);
    RequireAdminPassword();
    // No code comes back for a day that a code cannot carry; the message gets its two limits from
    // day numbers 1 and 99999.
    const std::optional<std::string> code = encode_password(DayNumber(*date));
    if (!code) {
        throw Error("A dated password carries the dates from " +
                    FormatDateTime(DayDate(1), DateTimeFormat::Date) + " to " +
                    FormatDateTime(DayDate(99999), DateTimeFormat::Date) + " only");
    }
    std::printf("%s\n", code->c_str());
    return kExitOk;
}

int Decode(const std::vector<std::string>& args) {
    const std::string code = OnePositional(args, "CODE");
    RequireAdminPassword();
    const std::optional<int> day = decode_password(code);
    if (!day) throw Error(kWrongPassword);
    std::printf("%s\n", FormatDateTime(DayDate(*day), DateTimeFormat::Date).c_str());
    return kExitOk;
}

// A script has to send three lines in this order: the administrator password, the new password,
// and the new password again.
int SetPassword(const std::vector<std::string>& args) {
    const std::string which = OnePositional(args, "operator|admin");
    if (which != "operator" && which != "admin")
        throw UsageError("admin set-password operator|admin");
    RequireAdminPassword();
    const std::optional<std::string> first = ReadSecretLine("New password: ");
    const std::optional<std::string> second = ReadSecretLine("New password again: ");
    // An input that ended early is told apart from two passwords that differ.
    if (!first || !second) throw Error("The new password is to be given twice");
    if (*first != *second) throw Error("The two new passwords differ");
    const SetPasswordResult result =
        which == "operator" ? SetOperatorPassword(*first) : SetAdminPassword(*first);
    switch (result) {
        case SetPasswordResult::Stored:
            return kExitOk;
        case SetPasswordResult::BadLength:
            throw Error("A password has " + std::to_string(kMinPasswordLength) + " to " +
                        std::to_string(kMaxPasswordLength) + " characters");
        // Leaves the switch for the error below it, which any result not handled here would also
        // reach.
        case SetPasswordResult::WriteFailed:
            break;
    }
    throw Error("The password could not be stored in the user settings");
}

// Stores true for "auto" and false for "manual" under kProgram; other words are refused before the
// password is read.
int Access(const std::vector<std::string>& args) {
    const std::string choice = OnePositional(args, "auto|manual");
    if (choice != "auto" && choice != "manual") throw UsageError("admin access auto|manual");
    RequireAdminPassword();
    if (!WriteAutoAccess(kProgram, choice == "auto"))
        throw Error("The access could not be written in the user settings");
    return kExitOk;
}

}  // namespace

// The whole list is passed on, task name included, because OnePositional skips it and quotes it in
// its usage error.
int RunAdmin(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("admin encode|decode|set-password|access ...");
    const std::string& task = args[0];
    if (task == "encode") return Encode(args);
    if (task == "decode") return Decode(args);
    if (task == "set-password") return SetPassword(args);
    if (task == "access") return Access(args);
    throw UsageError("unknown admin task '" + task + "'");
}

}  // namespace kvo::cli
