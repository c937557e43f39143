#pragma once
// The user guide: an HTML page built into the program, in the language of the windows, shown
// in a window of its own (F1, or "User Guide" in the About window).

#include <QString>

class QWidget;

namespace kvo {

// Opens (or brings forward) the guide window of `parent` on `page` (a resource, e.g.
// ":/guide/kvo_en.html"). Returns the window.
QWidget* ShowUserGuide(QWidget* parent, const QString& page);

}  // namespace kvo
