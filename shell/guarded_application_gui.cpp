/*
 * Turns an exception that escapes an event handler into an error box, so the event loop carries on
 * instead of the exception passing through Qt.
 */
#include "shell/guarded_application_gui.h"

#include <QMessageBox>
#include <exception>

#include "common/cp1252.h"
#include "common/translated_text.h"

namespace kvo {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), applicationDisplayName(), ErrorText(e));
    } catch (...) {
        QMessageBox::critical(activeWindow(), applicationDisplayName(),
                              QCoreApplication::translate(context_, unexpected_));
    }
    // Reached only after an exception; the event counts as not handled.
    return false;
}

}  // namespace kvo
