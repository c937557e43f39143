#pragma once
// The pieces the chart area builds its charts from: a chart that can lay itself out without
// drawing, and the filled areas under the step lines of the strips.

#include <qcustomplot.h>

#include <QColor>
#include <vector>

namespace kvo {

// A chart that can lay itself out without drawing: the margins of the line charts are aligned
// before the one drawing they need.
class ChartPlot : public QCustomPlot {
  public:
    void Layout() { updateLayout(); }
    // While the chart area lays its windows out, a new size only takes effect: the area draws
    // every chart once when done.
    bool holdReplots = false;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Left axis labels as "# ### ##0.###" ("1 200").
class ChartValueTicker : public QCPAxisTicker {
  protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;
};

// The time axis: day, month and time, and the year too when the range spans more than one.
class ChartTimeTicker : public QCPAxisTickerDateTime {
  public:
    ChartTimeTicker();
    void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                  QVector<double>& ticks, QVector<double>* subTicks,
                  QVector<QString>* tickLabels) override;
};

// The filled areas under the step lines of a strip: a rectangle from 0 to the value of each
// step, under the lines. A private drawing path for speed: in the chart-drawing benchmark
// (bench_display) QCustomPlot's own fill of the sensors' four step graphs takes about 160 ms,
// against 2 ms for the whole strip drawn this way, and the OK of the Display window then takes
// several times its target (a tenth of the time the file takes to load).
class ChartStepAreas : public QCPLayerable {
  public:
    struct Area {
        QColor color;
        std::vector<double> keys, values;
    };
    explicit ChartStepAreas(QCustomPlot* plot) : QCPLayerable(plot, "grid") {}
    std::vector<Area> areas;

  protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        painter->setAntialiasing(false);
    }
    QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
    void draw(QCPPainter* painter) override;
};

}  // namespace kvo
