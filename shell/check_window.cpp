/*
 * Runs two hardware checks on a probe from one dialog: a sensor report read over USB, and an FTP
 * test started over USB whose output the probe prints on the serial port. OpenTests is the way in,
 * since it clears old results and opens that port before the window appears. Each check connects
 * over USB, sends its command through a short-lived UsbProbe and disconnects again. Ending the
 * dialog hides the monitor and closes the port.
 */
#include "shell/check_window.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/translated_text.h"
#include "link/qpx204/usb_commands.h"
#include "shell/serial_monitor_window.h"

namespace kvo {

namespace {

// Restores the cursor on every way out, an exception included.
class WaitCursor {
  public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. That is why
    // copying is forbidden below: a copy's destructor would pop a cursor it never pushed.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QLabel* Instructions(const QStringList& lines) {
    auto* label = new QLabel(lines.join('\n'));
    // Plain text keeps the leading spaces that align the continuation lines, which rich text would
    // collapse.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* Button(const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so without this, Enter in the sensor count field
    // would press one of them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormCheck::TFormCheck(ProbeLinks& links, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), links_(links), dialogs_(dialogs) {
    setObjectName("FormCheck");
    setWindowTitle(tr("Test functions"));

    memo_ = new QPlainTextEdit;
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    memo_->setFont(fixed);
    // The unit number and sixteen byte values of up to three digits, a column each: the four
    // lines of a report fit without scrolling, with room for the next report's first lines.
    const QFontMetricsF metrics(fixed);
    // A column is four digits wide: up to three for a value and at least one as the gap. The
    // minimum width below holds 1 + 16 = 17 such columns, that is 68 digits, plus a margin.
    memo_->setTabStopDistance(metrics.horizontalAdvance(QLatin1Char('0')) * 4);
    memo_->setMinimumWidth(static_cast<int>(metrics.horizontalAdvance(QLatin1Char('0')) * 4 * 17) +
                           30);
    memo_->setFixedHeight(static_cast<int>(metrics.lineSpacing() * 7) + 12);

    sensors_ = new QLineEdit("3");
    sensors_->setObjectName("EditSensors");
    // This only limits typing to two characters; the real range check is made in
    // CheckSensorsClick.
    sensors_->setMaxLength(2);
    sensors_->setFixedWidth(40);
    results_ = new QListWidget;
    results_->setObjectName("ListResult");
    results_->setFixedHeight(results_->fontMetrics().lineSpacing() * 4 + 12);  // three verdicts
    checkSensors_ = Button(tr("Check Sensors"), "ButtonCheckSensors");
    checkFtp_ = Button(tr("Check FTP"), "ButtonCheckFTP");
    close_ = Button(tr("Close"), "ButtonClose");
    connect(checkSensors_, &QPushButton::clicked, this, &TFormCheck::CheckSensorsClick);
    connect(checkFtp_, &QPushButton::clicked, this, &TFormCheck::CheckFTPClick);
    connect(close_, &QPushButton::clicked, this, &TFormCheck::CloseClick);

    auto* sensorGroup = new QGroupBox(tr(" Sensor Check "));
    auto* sensorLayout = new QVBoxLayout(sensorGroup);
    sensorLayout->addWidget(Instructions({tr("Before checking sensors :"), tr("* Stop the probe"),
                                          tr("* Enter the number of sensors")}));
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(tr("Number of sensors")));
    count->addWidget(sensors_);
    count->addStretch();
    sensorLayout->addLayout(count);
    sensorLayout->addWidget(new QLabel(tr("Result :")));
    sensorLayout->addWidget(results_);
    sensorLayout->addStretch();
    sensorLayout->addWidget(checkSensors_, 0, Qt::AlignRight);

    auto* ftpGroup = new QGroupBox(tr(" FTP Check "));
    auto* ftpLayout = new QVBoxLayout(ftpGroup);
    ftpLayout->addWidget(Instructions(
        {tr("Before a FTP check :"), tr("* Uncheck bits 12 and 13 on"),
         tr("   master configuration."), tr("* Initialize the probe on a "),
         tr("   1 minute period."), tr("* Wait for a few minutes."), tr("* Stop the probe.")}));
    ftpLayout->addStretch();
    ftpLayout->addWidget(checkFtp_, 0, Qt::AlignRight);

