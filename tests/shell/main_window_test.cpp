// The main window, driven offscreen against the simulated probes with scripted dialogs.

#include "shell/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <fstream>

#include "common/cp1252.h"
#include "data/data_file.h"
#include "display/chart_area.h"
#include "display/display_window.h"
#include "link/backends/qt_serial_port.h"
#include "link/qpx204/usb_probe_link.h"
#include "shell/communication_window.h"
#include "shell/read_window.h"
#include "shell/startup.h"
#include "sim/pty_server.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/data_files.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;

namespace {

using test::ScriptedDialogs;

// Binary mode keeps the \r\n line ends, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, not an error; two missing files would therefore compare equal.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// One window with all it depends on. The member order matters: members are destroyed in reverse,
// so the window goes first, then the dialogs and links it holds as raw pointers, then the probe
// and the clock below them. The link callback captures this, so a Fixture must stay where it was
// built.
struct Fixture {
    test::TempDir dir;
    // MenuReadClick returns only when the read is over, so a QTimer or a click can act during a
    // read only if something runs the event loop meanwhile. This callback gives the clock the
    // means to do so.
    SteadyLinkClock clock{[] { QApplication::processEvents(); }};
    sim::Qpx204 probe{clock};
    // Not owned: the device belongs to links once the constructor has moved it there. Tests use
    // the pointer to set faults and pacing while the window is in use.
    sim::SimUsbDevice* device = nullptr;
    std::unique_ptr<ProbeLinks> links;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFormMain> window;

    explicit Fixture(std::string commandLine = {}, std::unique_ptr<SerialPort> port = nullptr) {
        auto dev = std::make_unique<sim::SimUsbDevice>(probe);
        // Taken before the move below, which leaves dev empty.
        device = dev.get();
        // Without a port argument the links get a real QtSerialPort, which the serial tests point
        // at a pseudo-terminal. Warnings raised by the links go to the same scripted dialogs as
        // the window's own, so dialogs.shown holds both in the order they came.
        links = std::make_unique<ProbeLinks>(
            std::move(dev), port ? std::move(port) : std::make_unique<QtSerialPort>(), clock,
            dir.Path(), [this](std::string_view w) {
                dialogs.Warning(nullptr, QString::fromStdString(std::string(w)));
            });
        // The second argument is the number of measurements: a full read of this campaign leaves
        // 300 in the store.
        probe.GenerateCampaign(2, 300, 15, DateTime{2026, 1, 1, 0, 0, 0});
        MainWindowOptions o;
        o.workingDirectory = dir.Path();
        o.dialogs = &dialogs;
        o.links = links.get();
        o.commandLineFile = std::move(commandLine);
        window = std::make_unique<TFormMain>(o);
        // Set after the window is built, so reads go to the simulated USB device although the
        // window itself started in serial mode and still says RS232 in its status text.
        links->mode = CommMode::Usb;
    }
    // Writes two measurements, each a master line followed by one sensor line. With withEnd false
    // the END line is left out, which Open refuses and Import accepts.
    void WriteDataFile(const std::filesystem::path& p, bool withEnd = true) {
        ParameterBlock b = test::SampleBlock(1);
        test::WriteFile(
            p, test::DataFileText(b,
                                  {{test::MasterLine(1, 2, 26, 8, 0, 0), test::SensorLine(1, 60)},
                                   {test::MasterLine(1, 2, 26, 9, 0, 0), test::SensorLine(1, 70)}},
                                  withEnd));
    }
};

}  // namespace

