// Setting a probe up through the windows, offscreen, against the simulated probe on USB: the
// Parameters window's pages and buttons, the clock window, the Initialization road.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "common/cp1252.h"
#include "link/backends/qt_serial_port.h"
#include "shared_windows/password_dialog.h"
#include "shell/clock_window.h"
#include "shell/main_window.h"
#include "shell/parameter_page.h"
#include "shell/parameters_window.h"
#include "sim/pty_server.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;

namespace {

struct Fixture {
    test::TempDir dir;
    SteadyLinkClock clock{[] { QApplication::processEvents(); }};
    sim::Qpx204 probe{clock};
    sim::SimUsbDevice* device = nullptr;
    std::unique_ptr<ProbeLinks> links;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> window;

    Fixture() {
        auto dev = std::make_unique<sim::SimUsbDevice>(probe);
        device = dev.get();
        links = std::make_unique<ProbeLinks>(std::move(dev), std::make_unique<QtSerialPort>(),
                                             clock, dir.Path(), [](std::string_view) {});
        probe.GenerateCampaign(2, 300, 15, DateTime{2026, 1, 1, 0, 0, 0});
        probe.eraseHeaderMs = probe.eraseMemoryMs = 10;
        MainWindowOptions o;
        o.workingDirectory = dir.Path();
        o.dialogs = &dialogs;
        o.links = links.get();
        window = std::make_unique<TFormMain>(o);
        links->mode = CommMode::Usb;
        window->Block() = probe.Parameters();
    }
    TFormConfig* Config() { return window->ConfigWindow(); }
    QLineEdit* Edit(int field) {
        return qobject_cast<QLineEdit*>(Config()->ShownPage()->Control(field));
    }
};

// The user leaves an edit after typing `text` into it.
void TypeAndLeave(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setModified(true);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

}  // namespace

class SetupWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // N = 2: the items of tab "Sensor 3" show nothing, those of "Sensor 2" the pages of
    // sensor 2; a page left keeps what was typed, and Save File writes it.
    void PagesFollowTheTabAndKeepWhatWasTyped() {
        Fixture f;
        TFormConfig* w = f.Config();
        w->OpenInMode(ParametersMode::Configuration, false);
        w->Tabs()->setCurrentIndex(3);
        w->SelectPage(3, 1);
        QVERIFY(!w->ShownPage());
        w->Tabs()->setCurrentIndex(2);
        w->SelectPage(2, 1);  // Radon
        QVERIFY(w->ShownPage());
        QCOMPARE(w->ShownPage()->Unit(), 2);
        f.Edit(sensor_field::kRnC)->setText("4.25");
        w->SelectPage(2, 0);  // General: the Radon page is stored first
        QCOMPARE(f.window->Block().Field(2, sensor_field::kRnC), std::string("4.25"));
        QCOMPARE(f.window->Block().Field(1, sensor_field::kRnC),
                 f.probe.Parameters().Field(1, sensor_field::kRnC));
        w->SelectPage(2, 1);
        QCOMPARE(f.Edit(sensor_field::kRnC)->text(), QString("4.25"));

        // Save File while the page shows a value not yet stored.
        w->Tabs()->setCurrentIndex(0);
        w->SelectPage(0, 1);  // Measurement
        f.Edit(master_field::kPeriod)->setText("300");
        const auto par = f.dir / "edited.par";
        f.dialogs.files.push_back(QString::fromStdString(par.string()));
        w->SaveFileClick();
        QVERIFY(!w->ShownPage());
        ParameterBlock saved;
        saved.LoadParameterFile(par);
        QCOMPARE(saved.Field(0, master_field::kPeriod), std::string("240"));  // clamped on leaving
        QCOMPARE(saved.Field(2, sensor_field::kRnC), std::string("4.25"));

        // Load File cancelled: the block stays, the page is hidden.
        w->SelectPage(0, 0);
        const ParameterBlock before = f.window->Block();
        w->LoadFileClick();
        QVERIFY(!w->ShownPage());
        QVERIFY(f.window->Block() == before);
        w->close();
    }

