/*
 * Runs single USB operations by hand and shows what comes back. The first three pages work on the
 * raw device behind Link(): finding and opening it, reading descriptors, sending control requests.
 * The Test page works one level higher, with the link's connect and disconnect and the probe
 * commands in commands_. Guarded gives the handlers it wraps a wait cursor and turns an exception
 * into text in the Error line; a USB status takes the way through ShowError, which also tells the
 * handler whether to print its result in the Output box. The handlers find most fields by object
 * name, so the names given in the page builders must match theirs.
 */
#include "shared_windows/usb_test_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <system_error>

#include "common/cp1252.h"
#include "common/date_time.h"
#include "common/qt_paths.h"
#include "common/translated_text.h"
#include "link/hex_dump.h"
#include "link/probe_constants.h"

namespace kvo {

namespace {

// The upper limit for the descriptor size and the request buffer size, in bytes.
constexpr std::size_t kMaxBuffer = 4096;
constexpr std::size_t kRequestDumpWidth = 8;  // bytes per line of an IN reply

// The link layer's texts are Windows-1252 bytes; they become Unicode before a widget gets them.
QString Q(std::string_view text) {
    return FromCp1252(std::string(text));
}

// The button has no parent yet; the layout it is added to gives it one.
QPushButton* Button(const QString& text, const char* name, TFormUSBIO* receiver,
                    void (TFormUSBIO::*slot)()) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, receiver, slot);
    return b;
}

// `name` is what the handlers pass to Control<QLineEdit>() to read the field back.
QLineEdit* Edit(const QString& text, const char* name, int width = 80) {
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    e->setFixedWidth(width);
    return e;
}

QSpinBox* Spin(int value, int max, const char* name) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    // Before the value: a new spin box ends at 99 and would cut a start value of 4096 down to
    // that.
    s->setRange(0, max);
    s->setValue(value);
    return s;
}

// The handlers read the index and not the text, which changes with the language.
QComboBox* Combo(const QStringList& items, int current, const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(current);
    return c;
}

// The memory read's figures: records in the progress bar and beside it.
class PanelSink : public ReadingSink {
  public:
    PanelSink(QProgressBar* bar, QLabel* label) : bar_(bar), label_(label) {}
    // Only stored; it appears with the next SetRead, so the total has to be set first.
    void SetTotal(std::string_view t) override { total_ = Q(t); }
    void SetRead(std::string_view t) override {
        label_->setText(QObject::tr("Records received : %1 / %2").arg(Q(t), total_));
    }
    void SetProgress(int p) override { bar_->setValue(p); }

  private:
    QProgressBar* bar_;
    QLabel* label_;
    QString total_;
};

}  // namespace

// Runs `action` under the wait cursor. A std::exception stops the action and its text goes to the
// Error line; the cursor is restored then as well. A return inside the action leaves only the
// action, so handlers can give up early without missing the restore.
template <typename F>
void TFormUSBIO::Guarded(F&& action) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        action();
    } catch (const std::exception& e) {
        ShowErrorText(ErrorText(e));
    }
    QApplication::restoreOverrideCursor();
}

// Qt::Window makes this a window of its own even with a parent, which still owns it.
TFormUSBIO::TFormUSBIO(UsbTestCommands& commands, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), commands_(commands), dialogs_(dialogs) {
    setObjectName("FormUSBIO");
    setWindowTitle(tr("USB test panel"));

    error_ = new QLineEdit;
    error_->setObjectName("EditError");
    error_->setReadOnly(true);
    output_ = new QPlainTextEdit;
    output_->setObjectName("Output");
    output_->setReadOnly(true);
    QFont fixed("Monospace");
    // If no font has that name, the hint asks for another of fixed width, which keeps the dump
    // columns aligned.
    fixed.setStyleHint(QFont::TypeWriter);
    output_->setFont(fixed);

    pages_ = new QTabWidget;
    pages_->setObjectName("Pages");
    pages_->addTab(DevicePage(), tr("Device"));
    pages_->addTab(DescriptorPage(), tr("Descriptor"));
    pages_->addTab(RequestPage(), tr("Class or Vendor Request"));
    pages_->addTab(TestPage(), tr("Test"));

    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(new QLabel(tr("Error")));
    errorRow->addWidget(error_, 1);
    errorRow->addWidget(
        Button(tr("Clear Error"), "ButtonClearError", this, &TFormUSBIO::ClearErrorClick));
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(new QLabel(tr("Output")));
    outputRow->addStretch();
    outputRow->addWidget(
        Button(tr("Clear Output"), "ButtonClearOutput", this, &TFormUSBIO::ClearOutputClick));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(errorRow);
    layout->addWidget(pages_);
    layout->addLayout(outputRow);
    layout->addWidget(output_, 1);
    resize(640, 600);
}

