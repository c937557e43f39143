#pragma once
// The probe operations of the USB test panel's "Test" page, one set per probe: the panel calls
// them one at a time and shows what came back, whichever probe is on the link.

#include <filesystem>
#include <memory>
#include <string>

#include "common/date_time.h"
#include "common/progress.h"
#include "data/measurement_store.h"
#include "flows/flow_outcome.h"
#include "link/reading_progress.h"
#include "link/tern3/usb_commands.h"
#include "link/usb_transport.h"
#include "params/parameter_block.h"

namespace kvo {

class UsbTestCommands {
  public:
    virtual ~UsbTestCommands() = default;
    virtual UsbLink& Link() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual DateTime ReadClock() = 0;
    virtual void WriteClock(const DateTime& clock) = 0;
    // The version text; the TERN3's command set has it from its last read, without asking.
    virtual std::string ReadVersion() = 0;
    virtual int ReadNumMeas() = 0;
    // False when the parameter block did not come (the link's status says why).
    virtual bool ReadHeader(const ProgressCallback& progress) = 0;

    struct MeasResult {
        bool started = false;  // false: the read did not start (the link's status says why)
        int count = 0;         // the count read before
        FlowOutcome outcome = FlowOutcome::CommunicationFailure;
        std::filesystem::path dump;      // the raw memory
        std::filesystem::path dataFile;  // what it was converted into
        // One line on the result, or why it failed (marked for translation in
        // "kvo::TFormUSBIO" when the read did not start).
        std::string summary;
    };
    // The memory read and its conversion, as the program's own read does them; `abort` stops
    // the read part-way (outcome Cancelled, nothing converted).
    virtual MeasResult ReadMeas(ReadingSink& sink, const CancelCheck& abort = {}) = 0;
};

// The QPX204's: memory 0, the header of unit selector 0, the data file of the working copy.
class Qpx204TestCommands : public UsbTestCommands {
  public:
    explicit Qpx204TestCommands(UsbLink& link) : link_(link) {}
    UsbLink& Link() override { return link_; }
    void Start() override;
    void Stop() override;
    DateTime ReadClock() override;
    void WriteClock(const DateTime& clock) override;
    std::string ReadVersion() override;
    int ReadNumMeas() override;
    bool ReadHeader(const ProgressCallback& progress) override;
    MeasResult ReadMeas(ReadingSink& sink, const CancelCheck& abort = {}) override;

  private:
    UsbLink& link_;
    ParameterBlock block_;
    bool headerRead_ = false;
    MeasurementStore store_;
};

// The TERN3's: its 64-byte records into "meas.tmp", then "data.txt".
class Tern3TestCommands : public UsbTestCommands {
  public:
    explicit Tern3TestCommands(tern3::UsbProbe& probe) : probe_(probe) {}
    UsbLink& Link() override { return probe_.Link(); }
    void Start() override { probe_.USB_ProbeStart(); }
    void Stop() override { probe_.USB_ProbeStop(); }
    DateTime ReadClock() override { return probe_.USB_ProbeReadClock(); }
    void WriteClock(const DateTime& clock) override { probe_.USB_ProbeWriteClock(clock); }
    std::string ReadVersion() override { return probe_.Values().version; }
    int ReadNumMeas() override;
    bool ReadHeader(const ProgressCallback& progress) override;
    MeasResult ReadMeas(ReadingSink& sink, const CancelCheck& abort = {}) override;

  private:
    tern3::UsbProbe& probe_;
};

}  // namespace kvo
