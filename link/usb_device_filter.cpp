/*
 * Reads the two optional USB ids from the settings file with one shared parser; a missing or empty
 * value becomes nullopt.
 */
#include <charconv>
#include <string>

#include "common/errors.h"
#include "common/ini_file.h"
#include "link/usb_device.h"

namespace kvo {

UsbDeviceFilter LoadUsbFilter(const std::filesystem::path& iniPath) {
    const IniDocument ini = IniDocument::Load(iniPath);
    auto id = [&](const char* key) -> std::optional<std::uint16_t> {
        const std::string text = ini.ReadString("USB", key, "");
        if (text.empty()) return std::nullopt;
        unsigned long v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
        // The parse must reach the end of the text, and from_chars takes no prefix: "1A2B" passes,
        // while "0x1A2B" stops at the x and throws.
        if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || v > 0xFFFF) {
            throw ConversionError("USB setting " + std::string(key) + " '" + text +
                                  "' is not a hexadecimal id");
        }
        return static_cast<std::uint16_t>(v);
    };
    return UsbDeviceFilter{id("VendorId"), id("ProductId")};
}

}  // namespace kvo