// QtTest runs the private slots in the order they are declared. Each test builds its own Fixture
// and so has its own folder, probe and window. QVERIFY and QCOMPARE return from the enclosing
// function at the first failure, so the checks after them are skipped.
class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // The folder is new and has no kvo.ini, so this fixes the defaults: English, serial mode, the
    // file actions that need data disabled, and of the two interval items only the external one on
    // offer.
    void startsWithoutIniInSerialModeWithNoData() {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QString("KVO Supervisor Version 1.2.6"));
        QCOMPARE(f.window->StatusText(), QString(" *** Communication : RS232 *** "));
        QVERIFY(!f.window->Action("MenuSaveAs")->isEnabled());
        QVERIFY(!f.window->Action("MenuClose")->isEnabled());
        QVERIFY(f.window->Action("MenuIntervalExt")->isEnabled());
        QVERIFY(!f.window->Action("MenuInterval")->isVisible());
        QVERIFY(f.window->Settings().English());
    }

    // Follows one file without an END line through three commands: Open refuses it and loads
    // nothing, Import takes it as unsaved data, and Save As writes it out with END added.
    void openImportSaveAsAndTheEndRule() {
        Fixture f;
        f.WriteDataFile(f.dir / "a.kvo", /*withEnd=*/false);
        f.dialogs.files = {Q(f.dir / "a.kvo")};
        f.window->MenuOpenClick();
        QCOMPARE(f.dialogs.shown.size(), 1);
        QVERIFY(f.dialogs.shown[0].startsWith("warning: Invalid file\n"));
        QVERIFY(f.dialogs.shown[0].contains("a.kvo: no END line"));
        QCOMPARE(f.window->CurrentSession().State(), SessionState::NoData);

        f.dialogs.files = {Q(f.dir / "a.kvo")};
        f.window->MenuImportClick();
        QCOMPARE(f.window->CurrentSession().State(), SessionState::Unsaved);
        // The title names the file the user picked, not the working copy meas.kvo.
        QCOMPARE(f.window->windowTitle(), "KVO Supervisor Version 1.2.6 - " + Q(f.dir / "a.kvo"));
        QVERIFY(f.window->Action("MenuSaveAs")->isEnabled());

        std::filesystem::create_directory(f.dir / "D");
        f.dialogs.files = {Q(f.dir / "D" / "results_207.kvo")};
        f.window->MenuSaveAsClick();
        // Before the first save the dialog is offered a bare file name; once saved, the next Save
        // As is offered the full path of the saved file, folder D included.
        QCOMPARE(f.dialogs.proposed.front(), QString("results_207.kvo"));
        QCOMPARE(f.window->CurrentSession().State(), SessionState::Saved);
        const std::string saved = Slurp(f.dir / "D" / "results_207.kvo");
        // "END\r\n" is 5 bytes. The size test comes first because size() - 5 would wrap round on a
        // shorter string and substr would then throw.
        QVERIFY(saved.size() > 5 && saved.substr(saved.size() - 5) == "END\r\n");
        f.dialogs.files = {""};
        f.window->MenuSaveAsClick();
        QCOMPARE(f.dialogs.proposed.back(), Q(f.dir / "D" / "results_207.kvo"));
    }

    // Saving from the exit question differs from Save As: the bytes go out as they were imported,
    // so a file that had no END line still has none.
    void exitPromptSavesUnchangedAndClosesEvenWhenTheDialogIsCancelled() {
        Fixture f;
        f.WriteDataFile(f.dir / "a.kvo", false);
        f.dialogs.files = {Q(f.dir / "a.kvo")};
        f.window->MenuImportClick();
        f.dialogs.answer = UserDialogs::Answer::Yes;
        f.dialogs.files = {Q(f.dir / "out.kvo")};
        f.window->show();
        QVERIFY(f.window->close());
        QVERIFY(f.dialogs.shown.contains(
            "question: Current data have not been saved ! Save before exit ?"));
        QCOMPARE(Slurp(f.dir / "out.kvo"), Slurp(f.dir / "a.kvo"));  // no END added

        Fixture g;
        g.WriteDataFile(g.dir / "a.kvo");
        g.dialogs.files = {Q(g.dir / "a.kvo")};
        g.window->MenuOpenClick();
        g.dialogs.answer = UserDialogs::Answer::Yes;
        g.dialogs.files = {""};
        g.window->show();
        QVERIFY(g.window->close());
        // The same window is brought back with its data still unsaved, so closing it asks again.
        // This time the answer is Cancel, which makes close() return false and keeps the window.
        g.window->show();
        g.dialogs.answer = UserDialogs::Answer::Cancel;
        QVERIFY(!g.window->close());
    }

    // Two special sources for Open: meas.kvo, which is also the file the window works on, and a
    // file the user may only read.
    void openingTheWorkingCopyItselfAndReadOnlySources() {
        Fixture f;
        f.WriteDataFile(f.dir / "meas.kvo");
        const std::string before = Slurp(f.dir / "meas.kvo");
        f.dialogs.files = {Q(f.dir / "meas.kvo")};
        f.window->MenuOpenClick();
        QCOMPARE(f.window->CurrentSession().State(), SessionState::Unsaved);
        // Source and working copy are the same file here, so a careless copy could empty it. The
        // contents must survive, and meas.bak must hold the same bytes.
        QCOMPARE(Slurp(f.dir / "meas.kvo"), before);
        QCOMPARE(Slurp(f.dir / "meas.bak"), before);

        f.WriteDataFile(f.dir / "ro.kvo");
        // Replaces all permissions with owner read. If the working copy took these over from its
        // source, meas.kvo would be read-only and the next load or read could not replace it.
        std::filesystem::permissions(f.dir / "ro.kvo", std::filesystem::perms::owner_read);
        f.dialogs.files = {Q(f.dir / "ro.kvo")};
        f.window->MenuOpenClick();
        const auto perms = std::filesystem::status(f.dir / "meas.kvo").permissions();
        QVERIFY((perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none);
    }

    // Only the first path dropped counts, and its extension must be in lower case. With B.KVO in
    // front nothing opens, even though a.kvo follows; with a.kvo in front that one opens and B.KVO
    // is ignored.
    void dropOpensTheFirstKvoOnly() {
        Fixture f;
        f.WriteDataFile(f.dir / "a.kvo");
        f.WriteDataFile(f.dir / "B.KVO");
        f.window->DropFiles({Q(f.dir / "B.KVO"), Q(f.dir / "a.kvo")});
        QCOMPARE(f.window->CurrentSession().State(), SessionState::NoData);
        f.window->DropFiles({Q(f.dir / "a.kvo"), Q(f.dir / "B.KVO")});
        QCOMPARE(f.window->CurrentSession().CurrentFile(), f.dir / "a.kvo");
    }

    // The file lies outside the working folder and is written before the Fixture, because its path
    // is passed to the window's constructor. Loading waits for the first activation.
    void commandLineFileOpensOnceAtFirstActivation() {
        test::TempDir other;
        const auto file = other / "cmd.kvo";
        {
            ParameterBlock b = test::SampleBlock(1);
            test::WriteFile(file, test::DataFileText(b, {{test::MasterLine(1, 2, 26, 8, 0, 0),
                                                          test::SensorLine(1, 60)}}));
        }
        Fixture f(file.string());
        f.window->show();
        f.window->activateWindow();
        // Activation is forced, as an offscreen run cannot count on a window manager to give it.
        QApplication::setActiveWindow(f.window.get());
        // Polls while running the event loop, so the file may be opened some time after the
        // activation itself.
        QTRY_COMPARE(f.window->CurrentSession().State(), SessionState::Unsaved);
        f.window->MenuCloseClick();
        // Dropping the active window and setting it again produces a second activation. The
        // command-line file must not come back after the user has closed it.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(f.window.get());
        // Nothing is expected to happen, so there is no condition to poll for; the wait gives a
        // wrongly repeated load time to show up before the state is checked.
        QTest::qWait(50);
        QCOMPARE(f.window->CurrentSession().State(), SessionState::NoData);
    }

    // The whole path over USB: the read fills the store and meas.kvo, the reading window hides
    // itself, and the Display window opens to choose the charts.
    void readAllDataOfTheSimulatedProbe() {
        Fixture f;
        f.window->MenuReadClick();
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join("; ")));
        QCOMPARE(f.window->CurrentSession().State(), SessionState::Unsaved);
        QCOMPARE(f.window->Store().Count(), std::size_t{300});
        // The Display window opens after the load; its OK draws the charts.
        QVERIFY(f.window->DisplayWindow()->isVisible());
        f.window->DisplayWindow()->WindowBox(0)->setChecked(true);
        // click() acts as the user would and emits clicked, whereas setChecked above only changes
        // the state of the box.
        f.window->DisplayWindow()->UnitBox(0, 0)->click();
        f.window->DisplayWindow()->OkButton()->click();
        QVERIFY(f.window->Charts()->Shown(0));
        QVERIFY(std::filesystem::exists(f.dir / "meas.kvo"));
        // The reading window is only hidden, not destroyed, so its labels can still be checked
        // after the read.
        QCOMPARE(f.window->ReadWindow()->TotalLabel()->text(), QString("300"));
        QVERIFY(!f.window->ReadWindow()->isVisible());
    }

    // A read exists only in meas.kvo until it is saved, and opening another file needs that name
    // for its own working copy. The read is therefore moved on to meas1.kvo first.
    void openingAFileAfterAnUnsavedReadKeepsTheRead() {
        Fixture f;
        f.window->MenuReadClick();
        const std::string read = Slurp(f.dir / "meas.kvo");
        // Guards the comparison below, which would also hold if both files were missing and both
        // strings empty.
        QVERIFY(!read.empty());
        f.WriteDataFile(f.dir / "other.kvo");
        f.dialogs.files = {Q(f.dir / "other.kvo")};
        f.window->MenuOpenClick();
        QCOMPARE(Slurp(f.dir / "meas1.kvo"), read);  // the read's only copy, kept
        QCOMPARE(f.window->CurrentSession().CurrentFile(), f.dir / "other.kvo");
    }

    // Follows the numbered copies. After the first read meas holds first. After the second, meas
    // holds second and meas1 holds first. Opening meas.kvo itself leaves meas as it is, puts a
    // copy of second in meas1 and pushes first on to meas2.
    void unsavedReadsAreKeptOnceAndTheWorkingCopyOpens() {
        Fixture f;
        f.window->MenuReadClick();
        const std::string first = Slurp(f.dir / "meas.kvo");
        // Another count and start date, so the two reads differ in their bytes and each copy can
        // be told apart.
        f.probe.GenerateCampaign(1, 120, 15, DateTime{2026, 2, 1, 0, 0, 0});
        f.window->MenuReadClick();
        const std::string second = Slurp(f.dir / "meas.kvo");
        QCOMPARE(f.window->Store().Count(), std::size_t{120});
        QCOMPARE(Slurp(f.dir / "meas1.kvo"), first);
        QVERIFY(!std::filesystem::exists(f.dir / "meas2.kvo"));
        // The working copy itself opens, and the read it holds is kept.
        f.dialogs.files = {Q(f.dir / "meas.kvo")};
        f.window->MenuOpenClick();
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join("; ")));
        QCOMPARE(f.window->CurrentSession().State(), SessionState::Unsaved);
        QCOMPARE(f.window->Store().Count(), std::size_t{120});
        QCOMPARE(Slurp(f.dir / "meas.kvo"), second);
        QCOMPARE(Slurp(f.dir / "meas1.kvo"), second);
        QCOMPARE(Slurp(f.dir / "meas2.kvo"), first);
    }

    // Older copies are moved only when a read succeeds. Had this read run to its end, first would
    // now be in meas1.kvo, so the last two checks also prove that the click on Cancel took effect.
    void cancellingASecondReadLeavesTheUnsavedReadInPlace() {
        Fixture f;
        f.window->MenuReadClick();
        const std::string first = Slurp(f.dir / "meas.kvo");
        f.probe.GenerateCampaign(2, 3000, 15, DateTime{2026, 1, 1, 0, 0, 0});
        // Few buffers per poll and a pause between them stretch the 3000 measurements, so that the
        // 50 ms timer fires while the transfer is under way.
        f.device->buffersPerPoll = 4;
        f.device->pacingMs = 2;
        TFormRead* read = f.window->ReadWindow();
        QTimer timer;
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // Clicks only once the window is up, Cancel is offered and the count has left 0, which
            // means the transfer has really begun. An earlier click would test a different case.
            if (read->isVisible() && read->CancelButton()->isEnabled() &&
                read->ReadLabel()->text() != "0") {
                QTest::mouseClick(read->CancelButton(), Qt::LeftButton);
            }
        });
        timer.start();
        f.window->MenuReadClick();
        timer.stop();
        QCOMPARE(Slurp(f.dir / "meas.kvo"), first);
        QVERIFY(!std::filesystem::exists(f.dir / "meas1.kvo"));
    }

    // Esc must not hide the window while a read may be running behind it. Before Cancel is offered
    // the key does nothing; afterwards it only requests the abort, and the window stays up until
    // the read itself ends.
    void theReadingWindowStaysUpOnEscape() {
        Fixture f;
        TFormRead* read = f.window->ReadWindow();
        read->FormShow();
        read->show();
        QTest::keyClick(read, Qt::Key_Escape);
        QVERIFY(read->isVisible());
        QVERIFY(!read->AbortRequested());
        read->EnableCancel(true);
        QTest::keyClick(read, Qt::Key_Escape);  // with Cancel offered, Esc cancels
        QVERIFY(read->AbortRequested());
        QVERIFY(read->isVisible());
        read->hide();
    }

    // A single measurement is too few: the user is told, no meas.kvo is written and the session
    // stays empty. The maintenance month is shown all the same, so the probe's parameters reach
    // the window even when its data are turned down.
    void oneMeasurementAndTheMaintenanceMonth() {
        Fixture f;
        f.probe.GenerateCampaign(1, 1, 15, DateTime{2026, 1, 1, 0, 0, 0});
        // Month and year as the probe stores them; the label turns 04/2015 into "April 2015".
        f.probe.Parameters().SetField(0, 8, "04/2015");
        f.window->MenuReadClick();
        QCOMPARE(f.dialogs.shown, QStringList{"information: Not enough measurements !"});
        QVERIFY(!std::filesystem::exists(f.dir / "meas.kvo"));
        QCOMPARE(f.window->CurrentSession().State(), SessionState::NoData);
        QCOMPARE(f.window->ReadWindow()->MaintenanceLabel()->text(), QString("April 2015"));
    }

    // A cancelled read must leave no trace: the file on disk and the session are untouched, and
    // neither the abort request nor the partial data carry over into the next read.
    void cancelFromTheReadingWindowKeepsTheDataAndTheNextReadStartsClear() {
        Fixture f;
        f.probe.GenerateCampaign(2, 3000, 15, DateTime{2026, 1, 1, 0, 0, 0});
        f.device->buffersPerPoll = 4;
        f.device->pacingMs = 2;
        // The content need not be a valid data file, as it is only moved or left alone. A short
        // marker shows which of the two happened.
        test::WriteFile(f.dir / "meas.kvo", "previous");
        TFormRead* read = f.window->ReadWindow();
        int clicks = 0;
        QTimer timer;
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (read->isVisible() && read->CancelButton()->isEnabled() &&
                read->ReadLabel()->text() != "0") {
                // The window repaints during the read and its Cancel answers; a second press
                // does nothing.
                QTest::mouseClick(read->CancelButton(), Qt::LeftButton);
                QTest::mouseClick(read->CancelButton(), Qt::LeftButton);
                ++clicks;
            }
        });
        timer.start();
        f.window->MenuReadClick();
        timer.stop();
        // The timer goes on firing after the first click. A count of 1 shows that Cancel was no
        // longer on offer at any later tick.
        QCOMPARE(clicks, 1);
        QCOMPARE(read->OperationLabel()->text(), QString("Aborting Operation... Please Wait !"));
        QCOMPARE(Slurp(f.dir / "meas.kvo"), std::string("previous"));
        QCOMPARE(f.window->CurrentSession().State(), SessionState::NoData);
        // The next read starts clear and completes.
        f.device->pacingMs = 0;
        f.device->buffersPerPoll = 256;
        f.window->MenuReadClick();
        QCOMPARE(f.window->Store().Count(), std::size_t{3000});
        QCOMPARE(Slurp(f.dir / "meas1.kvo"), std::string("previous"));
    }

    // Two files are prepared because a successful read would have shifted both, "previous" to
    // meas1 and "backup" to meas2. After the failure each must still be in its place, with a
    // single message giving the cause.
    void aReadFailingMidTransferKeepsTheFilesAndSaysWhy() {
        Fixture f;
        test::WriteFile(f.dir / "meas.kvo", "previous");
        test::WriteFile(f.dir / "meas1.kvo", "backup");
        f.device->faults = {sim::UsbFault::DisconnectMidStream};
        f.window->MenuReadClick();
        QCOMPARE(f.dialogs.shown.size(), 1);
        QVERIFY2(f.dialogs.shown.front().startsWith("error: The probe sent"),
                 qPrintable(f.dialogs.shown.front()));
        QCOMPARE(Slurp(f.dir / "meas.kvo"), std::string("previous"));
        QCOMPARE(Slurp(f.dir / "meas1.kvo"), std::string("backup"));
        QVERIFY(!f.window->ReadWindow()->isVisible());
    }

    void readAllDataOverSerialThroughAPty() {
        sim::PtyServer server;
        // This probe belongs to the server and is separate from the fixture's USB probe. It holds
        // 200 measurements against the other's 300, so the final count shows which of them was
        // read.
        server.Probe().GenerateCampaign(1, 200, 15, DateTime{2026, 1, 1, 0, 0, 0});
        server.Start();
        Fixture f;
        test::WriteFile(f.dir / "kvo.ini", "[Communications]\r\nMode=0\r\nComNumberSerial=" +
                                               server.SlavePath() + "\r\n");
        Fixture g;  // a window that reads the settings written above
        (void)g;
        // The window of f was built before kvo.ini was written, so mode and port are set directly
        // on the links.
        f.links->mode = CommMode::Serial;
        f.links->Serial().SetPortName(server.SlavePath());
        f.window->MenuReadClick();
        // Stopped before the checks, since a failing check returns at once and would skip it.
        server.Stop();
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join("; ")));
        QCOMPARE(f.window->Store().Count(), std::size_t{200});
    }

    // A serial read cut half-way is offered for a resume at the next serial Read All Data:
    // Cancel does nothing, Yes reads the rest; a full read that succeeds (here over USB) ends it.
    void aCutSerialReadIsResumedOnRequest() {
        sim::PtyServer server;
        server.Probe().GenerateCampaign(1, 300, 15, DateTime{2026, 1, 1, 0, 0, 0});
        // Set once, before the server starts, and in force for both calls of cut() below: each
        // serial read of the 300 measurements stops after 150.
        server.FrontEnd().faults = {sim::SerialFault::StopMidMemory};
        server.Start();
        Fixture f;
        // Starts a serial read that breaks off and checks its one message. A failing check in here
        // returns only from the lambda, so the test is marked as failed but goes on with the next
        // step.
        const auto cut = [&] {
            f.links->mode = CommMode::Serial;
            f.links->Serial().SetPortName(server.SlavePath());
            f.dialogs.shown.clear();
            f.window->MenuReadClick();
            QCOMPARE(f.dialogs.shown.size(), 1);
            QVERIFY2(f.dialogs.shown.front().startsWith(
                         "error: The probe stopped sending after 150 of 300 measurements. The 150 "
                         "measurements are kept in meas.part"),
                     qPrintable(f.dialogs.shown.front()));
            f.dialogs.shown.clear();
        };
        cut();
        f.links->mode = CommMode::Usb;
        f.window->MenuReadClick();  // the fixture's USB probe
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.join("; ")));
        // The completed USB read makes the half-read data pointless, so meas.part goes, and with
        // it the offer to resume.
        QVERIFY(!std::filesystem::exists(f.dir / "meas.part"));
        const std::string usbRead = Slurp(f.dir / "meas.kvo");

        // Again exactly one message, the error. Had meas.part outlived the USB read, the resume
        // question would have come first and the count in cut() would be 2.
        cut();
        const QString question =
            "question: The last read stopped after 150 of 300 measurements. Resume it?";
        // Cancel starts no read at all: meas.kvo keeps the USB data, and meas.part stays so that
        // the question can be asked again.
        f.dialogs.answer = UserDialogs::Answer::Cancel;
        f.window->MenuReadClick();
        QCOMPARE(f.dialogs.shown, QStringList{question});
        QCOMPARE(Slurp(f.dir / "meas.kvo"), usbRead);
        QVERIFY(std::filesystem::exists(f.dir / "meas.part"));

        f.dialogs.shown.clear();
        f.dialogs.answer = UserDialogs::Answer::Yes;
        f.window->MenuReadClick();
        QCOMPARE(f.dialogs.shown, QStringList{question});
        // The 150 measurements kept in meas.part and the 150 read now make up the full 300.
        QCOMPARE(f.window->Store().Count(), std::size_t{300});
        // Both probes hold 300 measurements, so the count cannot tell them apart; only the bytes
        // show that the serial data replaced the USB data, which moved to meas1.kvo.
        QVERIFY(Slurp(f.dir / "meas.kvo") != usbRead);
        QCOMPARE(Slurp(f.dir / "meas1.kvo"), usbRead);
        QVERIFY(!std::filesystem::exists(f.dir / "meas.part"));
        server.Stop();
    }

    // Comparing whole lists fixes the order of the two warnings as well as their wording. The
    // fault stays until it is cleared, after which the same window reaches the probe again.
    void connectionFailureAndStop() {
        Fixture f;
        f.device->faults = {sim::UsbFault::NoDevice};
        f.window->MenuReadClick();
        QCOMPARE(f.dialogs.shown, (QStringList{"warning: USB Peripheral Not Found.",
                                               "warning: Connexion Failed !"}));
        f.dialogs.shown.clear();
        f.device->faults.clear();
        f.window->MenuStopClick();
        QCOMPARE(f.dialogs.shown, QStringList{"information: The probe has been stopped."});
        QVERIFY(!f.probe.Acquiring());
    }

    // OK closes the window and writes kvo.ini only if the chosen connection can be used. It opens
    // on serial although the fixture put the links in USB mode, because it shows the window's
    // settings.
    void communicationWindowStoresAndKeepsTheWindowOpenWithoutAProbe() {
        Fixture f;
        f.device->faults = {sim::UsbFault::NoDevice};
        TFormCommunication* w = f.window->CommunicationWindow();
        f.window->MenuCommunicationsClick();
        QVERIFY(w->isVisible());
        QVERIFY(w->Item(CommMode::Serial)->isChecked());
        QVERIFY(w->SerialGroup()->isEnabled());
        QVERIFY(!w->ModemGroup()->isEnabled());
        w->Item(CommMode::Usb)->click();
        QVERIFY(!w->SerialGroup()->isEnabled());
        w->OkButton()->click();
        QVERIFY(w->isVisible());  // no probe: nothing stored
        QVERIFY(!std::filesystem::exists(f.dir / "kvo.ini"));
        // Leaving without OK does not take back the mode already tried, as the disabled interval
        // item shows next.
        w->reject();
        QVERIFY(
            !f.window->Action("MenuIntervalExt")->isEnabled());  // CommMode stays USB for the run

        f.device->faults.clear();
        f.window->MenuCommunicationsClick();
        w->Item(CommMode::Serial)->click();
        w->SerialBaudBox()->setCurrentText("9600");
        w->OkButton()->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(f.window->StatusText(), QString(" *** Communication : RS232 *** "));
        // Loaded from the file, not asked of the window, so this proves that OK wrote the settings
        // to disk.
        const CommSettings stored = CommSettings::Load(f.dir / "kvo.ini");
        QCOMPARE(stored.mode, CommMode::Serial);
        QCOMPARE(stored.serialBaud, std::string("9600"));
        f.window->MenuCommunicationsClick();
        QCOMPARE(w->SerialBaudBox()->currentText(), QString("9600"));
        // Enter confirms, as OK does.
        QVERIFY(w->OkButton()->isDefault());
        // The file still says serial from the step before; finding USB in it afterwards shows that
        // Enter stored the choice and did not merely close the window.
        w->Item(CommMode::Usb)->click();
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(CommSettings::Load(f.dir / "kvo.ini").mode, CommMode::Usb);
    }

    // The last five data files opened or saved, in kvo.ini: listed after Open and Save As, kept
    // across a restart, opened from the menu; one that is gone leaves the list with a word.
    void recentFilesAndTheWordsOfSuccess() {
        {
            Fixture f;
            for (const char* name : {"a.kvo", "b.kvo"}) {
                f.WriteDataFile(f.dir / name);
                f.dialogs.files = {Q(f.dir / name)};
                f.window->MenuOpenClick();
                // The Display window opens after every load and is dismissed before the next one.
                f.window->DisplayWindow()->reject();
            }
            QVERIFY(f.window->SuccessText().startsWith("Opened b.kvo: 2 measurements"));
            QMenu* recent = f.window->RecentMenu();
            QVERIFY(recent->isEnabled());
            QCOMPARE(recent->actions().size(), 2);
            // Newest first. The & makes the digit the item's shortcut key in the menu.
            QCOMPARE(recent->actions()[0]->text(), QString("&1 b.kvo"));
            QCOMPARE(recent->actions()[1]->text(), QString("&2 a.kvo"));

            f.dialogs.files = {Q(f.dir / "saved.kvo")};
            f.window->MenuSaveAsClick();
            QCOMPARE(f.window->SuccessText(), QString("Saved saved.kvo"));
            QCOMPARE(recent->actions()[0]->text(), QString("&1 saved.kvo"));
            for (int i = 0; i < 6; ++i) {
                const std::string name = "n" + std::to_string(i) + ".kvo";
                f.WriteDataFile(f.dir / name);
                f.dialogs.files = {Q(f.dir / name)};
                f.window->MenuOpenClick();
                f.window->DisplayWindow()->reject();
            }
            // The list holds five, so the six files n0 to n5 push out saved, b and a, and then n0
            // as well. What is left is n5, n4, n3, n2, n1.
            QCOMPARE(recent->actions().size(), kRecentFiles);
            QCOMPARE(recent->actions()[0]->text(), QString("&1 n5.kvo"));
            // Deleted behind the window's back. The entry stays in the list, even across the
            // restart, until someone picks it.
            std::filesystem::remove(f.dir / "n4.kvo");

            // After a restart in the same folder, the same list; a missing file is dropped.
            f.window.reset();
            MainWindowOptions o;
            o.workingDirectory = f.dir.Path();
            o.dialogs = &f.dialogs;
            o.links = f.links.get();
            f.window = std::make_unique<TFormMain>(o);
            recent = f.window->RecentMenu();
            QCOMPARE(recent->actions().size(), kRecentFiles);
            QCOMPARE(recent->actions()[1]->text(), QString("&2 n4.kvo"));
            f.dialogs.shown.clear();
            recent->actions()[1]->trigger();
            QCOMPARE(f.dialogs.shown.size(), 1);
            QVERIFY(f.dialogs.shown[0].startsWith("warning: ") &&
                    f.dialogs.shown[0].contains("n4.kvo is no longer there"));
            QCOMPARE(recent->actions().size(), kRecentFiles - 1);
            QCOMPARE(f.window->CurrentSession().State(), SessionState::NoData);
            // With n4 gone the list reads n5, n3, n2, n1, so the same index now means n3. Opening
            // it moves it to the front.
            recent->actions()[1]->trigger();  // n3.kvo
            QCOMPARE(f.window->CurrentSession().CurrentFile(), f.dir / "n3.kvo");
            QCOMPARE(recent->actions()[0]->text(), QString("&1 n3.kvo"));
        }
    }

    // Print and Screenshot need a chart on display; the cursor's boxes are emptied when other
    // data come; F10 reaches the menus; menu items say what they do in the status bar.
    void menusFollowTheChartsAndTheStatusBarHelps() {
        Fixture f;
        // Needed for the check on StatusComm near the end: a child counts as visible only if its
        // window is shown.
        f.window->show();
        f.WriteDataFile(f.dir / "a.kvo");
        f.dialogs.files = {Q(f.dir / "a.kvo")};
        f.window->MenuOpenClick();
        // The report needs only loaded data, while Print and Export also need a chart on display.
        QVERIFY(f.window->Action("MenuReport")->isEnabled());
        f.window->DisplayWindow()->reject();
        if (!f.window->ChartsShown()) {
            QVERIFY(!f.window->Action("MenuPrint")->isEnabled());
            QVERIFY(!f.window->Action("MenuExport")->isEnabled());
        }
        f.window->MenuCloseClick();
        QVERIFY(!f.window->Action("MenuPrint")->isEnabled());
        f.dialogs.files = {Q(f.dir / "a.kvo")};
        f.window->MenuOpenClick();
        f.window->DisplayWindow()->WindowBox(0)->setChecked(true);
        f.window->DisplayWindow()->UnitBox(0, 0)->click();
        f.window->DisplayWindow()->OkButton()->click();
        QVERIFY(f.window->ChartsShown());
        QVERIFY(f.window->Action("MenuPrint")->isEnabled());
        QVERIFY(f.window->Action("MenuExport")->isEnabled());

        ChartArea* charts = f.window->Charts();
        // Filled in by hand, so that finding the boxes empty after Close proves they were cleared
        // and not simply never used.
        charts->CursorTime()->setText("01/02 08:00");
        charts->Readout(0, 0)->setText("60.0");
        f.window->MenuCloseClick();
        QVERIFY(charts->CursorTime()->text().isEmpty());
        QVERIFY(charts->Readout(0, 0)->text().isEmpty());
        QVERIFY(!f.window->Action("MenuPrint")->isEnabled());

        for (const char* name : {"MenuOpen", "MenuRead", "MenuPrint", "MenuDisplay", "MenuWhat"})
            QVERIFY2(!f.window->Action(name)->statusTip().isEmpty(), name);
        const QString link = f.window->StatusText();
        QVERIFY(link.contains("Communication"));
        // Qt sends this event when the pointer rests on a menu item. Sending it straight to the
        // window tests the answer without a real pointer; the hint takes the place of the success
        // text and leaves the link's panel alone.
        QStatusTipEvent hint(f.window->Action("MenuOpen")->statusTip());
        QApplication::sendEvent(f.window.get(), &hint);
        QCOMPARE(f.window->SuccessText(), QString("Opens a data file (.kvo)"));
        QCOMPARE(f.window->StatusText(), link);  // the link's panel stays
        QVERIFY(f.window->findChild<QLabel*>("StatusComm")->isVisible());

        QShortcut* f10 = nullptr;
        // The shortcut is found by its key, and its signal is emitted directly, so the result does
        // not depend on keyboard focus.
        for (QShortcut* s : f.window->findChildren<QShortcut*>())
            if (s->key() == QKeySequence(Qt::Key_F10)) f10 = s;
        QVERIFY(f10);
        emit f10->activated();
        QCOMPARE(f.window->menuBar()->activeAction(), f.window->menuBar()->actions().value(0));
    }
};

// Written out instead of using QTEST_MAIN because the environment must be changed before the
// application object exists. The folder is declared before app and so outlives it.
int main(int argc, char** argv) {
    // The user settings of the test only (maintenance access).
    test::TempDir config;
    // Points Qt's per-user configuration at an empty folder, so the tests neither read nor change
    // the settings of whoever runs them.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
    QApplication app(argc, argv);
    MainWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "main_window_test.moc"
