#pragma once
// TFormCheck: the test functions of the probe menu's "Test". "Check Sensors" asks the probe
// for its sensor report over USB; "Check FTP" makes it run its FTP upload test while the
// serial monitor shows what it prints on the serial port, which stays open as long as this
// window is.

#include <QDialog>

#include "common/user_dialogs.h"
#include "probes/probe_links.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kvo {

class TFormSerialMonitor;

class TFormCheck : public QDialog {
    Q_OBJECT
  public:
    TFormCheck(ProbeLinks& links, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Opens the serial link's port on the port chosen in Communications (saying so plainly
    // when it cannot: the sensor check needs only USB), clears the results and opens the
    // window.
    void OpenTests();

    QPlainTextEdit* Memo() const { return memo_; }
    QLineEdit* SensorCount() const { return sensors_; }
    QListWidget* Results() const { return results_; }
    TFormSerialMonitor* SerialMonitor() const { return monitor_; }

  public slots:
    void CheckSensorsClick();
    void CheckFTPClick();
    void CloseClick();

  private:
    ProbeLinks& links_;
    UserDialogs& dialogs_;
    QPlainTextEdit* memo_;
    QLineEdit* sensors_;
    QListWidget* results_;
    QPushButton *checkSensors_, *checkFtp_, *close_;
    TFormSerialMonitor* monitor_;
};

}  // namespace kvo
