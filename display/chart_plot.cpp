/*
 * Adapts QCustomPlot through hooks the library calls as it resizes and draws: held resizes, filled
 * step areas, and labels for the value and time axes.
 */
#include "display/chart_plot.h"

#include <algorithm>
#include <cmath>

#include "display/chart_math.h"

namespace kvo {

void ChartPlot::resizeEvent(QResizeEvent* event) {
    if (!holdReplots) {
        QCustomPlot::resizeEvent(event);
        return;
    }
    // Takes the new size without the replot the base handler would ask for.
    setViewport(rect());
}

void ChartStepAreas::draw(QCPPainter* painter) {
    const QCPAxis* x = mParentPlot->xAxis;
    const QCPAxis* y = mParentPlot->yAxis;
    const double base = y->coordToPixel(0);
    for (const Area& a : areas) {
        // The last key only closes the step before it, so its own value is not drawn.
        for (std::size_t i = 0; i + 1 < a.keys.size(); ++i) {
            // NaN compares unequal to 0, hence its own test.
            if (!(a.values[i] != 0) || std::isnan(a.values[i])) continue;
            const double x0 = x->coordToPixel(a.keys[i]), x1 = x->coordToPixel(a.keys[i + 1]);
            const double top = y->coordToPixel(a.values[i]);
            // Pixel y grows downwards and negative values fall below the base line; min and max
            // keep the rectangle upright.
            painter->fillRect(
                QRectF(QPointF(x0, std::min(top, base)), QPointF(x1, std::max(top, base))),
                a.color);
        }
    }
}

QString ChartValueTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return QString::fromStdString(AxisNumberText(tick));
}

ChartTimeTicker::ChartTimeTicker() {
    setDateTimeSpec(Qt::UTC);
    setDateTimeFormat("dd/MM hh:mm");
}

void ChartTimeTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                               int precision, QVector<double>& ticks, QVector<double>* subTicks,
                               QVector<QString>* tickLabels) {
    // Set before the base call, which writes the labels with this format.
    setDateTimeFormat(SpansYears(range.lower, range.upper) ? "dd/MM/yy hh:mm" : "dd/MM hh:mm");
    QCPAxisTickerDateTime::generate(range, locale, formatChar, precision, ticks, subTicks,
                                    tickLabels);
}

}  // namespace kvo