QWidget* TFormUSBIO::DevicePage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* count = new QLabel(tr("Number of Devices : "));
    count->setObjectName("LabelDeviceCount");
    grid->addWidget(Button(tr("Enumerate"), "ButtonEnumerate", this, &TFormUSBIO::EnumerateClick),
                    0, 0);
    grid->addWidget(count, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Device Number")), 1, 0);
    grid->addWidget(Spin(0, 126, "SpinDeviceNumber"), 1, 1);
    grid->addWidget(Button(tr("Open"), "ButtonOpen", this, &TFormUSBIO::OpenClick), 2, 0);
    grid->addWidget(Button(tr("Close"), "ButtonClose", this, &TFormUSBIO::CloseClick), 2, 1);
    // The empty column and row take the spare space, so the controls stay together at the top
    // left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TFormUSBIO::DescriptorPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(Button(tr("Get String Descriptor"), "ButtonStringDescriptor", this,
                           &TFormUSBIO::GetStringDescriptorClick),
                    0, 0);
    grid->addWidget(new QLabel(tr("String Index")), 0, 1);
    // Starts at 1 because string descriptor 0 is the list of languages, not a text.
    grid->addWidget(Spin(1, 255, "SpinStringIndex"), 0, 2);
    grid->addWidget(Button(tr("Get Device Descriptor"), "ButtonDeviceDescriptor", this,
                           &TFormUSBIO::GetDeviceDescriptorClick),
                    1, 0);
    grid->addWidget(
        Button(tr("Get Descriptor"), "ButtonDescriptor", this, &TFormUSBIO::GetDescriptorClick), 2,
        0);
    grid->addWidget(new QLabel(tr("Desc Type")), 2, 1);
    grid->addWidget(Spin(1, 255, "SpinDescType"), 2, 2);
    grid->addWidget(new QLabel(tr("Desc Index")), 3, 1);
    grid->addWidget(Spin(0, 255, "SpinDescIndex"), 3, 2);
    grid->addWidget(new QLabel(tr("Desc Size")), 4, 1);
    // Starts at the maximum: the size is an upper limit, and a device answers with fewer bytes
    // when the descriptor is shorter.
    grid->addWidget(
        Spin(static_cast<int>(kMaxBuffer), static_cast<int>(kMaxBuffer), "SpinDescSize"), 4, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);
    return page;
}

QWidget* TFormUSBIO::RequestPage() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // SendRequestClick takes index 1 for a request that reads from the device.
    form->addRow(tr("Direction"),
                 Combo({tr("Host to Device"), tr("Device to Host")}, 0, "ComboDirection"));
    // Indexes are the request type's codes: 0 standard, 1 class, 2 vendor.
    form->addRow(tr("Type"), Combo({tr("Standard"), tr("Class"), tr("Vendor")}, 2, "ComboType"));
    // The index is cast straight to UsbRecipient, so the entries must keep the order of its
    // values.
    form->addRow(
        tr("Recipient"),
        Combo({tr("Device"), tr("Interface"), tr("Endpoint"), tr("Other")}, 0, "ComboRecipient"));
    form->addRow(tr("Request"), Edit("0x20", "EditRequest"));
    form->addRow(tr("Value"), Edit("0", "EditValue"));
    form->addRow(tr("Index"), Edit("0", "EditIndex"));
    form->addRow(tr("Buffer Size"), Edit("64", "EditBufferSize"));
    // Used for Host to Device only; a reading request ignores it.
    form->addRow(tr("Buffer"), Edit("$00 $00 $00", "EditBuffer", 360));
    form->addRow(
        Button(tr("Send Request"), "ButtonSendRequest", this, &TFormUSBIO::SendRequestClick));
    return page;
}

