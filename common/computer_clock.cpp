/*
 * Splits the computer's local time into a DateTime, dropping the milliseconds.
 */
#include "common/computer_clock.h"

#include <QDateTime>

namespace kvo {

DateTime ComputerClock() {
    // Read once, so date and time agree at midnight.
    const QDateTime t = QDateTime::currentDateTime();
    return DateTime{t.date().year(), t.date().month(),  t.date().day(),
                    t.time().hour(), t.time().minute(), t.time().second()};
}

}  // namespace kvo
