/*
 * Lets the user choose the link to the probe and stores the choice. LoadSettings fills the
 * controls from a CommSettings and keeps a copy in settings_; the constructor does not call it, so
 * it must run before the window is shown. ButtonOKClick builds a new CommSettings on that copy,
 * looks for a probe if USB is chosen, saves, and only then calls applied and closes. Button ids
 * are the numeric values of CommMode, which ties ChangeMode and Item to the enum's order.
 */
#include "shell/communication_window.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/cp1252.h"
#include "common/translated_text.h"
#include "link/backends/qt_serial_port.h"
#include "link/usb_transport.h"

namespace kvo {

namespace {

QStringList SerialPorts() {
    QStringList ports;
    for (const std::string& port : AvailableSerialPorts()) ports << QString::fromStdString(port);
    return ports;
}

}  // namespace

// With COM3 and COM4 present, a stored "COM1" gives "COM3", while a stored "COM7" comes back
// unchanged although it is absent. With no ports at all "COM1" is returned as it is.
std::string ResolveSerialPort(const std::string& stored) {
    const QStringList ports = SerialPorts();
    if (stored == "COM1" && !ports.isEmpty() && !ports.contains("COM1"))
        return ToCp1252(ports.front());
    return stored;
}

namespace {

const QStringList kBaudRates = {"1200",  "2400",  "4800",  "9600",  "14400",
                                "19200", "38400", "57600", "115200"};

}  // namespace

TFormCommunication::TFormCommunication(std::filesystem::path iniPath, UsbLink& usb, QWidget* parent)
    : QDialog(parent), iniPath_(std::move(iniPath)), usb_(usb) {
    setWindowTitle(tr("Communications"));
    setModal(true);
    auto* typeGroup = new QGroupBox(tr(" Communication Type "));
    auto* typeLayout = new QVBoxLayout(typeGroup);
    modes_ = new QButtonGroup(this);
    // This order must match the enum's values 0, 1, 2: Item indexes items_ by the mode's value,
    // while the buttons are placed by loop position.
    const CommMode modes[3] = {CommMode::Serial, CommMode::Modem, CommMode::Usb};
    // The macro only marks the texts for translation; tr in the loop looks them up.
    const char* texts[3] = {QT_TR_NOOP("  Direct Serial Port Connexion"), QT_TR_NOOP("  Modem"),
                            QT_TR_NOOP("  USB")};
    for (int i = 0; i < 3; ++i) {
        items_[i] = new QRadioButton(tr(texts[i]));
        modes_->addButton(items_[i], static_cast<int>(modes[i]));
        typeLayout->addWidget(items_[i]);
    }
    // idClicked comes from user clicks, not from setChecked, which is why LoadSettings calls
    // ChangeMode itself.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int) { ChangeMode(); });

    serialGroup_ = new QGroupBox(tr(" Serial Port Properties "));
    serialPort_ = new QComboBox;
    serialPort_->setEditable(true);
    serialBaud_ = new QComboBox;
    auto* serialForm = new QFormLayout(serialGroup_);
    serialForm->addRow(tr("Port Number"), serialPort_);
    serialForm->addRow(tr("Baudrate"), serialBaud_);

    modemGroup_ = new QGroupBox(tr(" Modem Properties "));
    modemPort_ = new QComboBox;
    modemPort_->setEditable(true);
    modemBaud_ = new QComboBox;
    advanced_ = new QPushButton(tr("Advanced"));
    auto* modemForm = new QFormLayout(modemGroup_);
    modemForm->addRow(tr("Port Number"), modemPort_);
    modemForm->addRow(tr("Baudrate"), modemBaud_);
    modemForm->addRow(QString(), advanced_);

    ok_ = new QPushButton(tr("OK"));
    ok_->setDefault(true);  // Enter confirms
    auto* cancel = new QPushButton(tr("Cancel"));
    connect(ok_, &QPushButton::clicked, this, &TFormCommunication::ButtonOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(typeGroup);
    layout->addWidget(serialGroup_);
    layout->addWidget(modemGroup_);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

QRadioButton* TFormCommunication::Item(CommMode mode) const {
    return items_[static_cast<int>(mode)];
}

// The search is exact and case-sensitive: a stored "com3" is added beside a listed "COM3".
void TFormCommunication::Select(QComboBox* box, const std::string& text) {
    const QString t = FromCp1252(text);
    int i = box->findText(t);
    if (i < 0) {
        // A stored text that is not in the list (a port that is not plugged in, "COM1" on
        // this system) stays visible and selected rather than being lost.
        box->addItem(t);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void TFormCommunication::LoadSettings(const CommSettings& settings) {
    settings_ = settings;
    const QStringList ports = SerialPorts();
    for (QComboBox* box : {serialPort_, modemPort_}) {
        // Refilled on each load, so newly plugged ports appear and entries added by Select for
        // earlier settings go.
        box->clear();
        box->addItems(ports);
    }
    for (QComboBox* box : {serialBaud_, modemBaud_}) {
        box->clear();
        box->addItems(kBaudRates);
    }
    // A fresh installation names "COM1": on a system without it, the first port there is.
    if (settings.serialPort == "COM1" && !ports.isEmpty() && !ports.contains("COM1")) {
        // The same choice as ResolveSerialPort makes, so the box shows the port that will be
        // opened. The two conditions must stay alike.
        serialPort_->setCurrentIndex(0);
    } else {
        Select(serialPort_, settings.serialPort);
    }
    Select(serialBaud_, settings.serialBaud);
    Select(modemPort_, settings.modemPort);
    Select(modemBaud_, settings.modemBaud);
    Item(settings.mode)->setChecked(true);
    ChangeMode();
}

// With USB checked the id is 2 and both groups are disabled.
void TFormCommunication::ChangeMode() {
    const int id = modes_->checkedId();
    serialGroup_->setEnabled(id == 0);
    modemGroup_->setEnabled(id == 1);
}

void TFormCommunication::ButtonOKClick() {
    // Starting from the loaded copy keeps the value of any setting that has no control here.
    CommSettings s = settings_;
    s.mode = static_cast<CommMode>(modes_->checkedId());
    s.serialPort = ToCp1252(serialPort_->currentText());
    s.serialBaud = ToCp1252(serialBaud_->currentText());
    s.modemPort = ToCp1252(modemPort_->currentText());
    s.modemBaud = ToCp1252(modemBaud_->currentText());
    // Only the mode is taken over this early; the ports and rates reach settings_ after a
    // successful save.
    settings_.mode = s.mode;
    if (modeChanged) modeChanged(s.mode);
    if (s.mode == CommMode::Usb) {
        // A probe must answer before USB is stored; the transport has said why if not.
        const bool found = usb_.USB_Enumerate() && usb_.USB_Init();
        // This was only a test for presence, so the link is released whether or not a probe
        // answered.
        usb_.USB_Free();
        if (!found) return;
    }
    try {
        s.Save(iniPath_);
    } catch (const std::exception& e) {
        // After a failed save the window stays open, applied does not run and settings_ keeps its
        // former ports and rates.
        QMessageBox::critical(this, windowTitle(), ErrorText(e));
        return;
    }
    settings_ = s;
    if (applied) applied(s);
    accept();
}

}  // namespace kvo
