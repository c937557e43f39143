#pragma once
// The line graph of the line charts: a plain one-pixel line drawn as the pixel spans it
// covers in each column (see LinePixels). This private drawing path exists for speed alone:
// in the chart-drawing benchmark (bench_display) QCustomPlot's own polyline takes 7-11 ms a
// line chart against about 2 ms for the spans, which puts the OK of the Display window above
// its target of a tenth of the time the file takes to load. Anything but a plain line (marks,
// fills, antialiasing, a selection, export to a vector format) is drawn by QCustomPlot's
// graph itself.

#include <qcustomplot.h>

#include <QRect>
#include <QVector>
#include <vector>

#include "display/chart_math.h"

namespace kvo {

class ChartLineGraph : public QCPGraph {
  public:
    ChartLineGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

  protected:
    void draw(QCPPainter* painter) override;

  private:
    // Whether this drawing is a plain one-pixel line that the spans draw the same.
    bool Plain(const QCPPainter* painter) const;

    std::vector<double> xs_, ys_;
    std::vector<PixelRect> rects_;
    QVector<QRect> qrects_;
};

}  // namespace kvo
