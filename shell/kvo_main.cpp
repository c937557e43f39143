// kvo: the supervisor of the QPX204 radon probes.
//
//   kvo [--demo] [FILE.kvo]
//
// --demo runs the program on its built-in simulated probe (a three-week campaign of three
// sensors), in a folder of its own, so that Read All Data works without hardware.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>

#include "common/cp1252.h"
#include "common/ini_file.h"
#include "common/machine_settings.h"
#include "common/working_directory.h"
#include "link/backends/libusb_device.h"
#include "link/backends/qt_serial_port.h"
#include "shell/main_window.h"

namespace {

// The general error report: an error that escapes a command is shown, and the program goes on.
class KvoApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), applicationDisplayName(), kvo::FromCp1252(e.what()));
        } catch (...) {
            QMessageBox::critical(activeWindow(), applicationDisplayName(), QObject::tr("Unexpected error"));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    KvoApplication app(argc, argv);
    QApplication::setApplicationName("kvo");
    QApplication::setApplicationDisplayName("KVO Supervisor");
    QApplication::setOrganizationName("Brisel");

    bool demo = false;
    std::string file;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == "--demo") {
            demo = true;
        } else if (file.empty() && !a.startsWith("--")) {
            // Only the first file argument counts; made absolute before the folder changes.
            file = QFileInfo(a).absoluteFilePath().toStdString();
        }
    }

    std::filesystem::path workdir;
    if (demo) {
        // The demo keeps its files away from the user's.
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/demo";
        QDir().mkpath(dir);
        workdir = dir.toStdString();
    } else {
        workdir = kvo::ResolveWorkingDirectory(kvo::ReadMachinePathValue(), std::filesystem::current_path());
    }
    std::error_code ec;
    std::filesystem::current_path(workdir, ec);

    // Regional settings cannot be rewritten here: the program formats dates and numbers itself.
    const QSize screen = app.primaryScreen() ? app.primaryScreen()->size() : QSize(1024, 768);
    if (!kvo::ScreenLargeEnough(screen.width(), screen.height())) {
        QMessageBox::critical(nullptr, app.applicationDisplayName(),
                              QString::fromUtf8("Ce logiciel requiert une résolution minimum de 800x600"));
        return 1;
    }

    kvo::SteadyLinkClock clock([] { QApplication::processEvents(); });
    kvo::QtUserDialogs dialogs;
    QWidget* warnParent = nullptr;
    auto warn = [&](std::string_view text) {
        QApplication::beep();
        dialogs.Warning(warnParent, QObject::tr(std::string(text).c_str()));
    };
    std::unique_ptr<kvo::ProbeLinks> links;
    if (demo) {
        // A first demo shows radon, temperature and pressure of the three sensors, the shocks
        // and the pump; the user's own choices are kept from then on.
        const auto ini = workdir / "kvo.ini";
        if (!kvo::IniDocument::Load(ini).HasEntry("DISPLAY", "window1")) {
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
        links = kvo::ProbeLinks::Demo(clock, workdir, warn);
    } else {
        kvo::UsbDeviceFilter filter;
        try {
            filter = kvo::LoadUsbFilter(workdir / "kvo.ini");
        } catch (const std::exception& e) {
            dialogs.Error(nullptr, kvo::FromCp1252(e.what()));  // and look for any probe
        }
        links = std::make_unique<kvo::ProbeLinks>(
            std::make_unique<kvo::LibusbDevice>(filter),
            std::make_unique<kvo::QtSerialPort>(), clock, workdir, warn);
    }

    kvo::MainWindowOptions options;
    options.workingDirectory = workdir;
    options.dialogs = &dialogs;
    options.links = links.get();
    options.demo = demo;
    options.commandLineFile = file;
    kvo::TFormMain window(options);
    warnParent = &window;
    kvo::WindowPlacement p = kvo::PlaceMainWindow(window.Settings(), screen.width(), screen.height());
    // A position saved on a screen that is no longer there would put the window out of sight.
    if (p.x < 0 || p.y < 0 || p.x + 100 > screen.width() || p.y + 100 > screen.height()) {
        p.x = std::max(0, (screen.width() - p.width) / 2);
        p.y = std::max(0, (screen.height() - p.height) / 2);
    }
    window.resize(p.width, p.height);
    window.move(p.x, p.y);
    window.show();
    return app.exec();
}
