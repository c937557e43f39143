#pragma once
// The clock window of `tern3` ("Horloge"): the computer's clock beside the probe's before an
// initialization. "Modifier" sets the probe's clock, "Conserver" leaves it; both read the
// probe's parameters, put the launch date and time into the block and go on to the parameters
// window in the Initialization mode. "Annuler" only closes the window.

#include <QDialog>
#include <functional>

#include "common/date_time.h"
#include "common/user_dialogs.h"
#include "link/tern3/usb_commands.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kvo {

class TFormTern3Clock : public QDialog {
    Q_OBJECT
  public:
    TFormTern3Clock(tern3::UsbProbe& probe, UserDialogs& dialogs, QWidget* parent = nullptr);

    // The computer's clock (tests set their own).
    std::function<DateTime()> now;
    // Runs after "Modifier" or "Conserver" went through: the parameters window opens.
    std::function<void()> proceed;

    // The probe fields from `probeClock`, the system fields from the computer's clock; then
    // the window opens. The times shown are not refreshed while it is open.
    void ShowClocks(const DateTime& probeClock);

    QLineEdit* SystemDate() const { return systemDate_; }
    QLineEdit* SystemHour() const { return systemHour_; }
    QLineEdit* ProbeDate() const { return probeDate_; }
    QLineEdit* ProbeHour() const { return probeHour_; }
    QCheckBox* UseSystemClock() const { return useSystem_; }
    QPushButton* ModifyButton() const { return modify_; }
    QPushButton* KeepButton() const { return keep_; }
    QPushButton* CancelButton() const { return cancel_; }

  public slots:
    void ModifierClick();
    void ConserverClick();

  private:
    void Run(bool modify, QPushButton* button);
    tern3::UsbProbe& probe_;
    UserDialogs& dialogs_;
    QLineEdit *systemDate_, *systemHour_, *probeDate_, *probeHour_;
    QCheckBox* useSystem_;
    QPushButton *modify_, *keep_, *cancel_;
};

}  // namespace kvo
