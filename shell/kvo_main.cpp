// kvo: the supervisor of the QPX204 radon probes.
//
//   kvo [--demo] [FILE.kvo]
//   kvo [--demo] --usb-test-panel
//
// --demo runs the program on its built-in simulated probe (a three-week campaign of three
// sensors), in a folder of its own, so that Read All Data works without hardware.
// --usb-test-panel opens the USB test panel alone, a diagnosis tool for the USB link.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/cp1252.h"
#include "common/early_answers.h"
#include "common/ini_file.h"
#include "common/machine_settings.h"
#include "common/qt_paths.h"
#include "common/translated_text.h"
#include "common/user_dialogs.h"
#include "common/working_directory.h"
#include "probes/probe_links.h"
#include "shared_windows/guarded_application_gui.h"
#include "shared_windows/language.h"
#include "shared_windows/usb_test_panel.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

const char kUsage[] =
    "Usage: kvo [--demo] [--usb-test-panel] [FILE.kvo]\n"
    "  --demo            run on the built-in simulated probe (its files in a folder of their own)\n"
    "  --usb-test-panel  open the USB test panel alone (diagnosis)\n"
    "  FILE.kvo          open this data file at the start\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n";

struct CommandLine {
    bool demo = false;
    bool help = false;
    bool usbTestPanel = false;
    std::string file;
};

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine c;
    for (const QString& a : arguments.mid(1)) {
        if (a == "--demo") {
            c.demo = true;
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--usb-test-panel") {
            c.usbTestPanel = true;
        } else if (c.file.empty() && !a.startsWith("--")) {
            // Only the first file argument counts; made absolute before the folder changes.
            c.file = kvo::PathFromQString(QFileInfo(a).absoluteFilePath());
        }
    }
    return c;
}

std::filesystem::path ChooseWorkingDirectory(bool demo) {
    if (!demo)
        return kvo::ResolveWorkingDirectory(kvo::ReadMachinePathValue(),
                                            std::filesystem::current_path());
    // The demo keeps its files away from the user's.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/demo";
    QDir().mkpath(dir);
    return kvo::PathFromQString(dir);
}

// A first demo shows radon, temperature and pressure of the three sensors, the shocks and the
// pump; the user's own choices are kept from then on.
void SeedDemoDisplay(const std::filesystem::path& workdir) {
    const auto ini = workdir / "kvo.ini";
    if (kvo::IniDocument::Load(ini).HasEntry("DISPLAY", "window1")) return;
    kvo::IniDocument doc = kvo::IniDocument::LoadForUpdate(ini);
    const int channels[5] = {1, 3, 4, 0, 1};
    for (int w = 1; w <= 5; ++w) {
        doc.WriteInteger("DISPLAY", "window" + std::to_string(w), 1);
        doc.WriteInteger("DISPLAY", "courbe" + std::to_string(w), channels[w - 1]);
        for (int u = 1; u <= 3 && w <= 4; ++u) {
            doc.WriteInteger("DISPLAY", "w" + std::to_string(w) + "c" + std::to_string(u), 1);
        }
    }
    doc.WriteString("DISPLAY", "lissage1", "4");
    doc.Save(ini);
}

std::unique_ptr<kvo::ProbeLinks> OpenLinks(bool demo, const std::filesystem::path& workdir,
                                           kvo::LinkClock& clock, kvo::UserDialogs& dialogs,
                                           std::function<void(std::string_view)> warn) {
    kvo::ProbeLinkOptions options;
    options.workingDirectory = workdir;
    options.warn = std::move(warn);
    if (demo) {
        SeedDemoDisplay(workdir);
        options.source = kvo::ProbeSource::Demo;
    } else {
        try {
            options.usbFilter = kvo::LoadUsbFilter(workdir / "kvo.ini");
        } catch (const std::exception& e) {
            dialogs.Error(nullptr, kvo::ErrorText(e));  // and look for any probe
        }
    }
    return kvo::OpenProbeLinks(options, clock);
}

void PlaceWindow(kvo::TFormMain& window, const QSize& screen) {
    kvo::WindowPlacement p =
        kvo::PlaceMainWindow(window.Settings(), screen.width(), screen.height());
    // A position saved on a screen that is no longer there would put the window out of sight.
    if (p.x < 0 || p.y < 0 || p.x + 100 > screen.width() || p.y + 100 > screen.height()) {
        p.x = std::max(0, (screen.width() - p.width) / 2);
        p.y = std::max(0, (screen.height() - p.height) / 2);
    }
    window.resize(p.width, p.height);
    window.move(p.x, p.y);
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto code =
            kvo::AnswerHelpOrVersion(argc, argv, kUsage, "kvo (KVO Supervisor) " KVO_VERSION))
        return *code;
    kvo::GuardedApplication app(argc, argv, "QObject",
                                QT_TRANSLATE_NOOP("QObject", "Unexpected error"));
    QApplication::setApplicationName("kvo");
    QApplication::setOrganizationName("Brisel");
    kvo::SetMessageTitle("KVO Supervisor");

    const CommandLine commandLine = ParseCommandLine(app.arguments());
    if (commandLine.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::filesystem::path workdir = ChooseWorkingDirectory(commandLine.demo);
    std::error_code ec;
    std::filesystem::current_path(workdir, ec);
    // The language before any window: every text is taken when its window is built.
    if (!kvo::ShellSettings::Load(workdir / "kvo.ini").English()) {
        kvo::InstallFrenchTranslation(app);
    }

    // Regional settings cannot be rewritten here: the program formats dates and numbers itself.
    const QSize screen = app.primaryScreen() ? app.primaryScreen()->size() : QSize(1024, 768);
    if (!kvo::ScreenLargeEnough(screen.width(), screen.height())) {
        QMessageBox::critical(
            nullptr, app.applicationDisplayName(),
            QString::fromUtf8("Ce logiciel requiert une résolution minimum de 800x600"));
        return 1;
    }

    kvo::SteadyLinkClock clock([] { QApplication::processEvents(); });
    kvo::QtUserDialogs dialogs;
    QWidget* warnParent = nullptr;
    auto warn = [&](std::string_view text) {
        QApplication::beep();
        dialogs.Warning(warnParent, kvo::Translated("kvo::Link", text));
    };
    const std::unique_ptr<kvo::ProbeLinks> links =
        OpenLinks(commandLine.demo, workdir, clock, dialogs, warn);

    if (commandLine.usbTestPanel) {
        kvo::Qpx204TestCommands commands(links->Usb());
        kvo::TFormUSBIO panel(commands, dialogs);
        warnParent = &panel;
        panel.show();
        return app.exec();
    }

    kvo::MainWindowOptions options;
    options.workingDirectory = workdir;
    options.dialogs = &dialogs;
    options.links = links.get();
    options.demo = commandLine.demo;
    options.commandLineFile = commandLine.file;
    options.restart = [demo = commandLine.demo, workdir] {
        // Our own program file, in the language just written (the demo stays a demo).
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                demo ? QStringList{"--demo"} : QStringList{},
                                kvo::QStringFromPath(workdir));
    };
    kvo::TFormMain window(options);
    warnParent = &window;
    PlaceWindow(window, screen);
    window.show();
    return app.exec();
}
