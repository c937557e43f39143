#pragma once
// TFormSerialMonitor: what the probe prints on the serial port, shown as it arrives. While the
// window is shown, a timer takes every byte waiting at the port and appends it to the memo;
// while it is hidden the bytes stay for the serial link's own reads.

#include <QDialog>

#include "link/serial_port.h"

class QPlainTextEdit;
class QTimer;

namespace kvo {

class TFormSerialMonitor : public QDialog {
    Q_OBJECT
  public:
    // How often the port is looked at while the window is shown.
    static constexpr int kPollMs = 50;

    explicit TFormSerialMonitor(SerialPort& port, QWidget* parent = nullptr);

    QPlainTextEdit* Memo() const { return memo_; }

  public slots:
    // Appends what is waiting at the port (nothing when the window is hidden or the port
    // closed).
    void ComPortRxChar();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    SerialPort& port_;
    QPlainTextEdit* memo_;
    QTimer* timer_;
};

}  // namespace kvo