    // A value that does not pass its check is marked when the edit is left and the status line
    // says why; Write Probe, Initialize and Save File refuse while it stays and send nothing.
    // The period's own rule still clamps ("300" -> "240"); "7" as the hour is stored as "07".
    void BadValuesAreRefusedBeforeTheProbe() {
        Fixture f;
        TFormConfig* w = f.Config();
        w->OpenInMode(ParametersMode::Configuration, true);
        w->SelectPage(0, 1);
        QLineEdit* period = f.Edit(master_field::kPeriod);
        TypeAndLeave(period, "1 5");
        QCOMPARE(w->StatusLabel()->text(),
                 QString("Measurement Period (mn): '1 5' is not a whole number"));
        QVERIFY(period->property("invalid").toBool());
        TypeAndLeave(period, "300");
        QCOMPARE(period->text(), QString("240"));
        QVERIFY(!period->property("invalid").toBool());
        QVERIFY(w->StatusLabel()->text().isEmpty());
        TypeAndLeave(period, "abc");

        const std::size_t requests = f.device->outRequests.size();
        const QString refusal =
            "warning: Measurement Period (mn) (PERIOD): 'abc' is not a whole number";
        f.dialogs.answer = UserDialogs::Answer::Yes;
        w->WriteProbeClick();
        QVERIFY2(f.dialogs.shown.back().startsWith(refusal), qPrintable(f.dialogs.shown.back()));
        w->InitializeClick();
        QVERIFY2(f.dialogs.shown.back().startsWith(refusal), qPrintable(f.dialogs.shown.back()));
        const auto par = f.dir / "refused.par";
        f.dialogs.files.push_back(QString::fromStdString(par.string()));
        w->SaveFileClick();
        QVERIFY2(f.dialogs.shown.back().startsWith(refusal), qPrintable(f.dialogs.shown.back()));
        QCOMPARE(f.device->outRequests.size(), requests);  // not even a connection
        QVERIFY(!std::filesystem::exists(par));
        QCOMPARE(f.probe.Count(0), 300);

        // A sensor's coefficient is checked as a decimal, named with its sensor.
        w->SelectPage(0, 1);
        TypeAndLeave(f.Edit(master_field::kPeriod), "20");
        w->Tabs()->setCurrentIndex(1);
        w->SelectPage(1, 1);
        TypeAndLeave(f.Edit(sensor_field::kRnC), "1,5");
        w->WriteProbeClick();
        QVERIFY2(f.dialogs.shown.back().startsWith(
                     "warning: Radon Coefficient (RN_C_SENSOR1): '1,5' is not a decimal number"),
                 qPrintable(f.dialogs.shown.back()));
        QCOMPARE(f.device->outRequests.size(), requests);
        w->SelectPage(1, 1);
        TypeAndLeave(f.Edit(sensor_field::kRnC), "1.5");

        w->Tabs()->setCurrentIndex(0);
        w->SelectPage(0, 3);  // Network
        QLineEdit* hour = f.Edit(20);
        TypeAndLeave(hour, "7");
        QCOMPARE(hour->text(), QString("07:00"));
        w->WriteProbeClick();
        QCOMPARE(f.probe.Parameters().Field(0, master_field::kPeriod), std::string("20"));
        QCOMPARE(f.probe.Parameters().Field(0, 20), std::string("07"));
        QCOMPARE(f.probe.Parameters().Field(1, sensor_field::kRnC), std::string("1.5"));
        w->close();
    }

