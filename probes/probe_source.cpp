/*
 * Opens the libusb device and checks and reads the files of a replay, turning file problems into
 * IoErrors that name the path.
 */
#include "probes/probe_source.h"

#include <fstream>
#include <iterator>

#include "common/errors.h"
#include "link/backends/libusb_device.h"

namespace kvo {

std::unique_ptr<UsbDevice> HardwareUsbDevice(const UsbDeviceFilter& filter) {
    return std::make_unique<LibusbDevice>(filter);
}

void CheckReplayParameters(const std::filesystem::path& parameters) {
    // With the error code overload, a failing file system query returns false instead of throwing
    // filesystem_error, so it ends in the same IoError.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(parameters, ec))
        throw IoError("Cannot open parameter file " + parameters.string());
}

std::vector<std::uint8_t> ReadReplayDump(const std::filesystem::path& dump) {
    std::ifstream in(dump, std::ios::binary);
    if (!in) throw IoError("Cannot open file " + dump.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kvo
