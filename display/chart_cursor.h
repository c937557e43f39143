#pragma once
// The cursor over a chart: a dashed line one pixel wide, a widget of its own so that moving
// it repaints only the columns it leaves and enters, from the chart's buffer, without drawing
// the chart again.

#include <QWidget>

namespace kvo {

class ChartCursorLine : public QWidget {
  public:
    explicit ChartCursorLine(QWidget* chart);

  protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace kvo