    // A page merely looked at changes nothing, whatever odd values the block holds: every page
    // of every tab, opened and left, in every mode and access, leaves the block as it was.
    // A stored hour "5" shows "05:00"; a period that matches no item shows as itself.
    void PagesLookedAtChangeNothing() {
        Fixture f;
        ParameterBlock& block = f.window->Block();
        block.SetField(0, 7, "03/2024");  // LAST_MAINT: with 2 years, 03/2026 if recomputed
        block.SetField(0, 9, "2");
        block.SetField(0, 8, "05/2027");  // NEXT_MAINT as the probe has it
        block.SetField(0, 20, "5");
        block.SetField(0, 19, "0");
        block.SetField(0, master_field::kPeriod, "1 5");
        block.SetField(1, sensor_field::kRnC, "1.50000");
        block.SetField(2, 21, "abc");
        const ParameterBlock before = block;
        TFormConfig* w = f.Config();
        for (const ParametersMode mode :
             {ParametersMode::Configuration, ParametersMode::Initialization}) {
            for (const bool access : {false, true}) {
                w->OpenInMode(mode, access);
                for (int tab = 0; tab <= 2; ++tab) {
                    w->Tabs()->setCurrentIndex(tab);
                    for (int item = 0; item < (tab == 0 ? 5 : 6); ++item) {
                        w->SelectPage(tab, item);
                        if (tab == 0 && item == 3) {
                            QCOMPARE(f.Edit(20)->text(), QString("05:00"));
                            auto* periods = qobject_cast<QComboBox*>(w->ShownPage()->Control(19));
                            QCOMPARE(periods->currentText(), QString("0 (unknown)"));
                            QVERIFY(!f.Edit(20)->isEnabled());
                        }
                        // Leaving an untouched edit applies no rule.
                        for (QLineEdit* e : w->ShownPage()->findChildren<QLineEdit*>()) {
                            QFocusEvent out(QEvent::FocusOut);
                            QApplication::sendEvent(e, &out);
                        }
                    }
                }
                w->close();
                QVERIFY(block == before);
            }
        }
        // Write Probe sends the untouched odd values as they are: they are the probe's.
        w->OpenInMode(ParametersMode::Configuration, true);
        block.SetField(0, master_field::kPeriod, "15");
        w->WriteProbeClick();
        QCOMPARE(f.probe.Parameters().Field(0, 19), std::string("0"));
        QCOMPARE(f.probe.Parameters().Field(0, 8), std::string("05/2027"));
        // Said where the user looks: the window's status line and the main status bar.
        QCOMPARE(w->StatusLabel()->text(), QString("Parameters written to the probe"));
        QCOMPARE(f.window->SuccessText(), QString("Parameters written to the probe"));
        w->ReadProbeClick();
        QCOMPARE(w->StatusLabel()->text(), QString("Parameters read from the probe"));
        f.dialogs.files = {QString::fromStdString((f.dir / "site.par").string())};
        w->SaveFileClick();
        QCOMPARE(f.window->SuccessText(), QString("Saved site.par"));
        // A write that fails says so, never a success.
        f.device->faults = {sim::UsbFault::FailingRequests};
        w->WriteProbeClick();
        QVERIFY(w->StatusLabel()->text().isEmpty());
        QVERIFY(f.window->SuccessText() != "Parameters written to the probe");
        f.device->faults.clear();
        w->close();
    }

    // Load File: every value of the file is checked before it goes anywhere.
    void ALoadedFileIsCheckedWhole() {
        Fixture f;
        ParameterBlock file = f.probe.Parameters();
        file.SetField(2, 8, "1e999");  // PRESS_A0_SENSOR of sensor 2
        const auto par = f.dir / "odd.par";
        file.SaveParameterFile(par);
        TFormConfig* w = f.Config();
        w->OpenInMode(ParametersMode::Configuration, true);
        f.dialogs.files.push_back(QString::fromStdString(par.string()));
        w->LoadFileClick();
        const std::size_t requests = f.device->outRequests.size();
        w->WriteProbeClick();
        QVERIFY2(f.dialogs.shown.back().startsWith(
                     "warning: Pressure Coefficient A0 (PRESS_A0_SENSOR2): '1e999' is not a "
                     "decimal number"),
                 qPrintable(f.dialogs.shown.back()));
        QCOMPARE(f.device->outRequests.size(), requests);
        w->close();
    }

    // A probe whose clock does not read (over the serial link, on a pseudo-terminal): the clock
    // window opens with what the probe sent and a warning; Modify sets the clock and the
    // initialization goes through.
    void ALostProbeClockIsSetAgainOverTheSerialLink() {
        sim::PtyServer server;
        server.Probe().GenerateCampaign(1, 40, 15, DateTime{2026, 1, 1, 0, 0, 0});
        server.Probe().eraseHeaderMs = server.Probe().eraseMemoryMs = 10;
        server.FrontEnd().faults = {sim::SerialFault::GarbledClock};
        server.Start();
        Fixture f;
        f.links->mode = CommMode::Serial;
        f.links->Serial().SetPortName(server.SlavePath());
        // The computer's clock of the test, before the window shows it.
        TFormClock* clock = f.window->ClockWindow();
        clock->now = [] { return DateTime{2026, 12, 14, 10, 30, 0}; };
        f.window->MenuInitializationClick();
        QVERIFY2(clock->isVisible(), qPrintable(f.dialogs.shown.join("; ")));
        QVERIFY(clock->ClockWarning()->isVisibleTo(clock));
        QCOMPARE(clock->ProbeHour()->text(), QString("99:7?"));
        clock->ModifyClick();
        QVERIFY2(f.Config()->isVisible(), qPrintable(f.dialogs.shown.join("; ")));
        f.dialogs.answer = UserDialogs::Answer::Yes;
        f.Config()->InitializeClick();
        server.Stop();
        QCOMPARE(f.dialogs.shown.back(),
                 QString("information: Initialization successful.\n\rPlease disconnect the "
                         "probe."));
        QCOMPARE(server.Probe().Count(0), 0);
        QCOMPARE(FormatDateTime(server.Probe().Clock(), DateTimeFormat::ShortDate),
                 std::string("14/12/26"));
    }