QWidget* TFormUSBIO::TestPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // One row of the button table. QT_TR_NOOP only marks the text for the catalogue; the
    // translation takes place in the loop below, when the button is made.
    struct Op {
        const char* text;
        const char* name;
        void (TFormUSBIO::*slot)();
    };
    const Op ops[] = {
        {QT_TR_NOOP("Connect"), "ButtonConnect", &TFormUSBIO::ConnectClick},
        {QT_TR_NOOP("Disconnect"), "ButtonDisconnect", &TFormUSBIO::DisconnectClick},
        {QT_TR_NOOP("Start"), "ButtonStart", &TFormUSBIO::StartClick},
        {QT_TR_NOOP("Stop"), "ButtonStop", &TFormUSBIO::StopClick},
        {QT_TR_NOOP("Read Version"), "ButtonReadVersion", &TFormUSBIO::ReadVersionClick},
        {QT_TR_NOOP("Read N Meas"), "ButtonReadNumMeas", &TFormUSBIO::ReadNumMeasClick},
        {QT_TR_NOOP("Read Header"), "ButtonReadHeader", &TFormUSBIO::ReadHeaderClick},
        {QT_TR_NOOP("Read Meas"), "ButtonReadMeas", &TFormUSBIO::ReadMeasClick},
    };
    int i = 0;
    for (const Op& op : ops) {
        // Two buttons a row: the fifth, with i = 4, goes to row 2, column 0.
        grid->addWidget(Button(tr(op.text), op.name, this, op.slot), i / 2, i % 2);
        ++i;
    }
    auto* date = Edit("", "EditDate", 90);
    date->setPlaceholderText(tr("dd/mm/yy"));
    date->setMaxLength(8);
    auto* hour = Edit("", "EditHour", 70);
    hour->setPlaceholderText(tr("hh:nn"));
    hour->setMaxLength(5);
    // The first free row, rounded up so that an odd button keeps its row: 8 buttons give 4, and 9
    // would give 5.
    const int row = (i + 1) / 2;
    grid->addWidget(Button(tr("Read Clock"), "ButtonReadClock", this, &TFormUSBIO::ReadClockClick),
                    row, 0);
    grid->addWidget(Button(tr("Set Clock"), "ButtonSetClock", this, &TFormUSBIO::SetClockClick),
                    row, 1);
    grid->addWidget(date, row, 2);
    grid->addWidget(hour, row, 3);
    progress_ = new QProgressBar;
    progress_->setObjectName("ProgressRead");
    progress_->setRange(0, 100);
    bytes_ = new QLabel;
    bytes_->setObjectName("LabelBytes");
    // Stops a memory read part-way (the records read so far are not converted).
    cancelRead_ = Button(tr("Cancel Read"), "ButtonCancelRead", this, &TFormUSBIO::CancelReadClick);
    // Enabled only while ReadMeasClick runs.
    cancelRead_->setEnabled(false);
    grid->addWidget(cancelRead_, row + 1, 4);
    grid->addWidget(progress_, row + 1, 0, 1, 4);
    grid->addWidget(bytes_, row + 2, 0, 1, 4);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(row + 3, 1);
    return page;
}

void TFormUSBIO::Print(const QString& line) {
    output_->appendPlainText(line);
}

// Adds the title and then each dump line to the Output box, after what is already there.
void TFormUSBIO::PrintDump(const QString& title, std::span<const std::uint8_t> bytes,
                           std::size_t perLine) {
    Print(title);
    for (const std::string& line : HexDumpLines(bytes, perLine))
        Print(QString::fromStdString(line));
}

// True when the operation went well, so callers can test and report in one step. kUsbOpenAccepted
// counts as success like kUsbOk. A success also clears the line, so no older error stays beside a
// new result.
bool TFormUSBIO::ShowError(std::uint32_t status) {
    if (status == kUsbOk || status == kUsbOpenAccepted) {
        error_->clear();
        return true;
    }
    error_->setText(Q(Link().Device().ErrorText(status)));
    return false;
}

void TFormUSBIO::ShowErrorText(const QString& text) {
    error_->setText(text);
}

// For handlers that go on whatever the status is.
void TFormUSBIO::ShowLinkError() {
    ShowError(Link().Status());
}

void TFormUSBIO::ClearErrorClick() {
    error_->clear();
}

void TFormUSBIO::ClearOutputClick() {
    output_->clear();
}

