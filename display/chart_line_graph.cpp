#include "display/chart_line_graph.h"

namespace kvo {

bool ChartLineGraph::Plain(const QCPPainter* painter) const {
    const QCPAxis* k = keyAxis();
    const QCPAxis* v = valueAxis();
    return k != nullptr && v != nullptr && k->orientation() == Qt::Horizontal &&
           !painter->modes().testFlag(QCPPainter::pmVectorized) && !painter->antialiasing() &&
           lineStyle() == lsLine && scatterStyle().isNone() && brush().style() == Qt::NoBrush &&
           pen().style() == Qt::SolidLine && pen().widthF() <= 1 && !selected();
}

void ChartLineGraph::draw(QCPPainter* painter) {
    if (!Plain(painter)) {
        QCPGraph::draw(painter);
        return;
    }
    const QCPAxis* k = keyAxis();
    const QCPAxis* v = valueAxis();
    if (k->range().size() <= 0 || mDataContainer->isEmpty()) return;
    xs_.clear();
    ys_.clear();
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
        xs_.push_back(k->coordToPixel(it->key));
        ys_.push_back(v->coordToPixel(it->value));
    }
    // The rows the plot lets a layerable paint: its clip rectangle one row up (the top of the
    // value range maps to the row above the axis rectangle; its bottom, to the last row, lies
    // under the value axis' base line).
    const QRect clip = clipRect().translated(0, -1);
    LinePixels(xs_, ys_, {clip.x(), clip.y(), clip.width(), clip.height()}, rects_);
    qrects_.resize(static_cast<qsizetype>(rects_.size()));
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        qrects_[static_cast<qsizetype>(i)] =
            QRect(rects_[i].x, rects_[i].y, rects_[i].width, rects_[i].height);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(pen().color());
    painter->drawRects(qrects_.constData(), static_cast<int>(qrects_.size()));
}

}  // namespace kvo
