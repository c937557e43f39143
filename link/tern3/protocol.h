#pragma once
// The TERN3's wire constants: its USB vendor requests, the layout of its header packets and
// streams, and its 64-byte measurement records. The transport (pipes, silence, erase waits) is
// the one the QPX204 uses.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/tern3_record.h"
#include "link/usb_transport.h"

namespace kvo::tern3 {

namespace usb_request {
inline constexpr std::uint8_t kIdentification = 0x11;
inline constexpr std::uint8_t kDisconnect = 0x12;
inline constexpr std::uint8_t kRaz = 0x14;
inline constexpr std::uint8_t kStart = 0x15;
inline constexpr std::uint8_t kStop = 0x16;
inline constexpr std::uint8_t kReadSensor = 0x17;
inline constexpr std::uint8_t kReadVersion = 0x18;
inline constexpr std::uint8_t kWriteHT = 0x19;
inline constexpr std::uint8_t kSetLeds = 0x1A;
inline constexpr std::uint8_t kSetResults = 0x1D;
inline constexpr std::uint8_t kWriteHeader = 0x20;
inline constexpr std::uint8_t kReadHeader = 0x21;
inline constexpr std::uint8_t kDeleteHeader = 0x22;
inline constexpr std::uint8_t kReadNumMeas = 0x23;
inline constexpr std::uint8_t kReadMemory = 0x24;
inline constexpr std::uint8_t kDeleteMemory = 0x25;
inline constexpr std::uint8_t kWriteTime = 0x30;
inline constexpr std::uint8_t kWriteDate = 0x31;
inline constexpr std::uint8_t kReadTime = 0x32;
inline constexpr std::uint8_t kReadDate = 0x33;
inline constexpr std::uint8_t kWritePeriod = 0x40;
inline constexpr std::uint8_t kReadPeriod = 0x41;
inline constexpr std::uint8_t kWriteCycle = 0x42;
inline constexpr std::uint8_t kReadCycle = 0x43;
}  // namespace usb_request

// The LED modes of a calibration run.
inline constexpr int kLedsCounting = 1;
inline constexpr int kLedsIdle = 2;

// The transport's warnings as `tern3` shows them (Windows-1252).
inline constexpr std::string_view kUsbNotFoundText = "Le p\xE9riph\xE9rique USB est introuvable";
inline constexpr std::string_view kUsbCannotOpenText =
    "Impossible d'acc\xE9"
    "der aux pilotes USB";

inline constexpr UsbLinkProfile kUsbProfile{usb_request::kIdentification, usb_request::kDisconnect,
                                            kUsbNotFoundText, kUsbCannotOpenText};

// The header: one unit of 64 text fields.
inline constexpr int kHeaderFields = 64;
inline constexpr std::size_t kHeaderPacketSize = 64;
inline constexpr std::size_t kHeaderPacketText = 62;
inline constexpr int kHeaderPacketPauseMs = 5;
inline constexpr std::size_t kStreamPreamble = 64;     // bytes before the header or the records
inline constexpr std::size_t kHeaderRecordSize = 256;  // one field in the header stream
inline constexpr std::size_t kHeaderStreamSize =
    kStreamPreamble + kHeaderFields * kHeaderRecordSize;

// Field 21 of the header: the settling time of a calibration step, in seconds.
inline constexpr int kSettlingField = 21;
// Field 5: the next maintenance, "mm/yyyy".
inline constexpr int kNextMaintenanceField = 5;
// Fields 17, 19 and 20: the nominal, minimum and maximum high voltage, in volts.
inline constexpr int kNominalHtField = 17;
inline constexpr int kMinimumHtField = 19;
inline constexpr int kMaximumHtField = 20;

// The count travels in 16 bits.
inline constexpr int kMaxRecords = 65535;

inline constexpr int kDeleteHeaderTimeoutMs = 12000;
inline constexpr int kDeleteMemoryTimeoutMs = 180000;

}  // namespace kvo::tern3