// Opens each device in turn to read its string 1, and closes it before the next. No device is open
// afterwards, so one must be opened again before the Descriptor page is used.
void TFormUSBIO::EnumerateClick() {
    Guarded([this] {
        UsbDevice& device = Link().Device();
        Link().USB_Free();  // one device open at a time: the list opens each in turn
        int count = 0;
        const UsbStatus status = device.EnumerateDevices(count);
        // Set before the status is checked, so the label follows the latest count even when the
        // listing fails.
        Control<QLabel>("LabelDeviceCount")->setText(tr("Number of Devices : %1").arg(count));
        if (!ShowError(status)) return;
        Print(tr("Number of Devices : %1").arg(count));
        for (int i = 0; i < count; ++i) {
            std::vector<std::uint8_t> descriptor;
            QString name = tr("(cannot be opened)");
            // A device that does not open keeps this placeholder, and the loop goes on with the
            // next.
            if (const UsbStatus s = device.OpenDevice(i); s == kUsbOk || s == kUsbOpenAccepted) {
                name = device.GetStringDescriptor(1, 0, descriptor) == kUsbOk
                           ? Q(StringDescriptorText(descriptor))
                           : tr("(no product string)");
                device.CloseDevice();
            }
            Print(tr("Device %1 : %2").arg(i).arg(name));
        }
    });
}

// Closes the current device first, then lists the devices anew before opening one by number. If
// the listing fails nothing is opened, and the status shown is that of the listing.
void TFormUSBIO::OpenClick() {
    Guarded([this] {
        UsbDevice& device = Link().Device();
        Link().USB_Free();
        const int number = Control<QSpinBox>("SpinDeviceNumber")->value();
        int count = 0;
        UsbStatus status = device.EnumerateDevices(count);
        if (status == kUsbOk) status = device.OpenDevice(number);
        if (ShowError(status)) Print(tr("Device %1 open").arg(number));
    });
}

void TFormUSBIO::CloseClick() {
    Link().USB_Free();
    error_->clear();
    Print(tr("Device closed"));
}

// Prints the decoded text in the title and the raw descriptor bytes below it.
void TFormUSBIO::GetStringDescriptorClick() {
    Guarded([this] {
        const int index = Control<QSpinBox>("SpinStringIndex")->value();
        std::vector<std::uint8_t> descriptor;
        if (!ShowError(Link().Device().GetStringDescriptor(index, 0, descriptor))) return;
        PrintDump(
            tr("String descriptor %1 : %2").arg(index).arg(Q(StringDescriptorText(descriptor))),
            descriptor, 0);
    });
}

void TFormUSBIO::GetDeviceDescriptorClick() {
    Guarded([this] {
        std::vector<std::uint8_t> descriptor;
        // A device descriptor has 18 bytes; the length asked for is only an upper limit.
        if (!ShowError(
                Link().Device().GetDescriptor(kDescriptorDevice, 0, 0, kMaxBuffer, descriptor)))
            return;
        PrintDump(tr("Device descriptor :"), descriptor, 0);
    });
}

// Type and index come from spin boxes that end at 255, so the casts to one byte below lose
// nothing.
void TFormUSBIO::GetDescriptorClick() {
    Guarded([this] {
        const int type = Control<QSpinBox>("SpinDescType")->value();
        const int index = Control<QSpinBox>("SpinDescIndex")->value();
        const int size = Control<QSpinBox>("SpinDescSize")->value();
        // String descriptors in the first language the device lists; the others take none.
        const std::uint16_t language = type == kDescriptorString && index != 0 ? 0x0409 : 0;
        std::vector<std::uint8_t> descriptor;
        if (!ShowError(Link().Device().GetDescriptor(static_cast<std::uint8_t>(type),
                                                     static_cast<std::uint8_t>(index), language,
                                                     static_cast<std::size_t>(size), descriptor)))
            return;
        PrintDump(tr("Descriptor type %1 index %2 :").arg(type).arg(index), descriptor, 0);
    });
}

