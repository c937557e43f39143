#pragma once
// TFormEchelle, the Scale window: exact limits for a line chart's value axis and for the time
// axis of every chart. It only shows and returns the texts; scale_limits.h reads and checks
// them.

#include <QDialog>

#include "display/chart_math.h"
#include "display/chart_windows.h"
#include "display/scale_limits.h"

class QLineEdit;

namespace kvo {

class TFormEchelle : public QDialog {
    Q_OBJECT
  public:
    // Filled with the chart's value limits (2 decimals) and time limits (chart keys).
    TFormEchelle(AxisSpan value, AxisSpan time, QWidget* parent = nullptr);

    ScaleTexts Texts() const;
    QLineEdit* ValueMin() const { return valueMin_; }
    QLineEdit* ValueMax() const { return valueMax_; }
    QLineEdit* TimeMin() const { return timeMin_; }
    QLineEdit* TimeMax() const { return timeMax_; }

  private:
    QLineEdit* valueMin_ = nullptr;
    QLineEdit* valueMax_ = nullptr;
    QLineEdit* timeMin_ = nullptr;
    QLineEdit* timeMax_ = nullptr;
};

}  // namespace kvo