    auto* groups = new QHBoxLayout;
    groups->addWidget(sensorGroup, 1);
    groups->addWidget(ftpGroup, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addLayout(groups);
    layout->addLayout(bottom);
    resize(sizeHint());

    // The monitor works on the same port object that OpenTests opens and the handler below closes.
    // It is a child of this dialog and is deleted with it.
    monitor_ = new TFormSerialMonitor(links_.Serial().Port(), this);
    // However the window goes (Close or its close box), the port and the monitor go with it.
    connect(this, &QDialog::finished, this, [this] {
        monitor_->hide();
        links_.Serial().Port().Close();
    });
}

// Prepares and shows the dialog. A port that fails to open does not stop it, because the sensor
// check needs only USB.
void TFormCheck::OpenTests() {
    results_->clear();
    memo_->clear();
    SerialPort& port = links_.Serial().Port();
    // A port that is already open is kept as it is; Open is tried only otherwise.
    const bool portOpen = port.IsOpen() || port.Open(links_.Serial().PortName());
    // QDialog::open returns at once instead of waiting for the dialog to end, so the warning below
    // appears over a window that is already visible.
    open();
    if (!portOpen) {
        dialogs_.Warning(this, tr("The serial port %1 cannot be opened (%2): the FTP check will "
                                  "not show what the probe prints. The sensor check works over "
                                  "USB.")
                                   .arg(FromCp1252(links_.Serial().PortName()),
                                        Translated(Message(port.ErrorText()))));
    }
}

// Validates the count, reads the report and shows it in two places: the raw text is added to the
// memo, while the verdicts replace the previous list.
void TFormCheck::CheckSensorsClick() {
    bool isNumber = false;
    // Surrounding blanks are accepted, so " 3 " gives 3. Empty or non-numeric text clears
    // isNumber, and 0 or a negative number fails the range test.
    const int ncartes = sensors_->text().trimmed().toInt(&isNumber);
    if (!isNumber || ncartes < 1 || ncartes > kSensorReportMaxSensors) {
        dialogs_.Warning(this, tr("Number of sensors: enter a whole number from 1 to %1 (the "
                                  "probe reports on its first %1 sensors).")
                                   .arg(kSensorReportMaxSensors));
        return;
    }
    UsbLink& usb = links_.Usb();
    if (!usb.USB_ProbeConnect()) return;  // the transport has said what it could
    // Cleared only after a successful connection, so a refused count or a failed connection leaves
    // the previous verdicts on screen.
    results_->clear();
    std::optional<SensorReport> report;
    {
        // The inner block ends the wait cursor before any message box opens; the link is also
        // disconnected by then, so it is not held while the user reads the warning.
        WaitCursor wait;
        UsbProbe probe(usb);
        report = probe.USB_ProbeReadSensors(ncartes);
        usb.USB_ProbeDisconnect();
    }
    if (!report) {
        dialogs_.Warning(this, tr("The probe did not send its sensor report."));
        return;
    }
    std::string memo;
    // Carriage returns are dropped so that a CR LF pair counts as a single line break: "a\r\nb"
    // becomes "a\nb".
    for (char c : report->memo) {
        if (c != '\r') memo += c;
    }
    // textCursor returns a copy. Moving it to the end appends the report after earlier ones,
    // wherever the user has clicked or selected, and setTextCursor then brings the view to the new
    // text.
    QTextCursor cursor = memo_->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(FromCp1252(memo));
    memo_->setTextCursor(cursor);
    for (const Message& verdict : report->verdicts) results_->addItem(Translated(verdict));
}

// Starts the test and returns without a verdict of its own; the outcome has to be read in the
// monitor. It does not open the serial port, but relies on OpenTests having done so.
void TFormCheck::CheckFTPClick() {
    UsbLink& usb = links_.Usb();
    if (!usb.USB_ProbeConnect()) return;
    // Shown before the command is sent, so the window is already up when the probe starts
    // printing.
    monitor_->show();
    monitor_->raise();
    UsbProbe probe(usb);
    probe.USB_ProbeTestFTP();
    usb.USB_ProbeDisconnect();
}

// accept emits finished, which runs the clean-up connected in the constructor, as the close box
// does too.
void TFormCheck::CloseClick() {
    accept();
}

}  // namespace kvo
