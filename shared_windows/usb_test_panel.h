#pragma once
// TFormUSBIO: the USB test panel, a diagnosis tool on our own USB stack (libusb, or the
// simulated probe with --demo), opened only by `kvo --usb-test-panel` or
// `tern3 --usb-test-panel`. It drives the stack and
// the probe's commands one at a time and shows what came back.
//
// Pages: "Device" (the devices our filter sees, open and close one), "Descriptor" (string,
// device and any standard descriptor), "Class or Vendor Request" (any control request with a
// data stage) and "Test" (the probe's operations). Left out because our stack has nothing
// honest behind them: plug-and-play notification and driver information (libusb offers
// neither here), interface and pipe binding (the link claims the one interface it uses),
// continuous pipe reads and writes, isochronous transfers, port cycling, frame numbers and
// power states. Standard requests (GET_STATUS, SET_FEATURE, CLEAR_FEATURE) go out from the
// request page with the type "Standard".

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <span>

#include "common/user_dialogs.h"
#include "flows/usb_test_commands.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kvo {

class TFormUSBIO : public QWidget {
    Q_OBJECT
  public:
    // `commands`: the probe's operations for the "Test" page, over the link it carries.
    TFormUSBIO(UsbTestCommands& commands, UserDialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* ErrorField() const { return error_; }
    QPlainTextEdit* Output() const { return output_; }
    QTabWidget* Pages() const { return pages_; }
    // The control of a page by its object name.
    template <typename T>
    T* Control(const char* name) const {
        return findChild<T*>(QString::fromLatin1(name));
    }

  public slots:
    void ClearErrorClick();
    void ClearOutputClick();
    // Device
    void EnumerateClick();
    void OpenClick();
    void CloseClick();
    // Descriptor
    void GetStringDescriptorClick();
    void GetDeviceDescriptorClick();
    void GetDescriptorClick();
    // Class or Vendor Request
    void SendRequestClick();
    // Test
    void ConnectClick();
    void DisconnectClick();
    void StartClick();
    void StopClick();
    void ReadClockClick();
    void SetClockClick();
    void ReadVersionClick();
    void ReadNumMeasClick();
    void ReadHeaderClick();
    void ReadMeasClick();
    void CancelReadClick();

  private:
    QWidget* DevicePage();
    QWidget* DescriptorPage();
    QWidget* RequestPage();
    QWidget* TestPage();
    void Print(const QString& line);
    void PrintDump(const QString& title, std::span<const std::uint8_t> bytes, std::size_t perLine);
    // The status text in the error field (cleared for success); true for success.
    bool ShowError(std::uint32_t status);
    void ShowErrorText(const QString& text);
    // The link's last status, as the probe commands left it.
    void ShowLinkError();
    bool ReadHeader();
    UsbLink& Link() { return commands_.Link(); }
    template <typename F>
    void Guarded(F&& action);

    UsbTestCommands& commands_;
    UserDialogs& dialogs_;

    QLineEdit* error_;
    QPlainTextEdit* output_;
    QTabWidget* pages_;
    QProgressBar* progress_ = nullptr;
    QLabel* bytes_ = nullptr;
    QPushButton* cancelRead_ = nullptr;
    bool cancelRequested_ = false;
};

}  // namespace kvo
