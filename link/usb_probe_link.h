/*
 * Adapts the USB link and the QPX204 commands to the ProbeLink interface: connecting,
 * disconnecting and releasing go to the UsbLink, the rest to a UsbProbe built on that same link,
 * so both share one connection. The link is borrowed and must outlive this object.
 */
#pragma once
// The probe bracket over USB.

#include "link/probe_link.h"
#include "link/usb_probe_commands.h"

namespace kvo {

class UsbProbeLink : public ProbeLink {
public:
    explicit UsbProbeLink(UsbLink& link) : link_(link), probe_(link) {}
    bool Connect() override { return link_.USB_ProbeConnect(); }
    bool Disconnect() override { return link_.USB_ProbeDisconnect(); }
    void Release() override { link_.USB_Free(); }
    int ReadKind() override { return probe_.USB_ProbeReadKind(); }
    bool ReadParameters(int memory, bool withVersion, ProbeParameters& out,
                        ParameterBlock& block) override {
        // Without withVersion the old out.version stays. Memory 0 sets internalCount, another
        // value externalCount, and the other count is left alone.
        if (withVersion) out.version = probe_.USB_ProbeReadVersion();
        (memory == 0 ? out.internalCount : out.externalCount) = probe_.USB_ProbeReadNumMeas(memory);
        // The result reports the header read alone.
        return probe_.USB_ProbeReadHeader(memory, block);
    }
    bool ReadMemory(int memory, int count, int sensors, const std::filesystem::path& dumpPath,
                    ReadingSink& sink, const CancelCheck& abort) override {
        return probe_.USB_ProbeReadMemory(memory, count, sensors, dumpPath, sink, abort);
    }
    DateTime ReadClock() override { return probe_.USB_ProbeReadClock(); }
    void Stop() override { probe_.USB_ProbeStop(); }
    UsbProbe& Probe() { return probe_; }

private:
    UsbLink& link_;
    UsbProbe probe_;
};

}  // namespace kvo