// Checks all fields before anything is sent. They are read one after another, and the first bad
// one ends the action, so the Error line names a single field.
void TFormUSBIO::SendRequestClick() {
    Guarded([this] {
        // Gives the field's number, or shows the message and gives nothing. `max` is the widest
        // value the setup can carry: 256 as Request is over 0xFF and is refused.
        auto number = [this](const char* field, std::uint32_t max, const QString& label) {
            const auto v = ParseRequestNumber(ToCp1252(Control<QLineEdit>(field)->text()), max);
            if (!v)
                ShowErrorText(tr("%1: a number from 0 to %2 (decimal, or hexadecimal after "
                                 "0x)")
                                  .arg(label)
                                  .arg(max));
            return v;
        };
        const auto request = number("EditRequest", 0xFF, tr("Request"));
        if (!request) return;
        const auto value = number("EditValue", 0xFFFF, tr("Value"));
        if (!value) return;
        const auto index = number("EditIndex", 0xFFFF, tr("Index"));
        if (!index) return;
        const auto size =
            number("EditBufferSize", static_cast<std::uint32_t>(kMaxBuffer), tr("Buffer Size"));
        if (!size) return;

        UsbControlSetup setup;
        setup.in = Control<QComboBox>("ComboDirection")->currentIndex() == 1;
        // The combo box index is the type code itself.
        setup.type = static_cast<UsbRequestType>(Control<QComboBox>("ComboType")->currentIndex());
        setup.recipient =
            static_cast<UsbRecipient>(Control<QComboBox>("ComboRecipient")->currentIndex());
        // The limits checked above make these narrowing casts exact.
        setup.request = static_cast<std::uint8_t>(*request);
        setup.value = static_cast<std::uint16_t>(*value);
        setup.index = static_cast<std::uint16_t>(*index);
        std::vector<std::uint8_t> bytes;
        // Sent bytes are parsed against the buffer size just read, and a bad entry ends the action
        // with the parser's reason. For a reading request the vector stays empty here and receives
        // the reply.
        if (!setup.in) {
            std::string problem;
            const auto buffer = ParseDollarBytes(ToCp1252(Control<QLineEdit>("EditBuffer")->text()),
                                                 *size, &problem);
            if (!buffer) return ShowErrorText(tr("Buffer: %1").arg(Q(problem)));
            bytes = *buffer;
        }
        if (!ShowError(Link().Device().ControlRequest(setup, *size, bytes))) return;
        if (setup.in) {
            // Eight bytes a line: a reply of 20 bytes gives lines of 8, 8 and 4.
            PrintDump(tr("Vendor in request"), bytes, kRequestDumpWidth);
        } else {
            // The request is padded to two hexadecimal digits: 5 prints as 0x05.
            Print(tr("Vendor out request 0x%1: %2 bytes sent")
                      .arg(*request, 2, 16, QLatin1Char('0'))
                      .arg(bytes.size()));
        }
    });
}

// The Error line is updated before the message opens, so the reason for a failure can already be
// read behind it.
void TFormUSBIO::ConnectClick() {
    Guarded([this] {
        const bool ok = Link().USB_ProbeConnect();
        ShowLinkError();
        if (ok) {
            // The text is the program's own constant, not an answer read from the probe here.
            dialogs_.Information(this, Q(kIdentificationString));
        } else {
            dialogs_.Warning(this, tr("Connexion Failed !"));
        }
    });
}

// A failure shows in the Error line only; the message is for success.
void TFormUSBIO::DisconnectClick() {
    Guarded([this] {
        const bool ok = Link().USB_ProbeDisconnect();
        ShowLinkError();
        if (ok) dialogs_.Information(this, tr("OK"));
    });
}

void TFormUSBIO::StartClick() {
    Guarded([this] {
        commands_.Start();
        // Start() hands back nothing that is used here: the link's status tells how it went, as
        // for Stop and the clock.
        if (ShowError(Link().Status())) Print(tr("Start"));
    });
}

void TFormUSBIO::StopClick() {
    Guarded([this] {
        commands_.Stop();
        if (ShowError(Link().Status())) Print(tr("Stop"));
    });
}

// Fills the same two fields that Set Clock reads, so a clock that was read can be edited and sent
// back.
void TFormUSBIO::ReadClockClick() {
    Guarded([this] {
        const DateTime clock = commands_.ReadClock();
        ShowLinkError();
        Control<QLineEdit>("EditDate")
            ->setText(QString::fromStdString(FormatDateTime(clock, DateTimeFormat::ShortDate)));
        Control<QLineEdit>("EditHour")
            ->setText(QString::fromStdString(FormatDateTime(clock, DateTimeFormat::HourMinute)));
    });
}

