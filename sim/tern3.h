#pragma once
// A simulated TERN3 probe: one detector behind a high-voltage supply, its clock, its 64-field
// header, period and cycles, a memory of 64-byte records, LEDs, and a counter whose rate
// follows the detector's plateau curve with Poisson noise. Counting time is the injected
// clock's time, so on a fake clock a counting phase of hours passes at once.

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "link/link_clock.h"
#include "link/tern3/usb_commands.h"
#include "sim/sim_usb_probe.h"

namespace kvo::sim {

// Counts per second of the detector against its high voltage: nothing below the threshold, a
// steep rise to the knee, a plateau rising slightly, and a second rise (spurious discharges)
// past the discharge onset.
struct PlateauCurve {
    double thresholdV = 700;
    double kneeV = 1000;
    double plateauRate = 20.0;    // counts per second at the knee
    double slopePer100V = 0.008;  // relative rise of the plateau per 100 V
    double dischargeV = 1780;
    double dischargeScaleV = 60;  // the second rise grows e-fold over this
    double Rate(double volts) const;
};

class Tern3 : public SimUsbProbe {
  public:
    explicit Tern3(LinkClock& clock, unsigned seed = 1);

    // A realistic campaign: `records` measurements of `periodSeconds` each from `start`.
    void GenerateCampaign(int records, std::uint32_t periodSeconds, int cycles,
                          const DateTime& start, unsigned seed = 1);
    // A replay of a real probe: its header and its raw memory dump "meas.tmp" (a trailing
    // partial record is dropped, as are records beyond 65,535).
    void LoadReplay(const tern3::Header& header, std::span<const std::uint8_t> dump);
    // The counting period and cycles the probe keeps beside its header.
    void SetCounting(std::uint32_t periodSeconds, int cycles) {
        period_ = periodSeconds;
        cycles_ = cycles;
    }

    std::string version = "12";
    int eraseHeaderMs = 2000;
    int eraseMemoryMs = 20000;
    PlateauCurve curve;

    tern3::Header& Header() { return header_; }
    std::vector<std::uint8_t>& Memory() { return memory_; }
    int Count() const;
    std::uint32_t Period() const { return period_; }
    int Cycles() const { return cycles_; }
    int HighVoltage() const { return highVoltage_; }
    int Leds() const { return leds_; }
    bool Counting() const { return counting_; }
    // The counter as it stands (counts of the phases stopped since the last reset).
    std::uint32_t Counter() const { return counter_; }
    DateTime Clock() const;
    void SetClock(const DateTime& dt);
    bool Busy() const;  // erasing: answers nothing

    std::vector<std::uint8_t> HeaderStream() const;
    std::vector<std::uint8_t> MemoryStream() const;

    UsbStatus VendorIn(std::uint8_t request, std::size_t length,
                       std::vector<std::uint8_t>& reply) override;
    UsbStatus VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) override;
    SimStream TakeStream() override;
    std::string ProductName() const override { return "TERN3 Radon Probe"; }
    std::uint16_t ProductId() const override { return 0x0303; }
    std::uint8_t IdentificationRequest() const override;

  private:
    // Adds the expected counts since the last call at the present HT.
    void Accumulate();
    void StopCounting();

    LinkClock& clock_;
    std::mt19937 rng_;
    tern3::Header header_;
    std::vector<std::uint8_t> memory_;
    std::uint32_t period_ = 3600;
    int cycles_ = 1;
    int highVoltage_ = 0;
    int leds_ = 0;
    bool counting_ = false;
    std::int64_t countedUntilMs_ = 0;
    double expected_ = 0;  // mean counts of the running phase so far
    std::uint32_t counter_ = 0;
    std::uint32_t result_ = 0;
    std::int64_t clockBaseSeconds_ = 0;
    std::int64_t clockSetAtMs_ = 0;
    std::int64_t busyUntilMs_ = 0;
    std::uint8_t pendingStream_ = 0;
    std::string partialText_;
    int partialField_ = -1;
};

}  // namespace kvo::sim
