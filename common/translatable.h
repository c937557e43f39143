#pragma once
// Marks a text of the plain C++ libraries for translation without translating it: the text
// stays the English one here, and the windows translate it with its context when they show it
// (QCoreApplication::translate(context, text)). lupdate finds the marks
// (scripts/update-translations.sh passes -tr-function-alias QT_TRANSLATE_NOOP+=KVO_TR_NOOP).
//
// Contexts used by the libraries:
//   "kvo::Outcome"          the endings of the probe flows (flows/flow_outcome.cpp)
//   "kvo::ProbeSetup"       the set-up status texts and the link's messages
//   "kvo::Channels"         the display names of the channels (data/formulas.cpp)
//   "kvo::ParameterLabels"  the labels of the parameter fields (params/parameter_block.cpp)
//   "kvo::ParameterPage"    the captions of the parameter pages (params/parameter_pages.*)

#define KVO_TR_NOOP(context, text) text
