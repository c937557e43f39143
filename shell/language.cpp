/*
 * Installs the French translators on the application and passes label tables and channel names
 * through the installed translation. The tables are built at the call, so a translator has to be
 * in place before they are asked for.
 */
#include "shell/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/translated_text.h"

namespace kvo {

namespace {

void TranslateLabels(LabelTable& table) {
    for (std::string& label : table) {
        std::string text = label;
        // The trailing tab is not part of the text to look up: "X\t" is looked up as "X" and gets
        // its tab back afterwards.
        const bool tab = !text.empty() && text.back() == '\t';
        if (tab) text.pop_back();
        label = TranslatedCp1252("kvo::ParameterLabels", text) + (tab ? "\t" : "");
    }
}

}  // namespace

bool InstallFrenchTranslation(QCoreApplication& app) {
    // Owned by the application: they live as long as it does.
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::French), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    // Installed last, so that our texts win over Qt's for the same button.
    auto* own = new QTranslator(&app);
    // Our own catalogue alone decides the result; without Qt's, the program goes on.
    if (!own->load(":/i18n/kvo_fr.qm")) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    return true;
}

FieldLabels TranslatedFieldLabels() {
    FieldLabels labels;
    TranslateLabels(labels.master);
    TranslateLabels(labels.sensor);
    return labels;
}

std::array<std::string, kChannelCount> TranslatedChannelNames() {
    std::array<std::string, kChannelCount> names = DefaultChannelNames();
    for (std::string& name : names) name = TranslatedCp1252("kvo::Channels", name);
    return names;
}

}  // namespace kvo
