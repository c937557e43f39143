/*
 * A child widget hidden until it is placed; mouse events pass through it, so the chart below keeps
 * its moves.
 */
#include "display/chart_cursor.h"

#include <QPainter>

namespace kvo {

ChartCursorLine::ChartCursorLine(QWidget* chart) : QWidget(chart) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ChartCursorLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
    p.drawLine(0, 0, 0, height() - 1);
}

}  // namespace kvo
