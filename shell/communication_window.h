#pragma once
// TFormCommunication: the user picks the link (serial port, modem or USB) and the ports.

#include <QDialog>
#include <filesystem>
#include <functional>

#include "link/comm_settings.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kvo {

class UsbLink;

// The port the serial link opens for a stored name: the name itself, except a fresh
// installation's "COM1" on a system without it, which means the first port there is.
std::string ResolveSerialPort(const std::string& stored);

class TFormCommunication : public QDialog {
    Q_OBJECT
  public:
    // `usb` checks for a probe when USB is chosen; `applied` runs after a stored OK with the
    // new settings (status bar, menus, serial port name).
    TFormCommunication(std::filesystem::path iniPath, UsbLink& usb, QWidget* parent = nullptr);

    // Reads the stored settings into the controls (creation and every showing).
    void LoadSettings(const CommSettings& settings);
    const CommSettings& Settings() const { return settings_; }
    std::function<void(const CommSettings&)> applied;
    // CommMode changes at once on OK, even when the USB check keeps the window open.
    std::function<void(CommMode)> modeChanged;

    QRadioButton* Item(CommMode mode) const;
    QComboBox* SerialPortBox() const { return serialPort_; }
    QComboBox* SerialBaudBox() const { return serialBaud_; }
    QGroupBox* SerialGroup() const { return serialGroup_; }
    QGroupBox* ModemGroup() const { return modemGroup_; }
    QPushButton* OkButton() const { return ok_; }

  public slots:
    void ChangeMode();
    void ButtonOKClick();

  private:
    static void Select(QComboBox* box, const std::string& text);
    std::filesystem::path iniPath_;
    UsbLink& usb_;
    CommSettings settings_;
    QButtonGroup* modes_;
    QRadioButton* items_[3];
    QGroupBox* serialGroup_;
    QGroupBox* modemGroup_;
    QComboBox* serialPort_;
    QComboBox* serialBaud_;
    QComboBox* modemPort_;
    QComboBox* modemBaud_;
    QPushButton* advanced_;
    QPushButton* ok_;
};

}  // namespace kvo
