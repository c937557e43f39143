#pragma once
// The language of the user interface: the French catalogue built into the program, loaded at
// start when the settings ask for French, and the library tables in the current language.

#include <QString>
#include <array>
#include <string>

#include "data/formulas.h"
#include "params/parameter_block.h"

class QCoreApplication;

namespace kvo {

// Installs the French catalogue of the program (and Qt's own French texts, for the standard
// dialogs, when the system has them). False when the program's catalogue is missing: the
// texts then stay English.
bool InstallFrenchTranslation(QCoreApplication& app);

// The labels of the parameter fields and the channel names, in the language installed (each
// label keeps its closing TAB).
FieldLabels TranslatedFieldLabels();
std::array<std::string, kChannelCount> TranslatedChannelNames();

}  // namespace kvo
