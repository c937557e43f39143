// The test functions window, the serial monitor and the USB test panel, offscreen, against the
// simulated probe on USB and a scripted serial port.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <algorithm>

#include "link/probe_constants.h"
#include "shared_windows/usb_test_panel.h"
#include "shell/check_window.h"
#include "shell/main_window.h"
#include "shell/serial_monitor_window.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;

namespace {

// A serial port whose incoming bytes the test writes.
class ScriptedPort : public SerialPort {
  public:
    bool opens = true;
    bool open = false;
    std::string incoming;
    std::string openedName;
    bool Open(const std::string& name) override {
        openedName = name;
        open = opens;
        return opens;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    bool Write(std::string_view) override { return open; }
    std::string Read(std::size_t count, const SerialTimeouts&, int) override {
        const std::string got = incoming.substr(0, std::min(count, incoming.size()));
        incoming.erase(0, got.size());
        return got;
    }
    std::size_t BytesWaiting(int) override { return open ? incoming.size() : 0; }
    bool Failed() const override { return false; }
    std::string ErrorText() const override { return opens ? "" : "No such file or directory"; }
};

struct Fixture {
    test::TempDir dir;
    SteadyLinkClock clock{[] { QApplication::processEvents(); }};
    sim::Qpx204 probe{clock};
    sim::SimUsbDevice* device = nullptr;
    ScriptedPort* port = nullptr;
    QStringList warnings;  // the transport's own
    std::unique_ptr<ProbeLinks> links;
    test::ScriptedDialogs dialogs;

