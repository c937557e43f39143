#pragma once
// The count-scale window of the HT calibration ("Echelle"): the limits of the count axis. In a
// namespace of its own: the supervisor's charts have a scale window of the same name.

#include <QDialog>

#include "common/user_dialogs.h"

class QLineEdit;
class QPushButton;

namespace kvo::viewer {

class TFormEchelle : public QDialog {
    Q_OBJECT
  public:
    explicit TFormEchelle(UserDialogs& dialogs, QWidget* parent = nullptr);

    // Prefills the boxes with the axis limits, rounded to whole counts.
    void ShowLimits(double minimum, double maximum);

    QLineEdit* MinimumEdit() const { return minimum_; }
    QLineEdit* MaximumEdit() const { return maximum_; }

  public slots:
    void OkClick();

  signals:
    // "OK" with a minimum below the maximum.
    void limitsChosen(double minimum, double maximum);

  private:
    UserDialogs& dialogs_;
    QLineEdit* minimum_;
    QLineEdit* maximum_;
};

}  // namespace kvo::viewer
