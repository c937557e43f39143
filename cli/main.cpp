// kvo-cli: the headless tool for data files, dumps, probes and maintenance access.
//
// Built twice. kvo-cli itself (KVO_CLI_PLAIN) holds the data-file commands and links no Qt: a
// headless machine starts it in a few milliseconds, and a large file has the memory to itself.
// The commands that need Qt (probes, maintenance, charts, the report) are in kvo-cli-qt, the
// whole tool, which kvo-cli runs in its place with the same arguments.

#ifndef KVO_CLI_PLAIN
#include <QApplication>
#include <QCoreApplication>
#endif
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"

namespace {

// One text serves both builds. It lists the Qt commands too, because kvo-cli accepts them and
// passes them on. Names, defaults and limits are repeated here as plain words, so a change to a
// command must be made here as well.
const char kHelp[] =
    "Usage: kvo-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  dump2kvo --params FILE.par --dump FILE --out FILE.kvo\n"
    "      Convert a raw memory dump into a data file, with the parameter block of FILE.par.\n"
    "  info [--no-end-check] FILE.kvo\n"
    "      Load a data file (without the END check: as Import does) and print its layout,\n"
    "      sensors, measurements, first and last timestamps, and per channel and unit slot:\n"
    "      channel, slot, name, minimum, maximum, mean (TAB-separated).\n"
    "  export [--raw] [--calc] [--xlsx] [--csv] [--dest DIR] [--decimal-separator C] FILE...\n"
    "      Convert data files into raw text (.txt), calculated (.xls) files, Excel\n"
    "      workbooks of the calculated values (.xlsx: real numbers and dates, sheets\n"
    "      \"Header\" and \"Measurements\") and tidy CSV files for analysis tools (.csv:\n"
    "      UTF-8, commas, \".\" decimals, ISO 8601 times); the flags combine, .txt and .xls\n"
    "      when none is given. DIR defaults to the folder of the first FILE.\n"
    "  merge [--dest DIR] [--force] FILE...\n"
    "      Merge complete data files (ordered by path, ignoring case) into\n"
    "      DIR/<last name>_all.kvo and print its path. --force replaces an existing result.\n"
    "  series --channel C --slot S [--sum N] [--smooth L] [--peak-filter] [--from DD/MM/YYYY]\n"
    "         [--to DD/MM/YYYY] FILE.kvo\n"
    "      Print the points a chart draws for channel C (1-23) of unit slot S: timestamp, TAB,\n"
    "      value. Channels 1-8 are grouped by N, filtered and smoothed over L; 9-23 as stored.\n"
    "  read (--usb | --serial PORT [--resume]) [--memory 0|1] [--workdir DIR]\n"
    "       [--sim | --sim-params FILE.par --sim-dump FILE]\n"
    "      Read All Data: read the probe's parameters and memory, convert and load the result\n"
    "      into DIR/meas.kvo (earlier copies kept as meas1.kvo..meas9.kvo). Ctrl-C cancels the\n"
    "      memory read and leaves the data files as they were. A serial read that is cut or\n"
    "      cancelled keeps what arrived in DIR/meas.part; --resume reads only the rest (same\n"
    "      probe) and ends as a full read.\n"
    "  read-interval --serial PORT --from DD/MM/YYYY --to DD/MM/YYYY [--memory 0|1] [--workdir "
    "DIR]\n"
    "      Read only the measurements between two dates (serial link), then as read.\n"
    "  probe info (--usb | --serial PORT) [--workdir DIR] [sim options]\n"
    "      Print the probe's version, counters, clock and parameter block (KEY=value).\n"
    "  probe stop (--usb | --serial PORT) [--workdir DIR] [sim options]\n"
    "      Stop the acquisition.\n"
    "  probe params read (--usb | --serial PORT) [--workdir DIR] [sim options] --out FILE.par\n"
    "      Read the probe's parameter block into a parameter file; print version and counters.\n"
    "  probe params write (--usb | --serial PORT) [--workdir DIR] [sim options] FILE.par\n"
    "      Replace the probe's parameter block by the one of FILE.par.\n"
    "  probe init (--usb | --serial PORT) [--workdir DIR] [sim options]\n"
    "             --clock keep|system|\"DD/MM/YY HH:NN\" [--yes] FILE.par\n"
    "      Initialize the probe for a new campaign: set its clock (unless keep), write the\n"
    "      parameters of FILE.par with today as launch date, read them back, and only when\n"
    "      every field matches erase the memory and start the acquisition. Asks first unless\n"
    "      --yes; without a terminal to ask on, changes nothing.\n"
    "      --sim uses the built-in simulated probe (a three-week campaign, three sensors);\n"
    "      --sim-fault readback-differs makes it read PERIOD back changed;\n"
    "      --sim-params/--sim-dump make it replay a parameter file and a raw memory dump.\n"
    "      Without them, the probe is found on USB (settings file section [USB], keys\n"
    "      VendorId and ProductId in hexadecimal, narrow the search).\n"
    "  admin encode DD/MM/YYYY\n"
    "      Print the dated maintenance password valid up to and including that day.\n"
    "  admin decode CODE\n"
    "      Print the last valid day (DD/MM/YYYY) of a dated password.\n"
    "  admin set-password operator|admin\n"
    "      Change the operator or administrator password: the new one (1 to 16 characters)\n"
    "      is read twice from standard input and kept as a salted hash in the user settings.\n"
    "  admin access auto|manual\n"
    "      Let this user enter the maintenance functions without a password, or not.\n"
    "      Each admin task first reads the administrator password from standard input (one\n"
    "      line; not echoed on a terminal); a wrong one ends with \"Wrong Password !\" after\n"
    "      a pause of two seconds.\n"
    "  plot [--window-config kvo.ini] [--from DD/MM/YYYY] [--to DD/MM/YYYY] [--size WxH]\n"
    "       --out FILE.png|FILE.pdf|FILE.svg FILE.kvo\n"
    "      Draw the charts of a data file as the Display window would (the DISPLAY section of\n"
    "      the given settings file; without one radon, temperature and pressure of every\n"
    "      sensor and both status strips), without a screen. Default size 1200x800.\n"
    "  report [--from DD/MM/YYYY] [--to DD/MM/YYYY] [--reference BQ] [--json] [--out FILE.pdf]\n"
    "         FILE.kvo\n"
    "      The campaign summary of whole days (both included; default the whole file): per\n"
    "      sensor with a radon counter the mean radon concentration, its counting\n"
    "      uncertainty (k = 2), the maximum and when, the share of measurements above the\n"
    "      reference level (default 300 Bq/m3, or REPORT/Reference of kvo.ini here) and the\n"
    "      verdict. As text, as JSON (--json), or an A4 PDF with a chart of the daily means\n"
    "      (--out; with --json the JSON still goes to standard output).\n"
    "\n"
    "Exit status: 0 success, 1 failure (message on stderr), 2 usage error.\n";

// A command that needs Qt is kvo-cli-qt's only.
#ifdef KVO_CLI_PLAIN
#define KVO_QT_COMMAND(name, run) \
    { name, nullptr, true }
#else
// The whole tool keeps the function. The plain variant above drops its run argument during
// preprocessing, so names such as RunPlot never reach the compiler and that build links without
// them. The entry then holds a null function and may only be recognized, not run.
#define KVO_QT_COMMAND(name, run) \
    { name, run, true }
#endif

// The one table of commands, used for running them and for deciding which need Qt. Entries with
// two fields leave the third, qt, at its default; the macro sets it to true in both builds. Names
// must stay distinct, because the search stops at the first match.
const kvo::cli::Command kCommands[] = {
    {"dump2kvo", kvo::cli::RunDump2Kvo},
    {"info", kvo::cli::RunInfo},
    {"export", kvo::cli::RunExport},
    {"merge", kvo::cli::RunMerge},
    {"series", kvo::cli::RunSeries},
    KVO_QT_COMMAND("read", kvo::cli::RunRead),
    KVO_QT_COMMAND("probe", kvo::cli::RunProbe),
    KVO_QT_COMMAND("read-interval", kvo::cli::RunReadInterval),
    KVO_QT_COMMAND("plot", kvo::cli::RunPlot),
    KVO_QT_COMMAND("admin", kvo::cli::RunAdmin),
    KVO_QT_COMMAND("report", kvo::cli::RunReport),
};

// Looks the name up in kCommands and returns its qt mark. "plot" gives true and "info" gives
// false. A misspelt "plt" also gives false, so it takes the same way as a data-file command and
// RunCommand deals with it.
bool IsQtCommand(const char* name) {
    for (const kvo::cli::Command& c : kCommands) {
        // The whole name is compared, with case: "read" does not match the entry "read-interval",
        // so the order of the table does not matter here.
        if (std::strcmp(name, c.name) == 0) return c.qt;
    }
    return false;
}

}  // namespace

