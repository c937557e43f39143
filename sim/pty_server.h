#pragma once
// Serves a simulated probe's serial front end on a pseudo-terminal: the program under test
// opens the slave path like any serial port; this side plays the probe on the master, in raw
// mode, optionally pacing its bytes at a baud rate.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "link/link_clock.h"
#include "sim/qpx204.h"
#include "sim/qpx204_serial.h"

namespace kvo::sim {

class PtyServer {
  public:
    // Opens the pseudo-terminal; throws std::runtime_error when impossible.
    PtyServer();
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    Qpx204& Probe() { return *probe_; }
    Qpx204Serial& FrontEnd() { return *frontEnd_; }
    // 0: as fast as the pty takes them; else bytes leave at this baud rate (10 bits a byte).
    // Paces both directions at `baud` (10 bits a byte): the probe's bytes leave, and the host's
    // arrive, no faster than a wire at that rate carries them. 0: as fast as the terminal goes.
    void SetPacing(int baud) { baud_ = baud; }
    // Bytes received from the host and sent to it since the start.
    std::size_t BytesIn() const { return bytesIn_; }
    std::size_t BytesOut() const { return bytesOut_; }

    // Serves until Stop() (in a thread of its own) or forever (Run, for the tool).
    void Start();
    void Stop();
    void Run(const std::atomic<bool>& stop);

  private:
    SteadyLinkClock clock_;
    std::unique_ptr<Qpx204> probe_;
    std::unique_ptr<Qpx204Serial> frontEnd_;
    int master_ = -1;
    int slaveKeepAlive_ = -1;
    std::string slavePath_;
    std::atomic<int> baud_{0};
    std::atomic<std::size_t> bytesIn_{0}, bytesOut_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace kvo::sim
