/*
 * Translates the flows' messages by looking them up under one context, and lists the same messages
 * for lupdate and for checks. The list takes no part in the lookup itself.
 */
#include "viewer/tern3_texts.h"

#include <QtGlobal>

#include "common/translated_text.h"

namespace kvo {

namespace {

// The macro leaves each literal as it is and only marks it for lupdate. The literal is the
// catalogue key, so a changed wording needs the same change where the flow gives it and in the
// catalogue.
const char* const kTexts[] = {
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Echec de connexion !"),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "La mémoire est vide !"),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Initialisation réussie"),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Erreur d'initialization"),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "La sonde ne répond plus"),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Lecture des paramètres..."),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Effacement des paramètres..."),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Envoi des paramètres..."),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Vérification des paramètres..."),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Effacement de la mémoire..."),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Le périphérique USB est introuvable"),
    QT_TRANSLATE_NOOP("kvo::Tern3Flows", "Impossible d'accéder aux pilotes USB"),
};

}  // namespace

QString Tern3Text(std::string_view text) {
    return Translated("kvo::Tern3Flows", text);
}

// Sets `count` to the array's size, now 12. The array is static, so the caller must not free it.
const char* const* Tern3FlowTexts(int& count) {
    count = static_cast<int>(std::size(kTexts));
    return kTexts;
}

}  // namespace kvo
