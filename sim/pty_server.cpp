#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace kvo::sim {

namespace {

void MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

}  // namespace

PtyServer::PtyServer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    char name[128];
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        if (master_ >= 0) close(master_);
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    slavePath_ = name;
    // Holding the slave open keeps the master usable while the program closes and reopens it.
    slaveKeepAlive_ = open(name, O_RDWR | O_NOCTTY);
    if (slaveKeepAlive_ < 0) {
        close(master_);
        throw std::runtime_error("cannot open " + slavePath_);
    }
    MakeRaw(slaveKeepAlive_);
    MakeRaw(master_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    probe_ = std::make_unique<Qpx204>(clock_);
    frontEnd_ = std::make_unique<Qpx204Serial>(*probe_, clock_);
}

PtyServer::~PtyServer() {
    Stop();
    if (slaveKeepAlive_ >= 0) close(slaveKeepAlive_);
    if (master_ >= 0) close(master_);
}

void PtyServer::Start() {
    if (thread_.joinable()) return;
    stop_ = false;
    thread_ = std::thread([this] { Run(stop_); });
}

void PtyServer::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void PtyServer::Run(const std::atomic<bool>& stop) {
    char buf[4096];
    using Clock = std::chrono::steady_clock;
    auto sendAt = Clock::now();
    auto receivedAt = Clock::now();
    bool idle = true;  // nothing was waiting to be sent at the last turn
    while (!stop) {
        // Wait for the host, or for the moment our next byte is due.
        int timeout = 20;
        const std::int64_t due = frontEnd_->NextOutputInMs();
        if (due >= 0) timeout = static_cast<int>(std::min<std::int64_t>(due, 20));
        if (baud_ > 0 && frontEnd_->HasOutput()) timeout = 1;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                if (baud_ > 0) {
                    // The host's bytes take their time on the wire too.
                    receivedAt = std::max(receivedAt, Clock::now()) +
                                 std::chrono::microseconds(n * 10'000'000LL / baud_);
                    std::this_thread::sleep_until(receivedAt);
                }
                bytesIn_ += static_cast<std::size_t>(n);
                frontEnd_->Receive(std::string_view(buf, static_cast<std::size_t>(n)));
            }
        }
        if (!frontEnd_->HasOutput()) {
            idle = true;
            continue;
        }
        std::size_t chunk = 4096;
        if (baud_ > 0) {
            // A byte is handed over once it has crossed the wire (10 bits a byte): the first
            // one a byte's time after there is something to send (a pause earns no credit),
            // then as many as the wire carried since (a loop turn takes a millisecond or more).
            const auto byteTime = std::chrono::microseconds(10'000'000LL / baud_);
            const auto now = Clock::now();
            if (idle) sendAt = std::max(sendAt, now) + byteTime;
            idle = false;
            if (now < sendAt) continue;
            const auto owedUs =
                std::chrono::duration_cast<std::chrono::microseconds>(now - sendAt).count();
            chunk = 1 + static_cast<std::size_t>(owedUs * baud_ / 10'000'000LL);
            sendAt +=
                std::chrono::microseconds(static_cast<long long>(chunk) * 10'000'000LL / baud_);
        }
        const std::string out = frontEnd_->TakeOutput(chunk);
        std::size_t off = 0;
        while (off < out.size() && !stop) {
            const ssize_t w = write(master_, out.data() + off, out.size() - off);
            if (w > 0) {
                off += static_cast<std::size_t>(w);
                bytesOut_ += static_cast<std::size_t>(w);
            } else if (errno == EAGAIN) {
                pollfd q{master_, POLLOUT, 0};
                poll(&q, 1, 10);
            } else {
                break;
            }
        }
    }
}

}  // namespace kvo::sim
