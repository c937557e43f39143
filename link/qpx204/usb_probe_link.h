/*
 * Adapts the USB command set to the ProbeLink interface, so that a caller can work through the
 * same calls as over the serial link. Connecting, disconnecting and releasing go straight to the
 * UsbLink, and the probe's own commands go through a UsbProbe built on that same link. Memory
 * values are turned into the wire selector here.
 */
#pragma once
// The QPX204 bracket over USB.

#include "link/probe_link.h"
#include "link/qpx204/usb_commands.h"

namespace kvo {

class UsbProbeLink : public ProbeLink {
  public:
    // Both members refer to the caller's link, which must outlive this object.
    explicit UsbProbeLink(UsbLink& link) : link_(link), probe_(link) {}
    bool Connect() override { return link_.USB_ProbeConnect(); }
    bool Disconnect() override { return link_.USB_ProbeDisconnect(); }
    void Release() override { link_.USB_Free(); }
    ProbeKind ReadKind() override { return KindFromWire(probe_.USB_ProbeReadKind()); }
    bool ReadParameters(Memory memory, bool withVersion, ProbeParameters& out,
                        ParameterBlock& block, const ProgressCallback& progress = {}) override {
        // Version and counter are stored before the block is read, so they may already have
        // changed when this returns false. Without withVersion the old version text stays, and
        // only the counter of the chosen memory is updated.
        if (withVersion) out.version = probe_.USB_ProbeReadVersion();
        out.Counter(memory) = probe_.USB_ProbeReadNumMeas(MemorySelector(memory));
        return probe_.USB_ProbeReadHeader(MemorySelector(memory), block, progress);
    }
    // A USB read is not resumed (the interval request is the serial link's): no cut file.
    bool ReadMemory(Memory memory, int count, int sensors, const std::filesystem::path& dumpPath,
                    const std::filesystem::path& /*cutPath*/, ReadingSink& sink,
                    const CancelCheck& abort) override {
        return probe_.USB_ProbeReadMemory(MemorySelector(memory), count, sensors, dumpPath, sink,
                                          abort);
    }
    std::optional<int> ReadCounter(Memory memory) override {
        // Always holds a value: a failed request gives 0, not an empty optional.
        return probe_.USB_ProbeReadNumMeas(MemorySelector(memory));
    }
    DateTime ReadClock() override { return probe_.USB_ProbeReadClock(); }
    void WriteClock(const DateTime& clock) override { probe_.USB_ProbeWriteClock(clock); }
    void Stop() override { probe_.USB_ProbeStop(); }
    void Start() override { probe_.USB_ProbeStart(); }
    bool DeleteHeader() override { return probe_.USB_ProbeDeleteHeader(); }
    void WriteHeader(const ParameterBlock& block, const ProgressCallback& progress) override {
        probe_.USB_ProbeWriteHeader(block, progress);
    }
    // Reads the block alone; version and counters in the first argument are left as they are.
    bool ReadHeader(ProbeParameters& /*out*/, ParameterBlock& block,
                    const ProgressCallback& progress) override {
        return probe_.USB_ProbeReadHeader(MemorySelector(Memory::Internal), block, progress);
    }
    bool DeleteMemory() override { return probe_.USB_ProbeDeleteMemory(); }
    UsbProbe& Probe() { return probe_; }

  private:
    UsbLink& link_;
    UsbProbe probe_;
};

}  // namespace kvo