// Both builds sort the first argument with IsQtCommand before anything else. The plain one then
// passes Qt commands to the helper program, and the whole tool creates an application object for
// them. Everything else goes straight to RunCommand, whose result is the exit status.
int main(int argc, char** argv) {
    using namespace kvo::cli;
#ifdef KVO_CLI_PLAIN
    // This test must stay ahead of RunCommand, since the Qt entries have no function in this
    // build. argc is checked first because argv[1] is null when no command was given. The helper
    // gets argv without a count: the array ends with a null pointer.
    if (argc > 1 && IsQtCommand(argv[1])) return RunHelperProgram("kvo-cli", KVO_CLI_HELPER, argv);
    // What arrives here is a data-file command, an unknown word or no command at all.
    return RunCommand("kvo-cli", kHelp, kCommands, argc, argv);
#else
    // Data-file commands run without an application object in this build too, so they don't pay
    // for starting Qt. The check of argc also guards the strcmp calls further down, which need a
    // real argv[1].
    if (argc < 2 || !IsQtCommand(argv[1]))
        return RunCommand("kvo-cli", kHelp, kCommands, argc, argv);
    // The serial port code needs an application object; it stays without an event loop. The
    // charts need widgets, drawn without a screen.
    const bool plot = std::strcmp(argv[1], "plot") == 0 || std::strcmp(argv[1], "report") == 0;
    // Must happen before the application object exists, because QApplication picks its platform
    // plugin while it is constructed. A value the user has set is kept; an empty variable counts
    // as not set. The other Qt commands use no widgets and skip this.
    if (plot && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Either kind is held through the common base class, and the object lives until main returns,
    // so it outlasts the command. The constructors take argc by reference and may remove options
    // that Qt itself recognizes; RunCommand below then sees the arguments that are left.
    const std::unique_ptr<QCoreApplication> app =
        plot ? std::make_unique<QApplication>(argc, argv)
             : std::make_unique<QCoreApplication>(argc, argv);
    // The same call as for the data-file commands, now with the application object alive around
    // it.
    return RunCommand("kvo-cli", kHelp, kCommands, argc, argv);
#endif
}
