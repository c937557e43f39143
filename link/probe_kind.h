#pragma once
// What every probe link names the same way: which memory, and what answered.

namespace kvo {

// The probe's own memory, or the external memory module.
enum class Memory { Internal, External };

// A probe, or an external memory reader (which the probe commands refuse).
enum class ProbeKind { Probe, MemoryReader };

}  // namespace kvo