    // Without maintenance access an initialization may change the period, the comments and
    // the network settings, nothing else; with it, everything but the fixed fields.
    void RestrictedControlsInTheInitializationMode() {
        Fixture f;
        TFormConfig* w = f.Config();
        for (const bool access : {false, true}) {
            w->OpenInMode(ParametersMode::Initialization, access);
            QVERIFY(!w->Button("ButtonReadProbe")->isVisibleTo(w));
            QVERIFY(w->Button("ButtonInitialize")->isVisibleTo(w));
            QCOMPARE(w->windowTitle(), QString("Probe Initialization"));
            w->SelectPage(0, 1);
            QCOMPARE(f.Edit(master_field::kPeriod)->isReadOnly(), false);
            QCOMPARE(f.Edit(master_field::kCoefBatt)->isReadOnly(), !access);
            w->SelectPage(0, 0);
            QCOMPARE(f.Edit(master_field::kProbeNumber)->isReadOnly(), !access);
            QVERIFY(f.Edit(8)->isReadOnly());  // NEXT_MAINT is fixed
            w->SelectPage(0, 3);
            QCOMPARE(f.Edit(34)->isReadOnly(), false);  // FTP_IP
            auto* periods = qobject_cast<QComboBox*>(w->ShownPage()->Control(19));
            QCOMPARE(periods->count(), access ? 8 : 5);
            w->SelectPage(0, 4);
            auto* comments =
                qobject_cast<QPlainTextEdit*>(w->ShownPage()->Control(master_field::kComments));
            QCOMPARE(comments->isReadOnly(), false);
            w->Tabs()->setCurrentIndex(1);
            w->SelectPage(1, 2);
            QCOMPARE(f.Edit(21)->isReadOnly(), !access);
            w->SelectPage(1, 5);
            QCOMPARE(w->ShownPage()->WordBox(true, 0)->isEnabled(), access);
            w->close();
        }
        w->OpenInMode(ParametersMode::View, true);
        QVERIFY(!w->Button("ButtonInitialize")->isVisibleTo(w));
        QVERIFY(!w->Button("ButtonSaveFile")->isVisibleTo(w));
        QVERIFY(!w->findChild<QWidget*>("PageArea")->isEnabled());
        w->close();
    }

    // The configuration word: "24" checks RS232 and USB; checking b15 makes it 32792.
    void ConfigurationWord() {
        Fixture f;
        f.window->Block().SetField(0, master_field::kConfigProbe, "24");
        TFormConfig* w = f.Config();
        w->OpenInMode(ParametersMode::Configuration, false);
        w->SelectPage(0, 2);
        ParameterPage* page = w->ShownPage();
        QVERIFY(page->WordBox(false, 3)->isChecked());  // b4 RS232 Port
        QVERIFY(page->WordBox(false, 4)->isChecked());  // b3 USB Port
        for (int b = 0; b < 8; ++b) QVERIFY(!page->WordBox(true, b)->isChecked());
        page->WordBox(false, 7)->click();  // b0 LCD Screen
        QCOMPARE(f.Edit(master_field::kConfigProbe)->text(), QString("25"));
        page->WordBox(true, 0)->click();  // b15
        QCOMPARE(f.Edit(master_field::kConfigProbe)->text(), QString("32792"));
        QVERIFY(!page->WordBox(false, 7)->isChecked());
        w->close();
        QCOMPARE(f.window->Block().Field(0, master_field::kConfigProbe), std::string("32792"));
    }

