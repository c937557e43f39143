/*
 * Polls the serial port from a timer and appends the text found there to a read-only memo. Showing
 * the window starts the timer and hiding it stops it, so that a hidden monitor takes no bytes from
 * the port's other readers.
 */
#include "shell/serial_monitor_window.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "common/cp1252.h"

namespace kvo {

TFormSerialMonitor::TFormSerialMonitor(SerialPort& port, QWidget* parent)
    : QDialog(parent), port_(port) {
    setObjectName("FormRS232");
    setWindowTitle(tr("RS232 Communications"));
    memo_ = new QPlainTextEdit;
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    memo_->setFont(QFont("Monospace"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    resize(480, 300);
    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &TFormSerialMonitor::ComPortRxChar);
}

void TFormSerialMonitor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    timer_->start();
}

void TFormSerialMonitor::hideEvent(QHideEvent* event) {
    timer_->stop();
    QDialog::hideEvent(event);
}

void TFormSerialMonitor::ComPortRxChar() {
    // The slot is public and can be called without the timer, so it checks the window and the port
    // itself.
    if (!isVisible() || !port_.IsOpen()) return;
    const std::size_t waiting = port_.BytesWaiting(0);
    if (waiting == 0) return;
    // The bytes are there already: the read returns at once.
    std::string bytes = port_.Read(waiting, SerialTimeouts{}, 0);
    // The probe ends its lines with CR LF; the memo wants one line end.
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        // Dropping every CR, not just CR LF pairs, also handles a pair split between two polls.
        if (c != '\r') text += c;
    }
    if (text.empty()) return;
    QTextCursor cursor = memo_->textCursor();
    // The user may have clicked elsewhere in the memo; new text still goes at the end.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(FromCp1252(text));
    memo_->setTextCursor(cursor);
    memo_->ensureCursorVisible();
}

}  // namespace kvo
