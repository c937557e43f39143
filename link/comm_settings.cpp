/*
 * Loads and saves the communication settings in an INI file and answers, for a given mode, which
 * link to use and which text to show. The functions taking a mode keep no state, so callers pass
 * the current mode each time.
 */
#include "link/comm_settings.h"

#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/translatable.h"

namespace kvo {

namespace {
constexpr std::string_view kSection = "Communications";
}

// Passes each field's initial value as the fallback, so the defaults stand in one place, the
// struct.
CommSettings CommSettings::Load(const std::filesystem::path& iniPath) {
    const IniDocument ini = IniDocument::Load(iniPath);
    CommSettings s;
    s.serialPort = ini.ReadString(kSection, "ComNumberSerial", s.serialPort);
    s.serialBaud = ini.ReadString(kSection, "BaudRateSerial", s.serialBaud);
    s.modemPort = ini.ReadString(kSection, "ComNumberModem", s.modemPort);
    s.modemBaud = ini.ReadString(kSection, "BaudRateModem", s.modemBaud);
    // The number is parsed outside the INI reader, so text that is not a number throws here and no
    // settings are returned.
    const std::int64_t mode = ParseInteger(ini.ReadString(kSection, "Mode", "0"));
    // Any value other than 0 reaches the probe over USB for commands; keep it within the three.
    s.mode = mode == 0 ? CommMode::Serial : mode == 1 ? CommMode::Modem : CommMode::Usb;
    return s;
}

void CommSettings::Save(const std::filesystem::path& iniPath) const {
    IniDocument ini = IniDocument::LoadForUpdate(iniPath);
    // Writes the enum's number, so a file with mode 7, loaded as Usb, is saved with 2.
    ini.WriteInteger(kSection, "Mode", static_cast<int>(mode));
    ini.WriteString(kSection, "ComNumberSerial", serialPort);
    ini.WriteString(kSection, "BaudRateSerial", serialBaud);
    ini.WriteString(kSection, "ComNumberModem", modemPort);
    ini.WriteString(kSection, "BaudRateModem", modemBaud);
    ini.Save(iniPath);
}

std::string_view CommStatusText(CommMode mode) {
    switch (mode) {
        case CommMode::Serial:
            return KVO_TR_NOOP("kvo::Link", " *** Communication : RS232 *** ");
        case CommMode::Modem:
            return KVO_TR_NOOP("kvo::Link", " *** Communication : Modem *** ");
        case CommMode::Usb:
            return KVO_TR_NOOP("kvo::Link", " *** Communication : USB *** ");
    }
    // Reached for a value outside the enum; the switch has no default, so compilers can warn when
    // a new mode is not handled.
    return {};
}

std::string_view CommModeItemText(CommMode mode) {
    switch (mode) {
        case CommMode::Serial:
            return "  Direct Serial Port Connexion";
        case CommMode::Modem:
            return "  Modem";
        case CommMode::Usb:
            return "  USB";
    }
    return {};
}

LinkKind LinkForCommands(CommMode mode) {
    return mode == CommMode::Serial ? LinkKind::Serial : LinkKind::Usb;
}

// Differs from LinkForCommands in modem mode: commands go over USB there, while these reads have
// no link.
LinkKind LinkForHeaderReads(CommMode mode) {
    switch (mode) {
        case CommMode::Serial:
            return LinkKind::Serial;
        case CommMode::Usb:
            return LinkKind::Usb;
        case CommMode::Modem:
            return LinkKind::None;
    }
    return LinkKind::None;
}

bool IntervalReadEnabled(CommMode mode) {
    return mode != CommMode::Usb;
}

std::string DefaultSerialPortName() {
    return FirstSerialPortName();
}

}  // namespace kvo
