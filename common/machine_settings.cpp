#include "common/machine_settings.h"

#include <QSettings>

namespace kvo {

std::optional<std::string> ReadMachinePathValue() {
    // System scope: /etc/xdg/Brisel/KVO.conf on Linux, HKLM\Software\Brisel\KVO on Windows.
    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Brisel"),
                       QStringLiteral("KVO"));
    const QString key = QStringLiteral("Settings/Path");
    if (!settings.contains(key)) return std::nullopt;
    return settings.value(key).toString().toStdString();
}

}  // namespace kvo
