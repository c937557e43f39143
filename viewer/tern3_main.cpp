// tern3 (TernView): the program of the TERN3 radon probe.
//
//   tern3 [--demo] [--usb-test-panel]
//
// --demo runs the program on its built-in simulated TERN3 (two weeks of measurements, a
// detector that counts along a real plateau), in a folder of its own.
// --usb-test-panel opens the USB test panel alone, a diagnosis tool for the USB link.

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/cp1252.h"
#include "common/early_answers.h"
#include "common/qt_paths.h"
#include "common/translated_text.h"
#include "common/user_dialogs.h"
#include "flows/tern3_flows.h"
#include "probes/tern3_links.h"
#include "shared_windows/guarded_application_gui.h"
#include "shared_windows/language.h"
#include "shared_windows/usb_test_panel.h"
#include "viewer/tern3_main_window.h"
#include "viewer/tern3_texts.h"
#include "viewer/viewer_settings.h"

namespace {

const char kUsage[] =
    "Usage: tern3 [--demo] [--usb-test-panel]\n"
    "  --demo            run on the built-in simulated TERN3 (its files in a folder of their own)\n"
    "  --usb-test-panel  open the USB test panel alone (diagnosis)\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto code =
            kvo::AnswerHelpOrVersion(argc, argv, kUsage, "tern3 (TernView) " KVO_VERSION))
        return *code;
    kvo::GuardedApplication app(argc, argv, "kvo::TFormTern3Main",
                                QT_TRANSLATE_NOOP("kvo::TFormTern3Main", "Erreur inattendue"));
    QApplication::setApplicationName("Tern3");
    QApplication::setOrganizationName("Brisel");
    kvo::SetMessageTitle("Tern3");

    bool demo = false;
    bool usbTestPanel = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == "--demo") {
            demo = true;
        } else if (a == "--usb-test-panel") {
            usbTestPanel = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "tern3: unknown argument %s\n%s", a.toLocal8Bit().constData(),
                         kUsage);
            return 2;
        }
    }
    // The working folder is the current one at start (the demo keeps its files apart).
    std::filesystem::path workdir = std::filesystem::current_path();
    if (demo) {
        const QString dir =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/demo";
        QDir().mkpath(dir);
        workdir = kvo::PathFromQString(dir);
        std::error_code ec;
        std::filesystem::current_path(workdir, ec);
    }

    // French is built in; English comes from the catalogue. The windows shared with the
    // supervisor speak English built in, so French takes its catalogue for them.
    const kvo::ViewerSettings settings =
        kvo::ViewerSettings::Load(workdir / std::string(kvo::kTern3IniName), workdir);
    QTranslator english;
    if (settings.english) {
        if (english.load(QStringLiteral(":/i18n/tern3_en.qm"))) app.installTranslator(&english);
    } else {
        kvo::InstallFrenchTranslation(app);
    }

    kvo::SteadyLinkClock clock([] { QApplication::processEvents(); });
    kvo::QtUserDialogs dialogs;
    QWidget* warnParent = nullptr;
    kvo::Tern3LinkOptions linkOptions;
    linkOptions.workingDirectory = workdir;
    linkOptions.source = demo ? kvo::Tern3Source::Demo : kvo::Tern3Source::Hardware;
    linkOptions.warn = [&](std::string_view text) {
        QApplication::beep();
        dialogs.Warning(warnParent, kvo::Tern3Text(text));
    };
    if (!demo) {
        try {
            linkOptions.usbFilter = kvo::LoadUsbFilter(workdir / std::string(kvo::kTern3IniName));
        } catch (const std::exception& e) {
            dialogs.Error(nullptr, kvo::ErrorText(e));  // and look for any probe
        }
    }
    const auto links = kvo::OpenTern3Links(linkOptions, clock);

    if (usbTestPanel) {
        kvo::Tern3TestCommands commands(links->Probe());
        kvo::TFormUSBIO panel(commands, dialogs);
        warnParent = &panel;
        panel.show();
        return app.exec();
    }

    kvo::Tern3WindowOptions options;
    options.workingDirectory = workdir;
    options.dialogs = &dialogs;
    options.links = links.get();
    options.demo = demo;
    options.restart = [demo, workdir] {
        // Our own program file, in the language just written (the demo stays a demo).
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                demo ? QStringList{"--demo"} : QStringList{},
                                kvo::QStringFromPath(workdir));
    };
    kvo::TFormTern3Main window(options);
    warnParent = &window;
    window.show();
    return app.exec();
}
