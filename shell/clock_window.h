#pragma once
// TFormClock: the probe's clock beside the computer's, before an initialization. Modify sets
// the probe's clock, Keep leaves it; both read the probe's parameters, write the launch date and
// time, and go on to the Parameters window in the Initialization mode.

#include <QDialog>
#include <functional>

#include "common/date_time.h"
#include "common/user_dialogs.h"
#include "probes/probe_links.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kvo {

class TFormClock : public QDialog {
    Q_OBJECT
  public:
    TFormClock(ParameterBlock& block, ProbeParameters& probe, ProbeLinks& links,
               UserDialogs& dialogs, QWidget* parent = nullptr);

    // The computer's clock (tests set their own).
    std::function<DateTime()> now;
    // Runs after Modify or Keep went through: opens the Parameters window.
    std::function<void()> proceed;

    // The probe fields from the probe's clock, the system fields from the computer's; then
    // the window opens. The time shown is not refreshed while it is open.
    void ShowClocks(const DateTime& probeClock);
    // The same for a clock that may not have read: then the probe fields hold the characters
    // the probe sent and a warning says that its clock must be set (Modify).
    void ShowClocks(const ProbeClockReading& probeClock);
    QLabel* ClockWarning() const { return warning_; }

    QLineEdit* ProbeDate() const { return probeDate_; }
    QLineEdit* ProbeHour() const { return probeHour_; }
    QLineEdit* SystemDate() const { return systemDate_; }
    QCheckBox* UseSystemClock() const { return useSystem_; }

  public slots:
    void ModifyClick();
    void KeepClick();

  private:
    void Run(bool modify);

    ParameterBlock& block_;
    ProbeParameters& probe_;
    ProbeLinks& links_;
    UserDialogs& dialogs_;
    QLineEdit *systemDate_, *systemHour_, *probeDate_, *probeHour_;
    QCheckBox* useSystem_;
    QPushButton *modify_, *keep_;
    QProgressBar* progress_;
    QLabel* warning_;
};

}  // namespace kvo