void TFormUSBIO::SetClockClick() {
    Guarded([this] {
        const QString date = Control<QLineEdit>("EditDate")->text();
        const QString hour = Control<QLineEdit>("EditHour")->text();
        // Parsed before the write: a date or time that is not valid sends nothing to the probe.
        const auto clock = ParseClockFields(ToCp1252(date), ToCp1252(hour));
        if (!clock) {
            return ShowErrorText(
                tr("'%1 %2' is not a valid date and time (dd/mm/yy hh:nn)").arg(date, hour));
        }
        commands_.WriteClock(*clock);
        if (ShowError(Link().Status())) Print(tr("Clock set to %1 %2").arg(date, hour));
    });
}

// The status goes to the Error line and the version to the Output box.
void TFormUSBIO::ReadVersionClick() {
    Guarded([this] {
        const std::string version = commands_.ReadVersion();
        ShowLinkError();
        Print(tr("Version PIC : ") + Q(version));
    });
}

void TFormUSBIO::ReadNumMeasClick() {
    Guarded([this] {
        const int n = commands_.ReadNumMeas();
        ShowLinkError();
        Print(tr("N = %1").arg(n));
    });
}

// Reads the parameter block while the callback moves the bar. A false result gives a fixed message
// in the Error line and goes back to the caller, which then leaves out its own message.
bool TFormUSBIO::ReadHeader() {
    progress_->setValue(0);
    const bool read = commands_.ReadHeader([this](int p) { progress_->setValue(p); });
    if (!read) ShowErrorText(tr("The parameter block could not be read"));
    return read;
}

void TFormUSBIO::ReadHeaderClick() {
    Guarded([this] {
        if (ReadHeader()) dialogs_.Information(this, QString::fromUtf8("Lecture header terminée"));
    });
}

// Only sets the flag. The running read gets a function that returns it and can stop when it next
// asks.
void TFormUSBIO::CancelReadClick() {
    cancelRequested_ = true;
}

// Reads the probe's memory into a file and has it converted. The outcomes are tested from the
// earliest stop to the latest: cancelled, not started, too few or no measurements, and only then
// the dump and its conversion.
void TFormUSBIO::ReadMeasClick() {
    Guarded([this] {
        PanelSink sink(progress_, bytes_);
        progress_->setValue(0);
        // Without this reset, an earlier cancel would end the new read at once.
        cancelRequested_ = false;
        cancelRead_->setEnabled(true);
        // Disables the cancel button when the action ends, be it by one of the returns below or by
        // an exception.
        struct Off {
            QPushButton* b;
            ~Off() { b->setEnabled(false); }
        } off{cancelRead_};
        const UsbTestCommands::MeasResult r =
            commands_.ReadMeas(sink, [this] { return cancelRequested_; });
        // Tested before `started`, so a cancelled read is reported as cancelled whether or not it
        // had begun.
        if (r.outcome == FlowOutcome::Cancelled) return ShowErrorText(tr("Memory read cancelled"));
        if (!r.started) {
            ShowLinkError();
            // The summary is looked up in this panel's part of the catalogue, since it arrives as
            // untranslated text.
            return ShowErrorText(Translated("kvo::TFormUSBIO", r.summary));
        }
        if (r.outcome == FlowOutcome::NotEnoughMeasurements)
            return ShowErrorText(tr("Not enough measurements ! (N = %1)").arg(r.count));
        if (r.outcome == FlowOutcome::MemoryEmpty)
            return ShowErrorText(tr("The probe memory is empty ! (N = %1)").arg(r.count));
        std::error_code ec;
        // With an error code, a file that cannot be measured raises no exception; the label then
        // shows 0.
        const auto received = std::filesystem::file_size(Link().ReadStreamPath(), ec);
        bytes_->setText(tr("Bytes received : %1").arg(ec ? 0 : received));
        // Printed before the conversion is looked at: if that fails, the user still learns where
        // the raw records are.
        Print(tr("Memory read: %1 records into %2").arg(r.count).arg(QStringFromPath(r.dump)));
        if (r.outcome == FlowOutcome::Loaded) {
            Print(tr("Converted into %1").arg(QStringFromPath(r.dataFile)));
            Print(Q(r.summary));
        } else {
            // The records were read but not loaded; the summary gives the reason, in the Error
            // line and not in the Output box.
            ShowErrorText(Q(r.summary));
        }
    });
}

}  // namespace kvo
