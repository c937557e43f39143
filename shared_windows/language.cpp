#include "shared_windows/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/translated_text.h"

namespace kvo {

namespace {

// Qt's own texts on the standard buttons of our message boxes and dialogs, carried by our
// catalogue so that they are French even where the system has no French catalogue of Qt.
[[maybe_unused]] const char* const kQtButtonTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),     QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),   QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),  QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Open"),   QT_TRANSLATE_NOOP("QPlatformTheme", "Apply"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Abort"),  QT_TRANSLATE_NOOP("QPlatformTheme", "Retry"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Ignore"), QT_TRANSLATE_NOOP("QPlatformTheme", "Help"),
};

void TranslateLabels(LabelTable& table) {
    for (std::string& label : table) {
        std::string text = label;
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
