#pragma once
// A simulated QPX204 probe: master and up to 15 sensors, clock, both memory counters, the
// parameter block and the measurement memory, acquisition state, kind (probe or memory
// reader). It answers the probe's requests as the probe does; the front ends (USB, serial)
// carry them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/date_time.h"
#include "link/link_clock.h"
#include "link/usb_device.h"
#include "params/parameter_block.h"
#include "sim/sim_usb_probe.h"

namespace kvo::sim {

class Qpx204 : public SimUsbProbe {
  public:
    explicit Qpx204(LinkClock& clock);

    // A replay of a real probe: its parameter block and its raw memory dump (records of
    // (N+1) x 16 bytes; a trailing partial record is dropped).
    void LoadReplay(const ParameterBlock& block, std::span<const std::uint8_t> dump);
    // A realistic campaign: `records` measurements every `periodMinutes` from `start`.
    void GenerateCampaign(int sensors, int records, int periodMinutes, const DateTime& start,
                          unsigned seed = 1);

    bool memoryReader = false;  // kind 1: an external memory reader, not a probe
    std::string version = "15";
    int eraseHeaderMs = 2000;
    int eraseMemoryMs = 20000;
    // A fault: this field (unit, index) reads back with "?" appended, as from a probe that did
    // not take what was written.
    std::optional<std::pair<int, int>> alterOnRead;

    ParameterBlock& Parameters() { return block_; }
    const ParameterBlock& Parameters() const { return block_; }
    int Sensors() const;
    // Records of the internal (0) and external (1) memory.
    std::vector<std::uint8_t>& Memory(int memory) { return memory == 0 ? internal_ : external_; }
    int Count(int memory) const;
    DateTime Clock() const;
    void SetClock(const DateTime& dt);
    bool Acquiring() const { return acquiring_; }
    bool Busy() const;  // erasing: answers nothing

    // The streams the probe sends after its read requests.
    std::vector<std::uint8_t> HeaderStream() const;
    std::vector<std::uint8_t> MemoryStream(int memory) const;

    // USB requests (vendor, value 0, index 0). A request while erasing fails.
    UsbStatus VendorIn(std::uint8_t request, std::size_t length,
                       std::vector<std::uint8_t>& reply) override;
    UsbStatus VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) override;
    // Which stream the last read request started: 0 none, else the endpoint.
    std::uint8_t TakeStreamRequest(int& memory);
    SimStream TakeStream() override;
    std::string ProductName() const override { return "QPX204 Radon Probe"; }
    std::uint16_t ProductId() const override { return 0x0204; }
    std::uint8_t IdentificationRequest() const override;

    // The texts the probe keeps per field ("KEY;value;" for the master, "KEYj;value;" for
    // sensor j).
    std::string FieldText(int unit, int index) const;

  private:
    LinkClock& clock_;
    ParameterBlock block_;
    std::vector<std::uint8_t> internal_, external_;
    std::int64_t clockBaseSeconds_ = 0;  // probe time at clockSetAtMs_
    std::int64_t clockSetAtMs_ = 0;
    bool acquiring_ = true;
    std::int64_t busyUntilMs_ = 0;
    std::uint8_t pendingStream_ = 0;
    int pendingMemory_ = 0;
    // Master field texts arriving in several packets.
    std::string partialText_;
    int partialIndex_ = -1;
};

// Raw temperature code whose converted value is nearest to `celsius`.
std::uint16_t TemperatureCode(double celsius);

}  // namespace kvo::sim
