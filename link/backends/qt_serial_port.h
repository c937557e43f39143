#pragma once
// The SerialPort seam on Qt SerialPort.

#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "link/serial_port.h"

class QSerialPort;

namespace kvo {

// The serial ports of this machine, by their system names ("/dev/ttyUSB0", "COM3").
std::vector<std::string> AvailableSerialPorts();

class QtSerialPort : public SerialPort {
  public:
    static constexpr int kBaudRate = 19200;

    QtSerialPort();
    ~QtSerialPort() override;
    bool Open(const std::string& name) override;
    void Close() override;
    bool IsOpen() const override;
    bool Write(std::string_view bytes) override;
    std::string Read(std::size_t count, const SerialTimeouts& timeouts, int boundMs) override;
    std::size_t ReadAppend(std::string& out, std::size_t count, const SerialTimeouts& timeouts,
                           int boundMs) override;
    std::size_t BytesWaiting(int waitMs) override;
    bool Failed() const override { return failed_; }
    std::string ErrorText() const override { return error_; }

  private:
    void NoteError();
    std::unique_ptr<QSerialPort> port_;
    QByteArray pending_;  // read from the port, not yet handed out from pendingPos_ on
    qsizetype pendingPos_ = 0;
    bool failed_ = false;
    std::string error_;
};

}  // namespace kvo