    // Initialization from the menu: the clock window, Keep, the confirmation; No sends
    // nothing, Yes initializes, a field read back changed stops before the erase.
    void InitializationRoad() {
        Fixture f;
        f.window->MenuInitializationClick();
        TFormClock* clock = f.window->ClockWindow();
        QVERIFY(clock->isVisible());
        clock->now = [] { return DateTime{2026, 12, 14, 10, 30, 0}; };
        clock->KeepClick();
        QVERIFY(!clock->isVisible());
        TFormConfig* w = f.Config();
        QVERIFY(w->isVisible());
        QCOMPARE(w->Mode(), ParametersMode::Initialization);
        QCOMPARE(f.window->Block().Field(0, master_field::kLaunchDate), std::string("14/12/26"));
        QCOMPARE(f.window->Block().Field(0, master_field::kLaunchTime), std::string("10:30"));

        f.dialogs.answer = UserDialogs::Answer::No;
        const std::size_t requests = f.device->outRequests.size();
        w->InitializeClick();
        QCOMPARE(f.dialogs.shown.back(),
                 QString("question: The selected period is : 15 mn\n\rAll data will be erased "
                         "from the probe. Continue ?"));
        QCOMPARE(f.device->outRequests.size(), requests);

        f.dialogs.answer = UserDialogs::Answer::Yes;
        f.probe.alterOnRead = std::pair{0, master_field::kPeriod};
        w->InitializeClick();
        QVERIFY(f.dialogs.shown.back().startsWith(
            "information: Initialization failed.\n\rPlease try again.\n\nPERIOD: sent \"15\""));
        QCOMPARE(f.probe.Count(0), 300);
        QVERIFY(w->isVisible());

        f.probe.alterOnRead.reset();
        f.window->Block().SetField(0, master_field::kPeriod, "15");
        w->InitializeClick();
        QCOMPARE(f.dialogs.shown.back(),
                 QString("information: Initialization successful.\n\rPlease disconnect the "
                         "probe."));
        QCOMPARE(f.probe.Count(0), 0);
        QVERIFY(f.probe.Acquiring());
        QVERIFY(!w->isVisible());
    }

    // "Use System Clock" overwrites what was typed; without it a bad date stops Modify before
    // the probe's clock is touched. The modem link refuses Write Probe and Initialize.
    void ClockFieldsAndTheModemLink() {
        Fixture f;
        TFormClock* clock = f.window->ClockWindow();
        clock->now = [] { return DateTime{2026, 12, 14, 10, 30, 0}; };
        clock->ShowClocks(DateTime{2026, 1, 2, 3, 4, 0});
        clock->ProbeDate()->setText("01/01/30");
        clock->ModifyClick();
        QCOMPARE(FormatDateTime(f.probe.Clock(), DateTimeFormat::DateTimeMinutes),
                 std::string("14/12/2026 10:30"));
        f.Config()->close();

        clock->ShowClocks(DateTime{2026, 1, 2, 3, 4, 0});
        clock->UseSystemClock()->setChecked(false);
        clock->ProbeDate()->setText("31/02/27");
        clock->ModifyClick();
        QVERIFY(f.dialogs.shown.back().startsWith("error: '31/02/27 03:04' is not a valid date"));
        QVERIFY(clock->isVisible());
        QVERIFY(!f.Config()->isVisible());
        clock->close();

        f.links->mode = CommMode::Modem;
        const std::size_t requests = f.device->outRequests.size();
        f.Config()->OpenInMode(ParametersMode::Configuration, true);
        f.Config()->WriteProbeClick();
        QVERIFY(f.dialogs.shown.back().startsWith("warning: The modem link cannot transfer"));
        QCOMPARE(f.device->outRequests.size(), requests);
        f.Config()->close();
    }

    // "Parameters" shows the open file's parameters, only with a file; Configuration and Test
    // follow the maintenance access: a password, or the user's "Access" set to "Auto".
    void MenusFollowTheSessionAndTheAccess() {
        {
            WriteAutoAccess("KVO", true);
            Fixture f;
            QVERIFY(f.window->MaintenanceAccess());
            QVERIFY(f.window->Action("MenuConfiguration")->isEnabled());
            QVERIFY(f.window->Action("MenuTest")->isEnabled());
            WriteAutoAccess("KVO", false);
        }
        Fixture f;
        QVERIFY(!f.window->Action("MenuParameters")->isEnabled());
        QVERIFY(!f.window->Action("MenuConfiguration")->isEnabled());
        QVERIFY(!f.window->Action("MenuTest")->isEnabled());
        QVERIFY(f.window->Action("MenuInitialization")->isEnabled());
        QVERIFY(f.window->Action("MenuMaintenance")->isEnabled());
        f.window->MenuMaintenanceClick();
        TFormPassword* password = f.window->PasswordWindow();
        QVERIFY(password->isVisible());
        password->PasswordEdit()->setText("pivoxu63");
        password->OkButton()->click();
        QVERIFY(!password->isVisible());
        QVERIFY(f.window->MaintenanceAccess());
        QVERIFY(f.window->Action("MenuConfiguration")->isEnabled());
        QVERIFY(f.window->Action("MenuTest")->isEnabled());
    }
};

int main(int argc, char** argv) {
    // The user settings of the test only (maintenance access, passwords).
    test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
    QApplication app(argc, argv);
    SetupWindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "setup_windows_test.moc"
