/*
 * Wraps Qt's event delivery so that an exception thrown by a handler ends in a message box and
 * does not leave the event loop.
 */
#include "shared_windows/guarded_application_gui.h"

#include <QMessageBox>
#include <exception>

#include "common/cp1252.h"
#include "common/translated_text.h"
#include "common/user_dialogs.h"

namespace kvo {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QMessageBox::critical(activeWindow(), MessageTitle(), ErrorText(e));
    } catch (...) {
        QMessageBox::critical(activeWindow(), MessageTitle(),
                              QCoreApplication::translate(context_, unexpected_));
    }
    // After an error the event counts as not handled.
    return false;
}

}  // namespace kvo