    Fixture() {
        auto dev = std::make_unique<sim::SimUsbDevice>(probe);
        device = dev.get();
        auto p = std::make_unique<ScriptedPort>();
        port = p.get();
        links = std::make_unique<ProbeLinks>(
            std::move(dev), std::move(p), clock, dir.Path(),
            [this](std::string_view w) { warnings << QString::fromStdString(std::string(w)); });
        links->mode = CommMode::Usb;
        probe.GenerateCampaign(3, 300, 15, DateTime{2026, 1, 1, 0, 0, 0});
    }
    bool Sent(std::uint8_t request) const {
        return std::count(device->requests.begin(), device->requests.end(), request) > 0;
    }
};

// The main window with maintenance access, and its test window after "Test".
struct MainFixture : Fixture {
    std::unique_ptr<TFormMain> window;
    MainFixture() {
        MainWindowOptions o;
        o.workingDirectory = dir.Path();
        o.dialogs = &dialogs;
        o.links = links.get();
        window = std::make_unique<TFormMain>(o);
        links->mode = CommMode::Usb;
        window->GrantMaintenanceAccess();
    }
    TFormCheck* OpenTestWindow() {
        window->Action("MenuTest")->trigger();
        return window->findChild<TFormCheck*>();
    }
};

QStringList Lines(const QPlainTextEdit* memo) {
    QStringList lines = memo->toPlainText().split('\n');
    lines.removeAll(QString());
    return lines;
}

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

void Click(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QPushButton*>(name);
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

class CheckWindowsTest : public QObject {
    Q_OBJECT
  private slots:
    // Three sensors: a verdict per sensor and a memo line per unit, master first; a second
    // check replaces the verdicts and adds to the memo. The probe is left disconnected.
    void SensorCheckReportsEachSensor() {
        MainFixture f;
        TFormCheck* w = f.OpenTestWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Test functions"));
        QCOMPARE(w->SensorCount()->text(), QString("3"));
        Click(w, "ButtonCheckSensors");
        const QStringList expected = {"Sensor #1 : OK", "Sensor #2 : OK", "Sensor #3 : OK"};
        QCOMPARE(Items(w->Results()), expected);
        const QStringList memo = Lines(w->Memo());
        QCOMPARE(memo.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QStringList cells = memo[i].split('\t');
            QCOMPARE(cells.size(), 17);
            QCOMPARE(cells[0], QString::number(i));
        }
        QCOMPARE(memo[1].split('\t')[13], QString("16"));  // the status byte 0x10
        QVERIFY(!f.device->IsOpen());
        QCOMPARE(f.device->requests.back(), std::uint8_t{0x1F});  // disconnected

        Click(w, "ButtonCheckSensors");
        QCOMPARE(Items(w->Results()), expected);
        QCOMPARE(Lines(w->Memo()).size(), 8);
        QVERIFY(f.dialogs.shown.isEmpty());
    }

    // Unplugged: the results and the memo stay as they were, and the window says nothing (the
    // transport's own warning is all).
    void SensorCheckWithTheProbeUnpluggedChangesNothing() {
        MainFixture f;
        TFormCheck* w = f.OpenTestWindow();
        Click(w, "ButtonCheckSensors");
        const QStringList results = Items(w->Results());
        const QString memo = w->Memo()->toPlainText();
        f.device->faults.insert(sim::UsbFault::NoDevice);
        f.device->requests.clear();
        Click(w, "ButtonCheckSensors");
        QCOMPARE(Items(w->Results()), results);
        QCOMPARE(w->Memo()->toPlainText(), memo);
        QVERIFY(f.dialogs.shown.isEmpty());
        QCOMPARE(f.warnings, QStringList{"USB Peripheral Not Found."});
        QVERIFY(!f.Sent(0x30));
    }

    // A number the sensor reply cannot answer for is refused before the probe is asked.
    void SensorCountOutsideTheReplyIsRefused() {
        MainFixture f;
        TFormCheck* w = f.OpenTestWindow();
        for (const char* typed : {"0", "4", "x", "", "-1"}) {
            f.dialogs.shown.clear();
            w->SensorCount()->setText(typed);
            Click(w, "ButtonCheckSensors");
            QCOMPARE(f.dialogs.shown.size(), 1);
            QVERIFY2(f.dialogs.shown[0].startsWith("warning: Number of sensors"), typed);
        }
        QVERIFY(f.device->requests.empty());
        w->SensorCount()->setText(" 1 ");
        Click(w, "ButtonCheckSensors");
        QCOMPARE(Items(w->Results()), QStringList{"Sensor #1 : OK"});
        QCOMPARE(Lines(w->Memo()).size(), 2);
    }

    // "Test" opens the serial link's port; the monitor, hidden, leaves the bytes alone; "Check
    // FTP" shows it, sends the request and the monitor shows what the probe prints; "Close"
    // closes the port.
    void FtpCheckShowsWhatThePortReceives() {
        MainFixture f;
        f.port->incoming = "kept";
        TFormCheck* w = f.OpenTestWindow();
        QVERIFY(f.port->open);
        QCOMPARE(f.port->openedName, f.links->Serial().PortName());
        QVERIFY(f.dialogs.shown.isEmpty());
        QTest::qWait(3 * TFormSerialMonitor::kPollMs);
        QCOMPARE(f.port->incoming, std::string("kept"));

        f.port->incoming = "FTP upload: 12 files\r\nFTP ";
        Click(w, "ButtonCheckFTP");
        QVERIFY(f.Sent(0x27));
        QVERIFY(!f.device->IsOpen());
        TFormSerialMonitor* monitor = w->SerialMonitor();
        QVERIFY(monitor->isVisible());
        QCOMPARE(monitor->windowTitle(), QString("RS232 Communications"));
        QTRY_COMPARE(monitor->Memo()->toPlainText(), QString("FTP upload: 12 files\nFTP "));
        f.port->incoming = "OK\r\n";
        QTRY_COMPARE(monitor->Memo()->toPlainText(), QString("FTP upload: 12 files\nFTP OK\n"));

        Click(w, "ButtonClose");
        QVERIFY(!w->isVisible());
        QVERIFY(!monitor->isVisible());
        QVERIFY(!f.port->open);

        // Opened again: the results and the memo start empty.
        f.OpenTestWindow();
        Click(w, "ButtonCheckSensors");
        w->reject();  // the close box: the port closes too
        QVERIFY(!f.port->open);
        f.OpenTestWindow();
        QCOMPARE(w->Results()->count(), 0);
        QVERIFY(w->Memo()->toPlainText().isEmpty());
    }

    // A port that cannot be opened is said plainly, and the window opens all the same.
    void SerialPortThatCannotOpenIsSaid() {
        MainFixture f;
        f.port->opens = false;
        TFormCheck* w = f.OpenTestWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(f.dialogs.shown.size(), 1);
        QVERIFY(f.dialogs.shown[0].startsWith("warning: The serial port"));
        QVERIFY(f.dialogs.shown[0].contains("No such file or directory"));
        Click(w, "ButtonCheckSensors");
        QCOMPARE(w->Results()->count(), 3);
    }

    // The request page: a vendor IN request's reply, eight bytes a line; a buffer that is not
    // "$xx" bytes goes nowhere.
    void PanelVendorRequests() {
        Fixture f;
        Qpx204TestCommands commands(f.links->Usb());
        TFormUSBIO panel(commands, f.dialogs);
        Click(&panel, "ButtonOpen");
        QCOMPARE(panel.ErrorField()->text(), QString());
        panel.Control<QComboBox>("ComboDirection")->setCurrentIndex(1);  // Device to Host
        panel.Control<QLineEdit>("EditRequest")->setText("0x30");
        Click(&panel, "ButtonSendRequest");
        const QStringList dump = Lines(panel.Output()).mid(1);  // after "Device 0 open"
        QCOMPARE(dump.size(), 9);
        QCOMPARE(dump[0], QString("Vendor in request"));
        QCOMPARE(dump[1], QString("00 00 00 00 00 00 00 00"));
        QCOMPARE(dump[3], QString("01 00 00 00 00 00 00 00"));
        QCOMPARE(dump[4], QString("00 00 00 00 10 00 00 00"));  // sensor 1's status byte
        QCOMPARE(dump[8], QString("00 00 00 00 10 00 00 00"));

        // A request the probe stalls puts the stack's words in the error field.
        panel.Control<QLineEdit>("EditRequest")->setText("0x7F");
        Click(&panel, "ButtonSendRequest");
        QVERIFY(!panel.ErrorField()->text().isEmpty());
        Click(&panel, "ButtonClearError");
        QVERIFY(panel.ErrorField()->text().isEmpty());

        // OUT: "Start" with a one-byte buffer; a bad buffer sends nothing.
        f.probe.VendorOut(0x16, {});  // stopped
        panel.Control<QComboBox>("ComboDirection")->setCurrentIndex(0);
        panel.Control<QLineEdit>("EditRequest")->setText("0x15");
        panel.Control<QLineEdit>("EditBufferSize")->setText("1");
        panel.Control<QLineEdit>("EditBuffer")->setText("$00 $01");
        Click(&panel, "ButtonSendRequest");
        QVERIFY(panel.ErrorField()->text().startsWith("Buffer: More bytes"));
        QVERIFY(!f.probe.Acquiring());
        panel.Control<QLineEdit>("EditBuffer")->setText("$00");
        Click(&panel, "ButtonSendRequest");
        QVERIFY(f.probe.Acquiring());
        QCOMPARE(f.device->outRequests.back().payload, std::vector<std::uint8_t>{0});

        Click(&panel, "ButtonDeviceDescriptor");
        QVERIFY(Lines(panel.Output()).last().startsWith("12 01 00 02 FF 00 00 40 D8 04"));
    }

    // The Test page on the simulated probe: connect, the counter, the whole memory read into a
    // data file of the working folder.
    void PanelTestPageReadsTheProbe() {
        Fixture f;
        Qpx204TestCommands commands(f.links->Usb());
        TFormUSBIO panel(commands, f.dialogs);
        Click(&panel, "ButtonConnect");
        QCOMPARE(f.dialogs.shown,
                 QStringList{"information: " + QString::fromLatin1(kIdentificationString.data(),
                                                                   kIdentificationString.size())});
        Click(&panel, "ButtonReadNumMeas");
        QCOMPARE(Lines(panel.Output()).last(), QString("N = 300"));
        Click(&panel, "ButtonReadVersion");
        QCOMPARE(Lines(panel.Output()).last(), QString("Version PIC : 1.5"));
        Click(&panel, "ButtonReadMeas");
        QCOMPARE(panel.ErrorField()->text(), QString());
        QVERIFY(std::filesystem::file_size(f.dir / "meas.tmp") == 300u * 64u);
        QVERIFY(std::filesystem::exists(f.dir / "meas.kvo"));
        QCOMPARE(panel.Control<QLabel>("LabelBytes")->text(),
                 QString("Bytes received : %1").arg(64 + 300 * 128));
        QVERIFY(panel.Output()->toPlainText().contains("Converted into"));
        Click(&panel, "ButtonDisconnect");
        QCOMPARE(f.dialogs.shown.last(), QString("information: OK"));
        QVERIFY(!f.device->IsOpen());

        // Without a connection the commands say so in the error field.
        Click(&panel, "ButtonReadNumMeas");
        QCOMPARE(Lines(panel.Output()).last(), QString("N = 0"));
        QCOMPARE(panel.ErrorField()->text(), QString("The device is not open"));
    }
};

int main(int argc, char** argv) {
    test::TempDir config;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
    QApplication app(argc, argv);
    CheckWindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "check_windows_test.moc"
