#pragma once
// The QPX204's wire constants: its USB vendor requests and stream layout, its device kinds,
// and the bounds of its serial command set.

#include <cstddef>
#include <cstdint>

#include "link/probe_kind.h"

namespace kvo {

namespace usb_request {
inline constexpr std::uint8_t kWriteTime = 0x11;
inline constexpr std::uint8_t kWriteDate = 0x12;
inline constexpr std::uint8_t kReadTime = 0x13;
inline constexpr std::uint8_t kReadDate = 0x14;
inline constexpr std::uint8_t kStart = 0x15;
inline constexpr std::uint8_t kStop = 0x16;
inline constexpr std::uint8_t kReadKind = 0x17;
inline constexpr std::uint8_t kWriteHeader = 0x18;
inline constexpr std::uint8_t kReadVersion = 0x19;
inline constexpr std::uint8_t kReadCountInternal = 0x1A;
inline constexpr std::uint8_t kReadCountExternal = 0x1B;
inline constexpr std::uint8_t kDeleteMemory = 0x1C;
inline constexpr std::uint8_t kDeleteHeader = 0x1D;
inline constexpr std::uint8_t kReadHeader = 0x20;
inline constexpr std::uint8_t kReadMemory = 0x22;
inline constexpr std::uint8_t kRazUsb = 0x26;
inline constexpr std::uint8_t kTestFtp = 0x27;
inline constexpr std::uint8_t kReadSensors = 0x30;
}  // namespace usb_request

inline constexpr int kMemoryReaderKind = 1;
inline constexpr int kDeleteHeaderTimeoutMs = 12000;
inline constexpr int kDeleteMemoryTimeoutMs = 180000;
inline constexpr int kHeaderPacketPauseMs = 5;
inline constexpr std::size_t kHeaderPacketSize = 64;
inline constexpr std::size_t kHeaderPacketText = 61;
inline constexpr std::size_t kStreamPreamble = 64;     // bytes before the header or the records
inline constexpr std::size_t kHeaderRecordSize = 256;  // one field in the header stream

// Record length L and stride S of the memory stream for N sensors: S is always beyond L.
inline std::size_t RecordLength(int sensors) {
    return static_cast<std::size_t>(sensors + 1) * 16;
}
inline std::size_t RecordStride(int sensors) {
    return (RecordLength(sensors) / 64 + 1) * 64;
}

// The memory selector and the kind as the wire carries them (USB and serial alike).
inline int MemorySelector(Memory memory) {
    return memory == Memory::Internal ? 0 : 1;
}
inline ProbeKind KindFromWire(int kind) {
    return kind == kMemoryReaderKind ? ProbeKind::MemoryReader : ProbeKind::Probe;
}

// Serial: ESC ends a transfer.
inline constexpr char kEscape = 0x1B;
// Bounds of the loops that read up to LF or ";" (a probe that never ends a line cannot hang
// the program).
inline constexpr std::size_t kCountLineBound = 16;
inline constexpr std::size_t kKeyBound = 32;
inline constexpr std::size_t kMasterValueReads = 245;  // a master value holds at most 243
inline constexpr std::size_t kSensorValueBound = 245;
// A probe counts its measurements in 16 bits.
inline constexpr std::int64_t kMaxSerialCount = 65535;
// The erase waits end after these, as on USB.
inline constexpr int kSerialDeleteHeaderBoundMs = 12000;
inline constexpr int kSerialDeleteMemoryBoundMs = 180000;

}  // namespace kvo
