/*
 * Drives a serial port with blocking calls on top of QSerialPort, without needing a Qt event loop.
 * Opening fixes the line at kBaudRate, 8 data bits, no parity, one stop bit and no flow control.
 * Incoming bytes pass through one buffer with a read offset, shared by reading and by the query
 * for waiting bytes, so a query loses nothing. Errors are kept as a flag and a text until the next
 * Open.
 */
#include "link/backends/qt_serial_port.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <filesystem>

#include "common/translatable.h"

namespace kvo {

std::vector<std::string> AvailableSerialPorts() {
    std::vector<std::string> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back(info.systemLocation().toStdString());
    return ports;
}

QtSerialPort::QtSerialPort() : port_(std::make_unique<QSerialPort>()) {}

QtSerialPort::~QtSerialPort() {
    Close();
}

// Takes the text from the port's current error, so it has to run before that error is cleared.
void QtSerialPort::NoteError() {
    failed_ = true;
    // The port vanishing under a read is a probe (or an adapter) unplugged.
    error_ = port_->error() == QSerialPort::ResourceError
                 ? std::string(KVO_TR_NOOP("kvo::Messages", "The probe was disconnected"))
                 : port_->errorString().toStdString();
}

bool QtSerialPort::Open(const std::string& name) {
    Close();
    failed_ = false;
    error_.clear();
    std::error_code ec;
    // With the error_code overload a path that cannot be examined gives false, not an exception,
    // and the open below reports the problem.
    if (std::filesystem::is_regular_file(name, ec)) {
        error_ = KVO_TR_NOOP("kvo::Messages", "not a serial port (a regular file)");
        return false;
    }
    port_->setPortName(QString::fromStdString(name));
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = port_->errorString().toStdString();
        return false;
    }
    if (!port_->setBaudRate(kBaudRate)) {
        // Opened, but no serial line: a device of another kind.
        error_ = KVO_TR_NOOP("kvo::Messages", "not a serial port");
        port_->close();
        return false;
    }
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal has no modem lines: these fail there, harmlessly.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    // Write and ReadAppend look at the port's error, so one left by the modem line calls would be
    // taken for a failed transfer.
    port_->clearError();
    pending_.clear();
    pendingPos_ = 0;
    return true;
}

// Leaves failed_ and error_ alone, so the reason for a failure can still be read after closing.
void QtSerialPort::Close() {
    if (port_->isOpen()) port_->close();
    pending_.clear();
    pendingPos_ = 0;
}

bool QtSerialPort::IsOpen() const {
    return port_->isOpen();
}

bool QtSerialPort::Write(std::string_view bytes) {
    if (!port_->isOpen()) {
        failed_ = true;
        error_ = "The port is not open";
        return false;
    }
    if (port_->write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        NoteError();
        return false;
    }
    // Wait until the bytes are handed to the port, bounded by their time on the wire.
    QElapsedTimer t;
    t.start();
    // Ten bits per byte with start and stop bit, doubled, plus one second: 192 bytes take 100 ms
    // at 19200 baud, so the bound is 1200 ms.
    const qint64 bound = 1000 + static_cast<qint64>(bytes.size()) * 10 * 1000 / kBaudRate * 2;
    while (port_->bytesToWrite() > 0) {
        // At least 1 ms, because Qt takes -1 as a wait without limit.
        if (!port_->waitForBytesWritten(
                static_cast<int>(std::max<qint64>(1, bound - t.elapsed())))) {
            if (t.elapsed() >= bound || port_->error() != QSerialPort::NoError) {
                NoteError();
                return false;
            }
        }
    }
    return true;
}

std::string QtSerialPort::Read(std::size_t count, const SerialTimeouts& timeouts, int boundMs) {
    std::string out;
    ReadAppend(out, count, timeouts, boundMs);
    return out;
}

// Appends up to count bytes and returns how many came; fewer means that time ran out or the port
// failed, which Failed() tells apart. With all three timeouts at 0, boundMs limits the call.
// Otherwise the limit is multiplier * count + constant: 2, 50 bytes and 100 give 200 ms.
std::size_t QtSerialPort::ReadAppend(std::string& out, std::size_t count,
                                     const SerialTimeouts& timeouts, int boundMs) {
    if (!port_->isOpen()) {
        failed_ = true;
        return 0;
    }
    // Fast path: everything asked for is already here.
    if (pending_.size() - pendingPos_ >= static_cast<qsizetype>(count)) {
        out.append(pending_.constData() + pendingPos_, count);
        pendingPos_ += static_cast<qsizetype>(count);
        return count;
    }
    const bool none = timeouts.interval == 0 && timeouts.multiplier == 0 && timeouts.constant == 0;
    const qint64 total =
        none ? boundMs
             : static_cast<qint64>(timeouts.multiplier) * static_cast<qint64>(count) +
                   timeouts.constant;
    QElapsedTimer all, gap;
    all.start();
    gap.start();
    std::size_t got = 0;
    while (got < count) {
        if (pendingPos_ >= pending_.size()) {
            // Replacing the buffer loses nothing, as this runs when all its bytes have been handed
            // out.
            pending_ = port_->readAll();
            pendingPos_ = 0;
        }
        if (pendingPos_ < pending_.size()) {
            // Taken from an offset: no shifting of what remains.
            const auto take = std::min<std::size_t>(
                count - got, static_cast<std::size_t>(pending_.size() - pendingPos_));
            out.append(pending_.constData() + pendingPos_, take);
            got += take;
            pendingPos_ += static_cast<qsizetype>(take);
            // The interval timeout measures silence since the last bytes, so it starts again here.
            gap.restart();
            continue;
        }
        qint64 left = total - all.elapsed();
        // The interval applies once a first byte has come; until then the total alone counts.
        if (!none && got > 0 && timeouts.interval > 0)
            left = std::min<qint64>(left, timeouts.interval - gap.elapsed());
        if (left <= 0) break;
        // Waits in slices of at most 50 ms and then works out the remaining time afresh.
        if (!port_->waitForReadyRead(static_cast<int>(std::min<qint64>(left, 50)))) {
            // A slice that ends without data sets TimeoutError, which is no failure of the port.
            if (port_->error() != QSerialPort::NoError &&
                port_->error() != QSerialPort::TimeoutError) {
                NoteError();
                break;
            }
        }
    }
    return got;
}

// Counts the bytes ready to read without consuming them. It waits, up to waitMs, when neither the
// buffer nor the port has any; a closed port gives 0.
std::size_t QtSerialPort::BytesWaiting(int waitMs) {
    if (!port_->isOpen()) return 0;
    if (pendingPos_ >= pending_.size()) {
        pending_ = port_->readAll();
        pendingPos_ = 0;
    }
    if (pendingPos_ >= pending_.size() && waitMs > 0 && port_->waitForReadyRead(waitMs)) {
        pending_ = port_->readAll();
        pendingPos_ = 0;
    }
    return static_cast<std::size_t>(pending_.size() - pendingPos_);
}

}  // namespace kvo
