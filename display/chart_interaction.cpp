// The chart area's answers to the user: the cursor and its readout, zoom and scroll kept in
// step, undo zoom, the Scale window, closing a window, marks.

#include <qcustomplot.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

#include "common/user_dialogs.h"
#include "display/chart_area.h"
#include "display/chart_cursor.h"
#include "display/chart_plot.h"
#include "display/chart_windows.h"
#include "display/scale_dialog.h"

namespace kvo {

// The lines are only hidden: MoveCursor places and shows the same widgets again.
void ChartArea::DeleteCursors() {
    for (ChartCursorLine* line : cursor_) line->hide();
}

// Watches the charts of the line windows and passes each event on, so the chart still handles it.
// The filter runs first, which lets a press choose the selection mode before the chart acts on it.
bool ChartArea::eventFilter(QObject* watched, QEvent* event) {
    for (int w = 0; w < kLineWindows; ++w) {
        if (watched != Chart(w)) continue;
        if (event->type() == QEvent::MouseMove && cursorEnabled_) {
            MoveCursor(w, static_cast<QMouseEvent*>(event)->pos().x());
        } else if (event->type() == QEvent::MouseButtonPress) {
            DeleteCursors();
            // The cursor stays away during a drag. The release brings it back, and so do
            // ZoomToRect and the paths of the Scale window, so it does not hang on that one event.
            cursorEnabled_ = false;
            // A drag in the plot draws the zoom rectangle; with Shift it moves the time span
            // instead. A press on an axis is left to the axis: its click opens "Scale".
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const bool pan = mouse->modifiers() & Qt::ShiftModifier;
            const bool inPlot = Chart(w)->axisRect()->rect().contains(mouse->pos());
            Chart(w)->setSelectionRectMode(pan || !inPlot ? QCP::srmNone : QCP::srmCustom);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            cursorEnabled_ = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartArea::MoveCursor(int w, int x) {
    QCustomPlot* chart = Chart(w);
    const QRect plot = chart->axisRect()->rect();
    // Beside the plot the cursor stays where it was last.
    if (x < plot.left() || x > plot.right()) return;
    DeleteCursors();
    // The same column in every visible chart: the windows share their width and time span.
    const double key = chart->xAxis->pixelToCoord(x);
    // Each chart has its own origin, so the column travels between them in screen coordinates.
    const int globalX = chart->mapToGlobal(QPoint(x, 0)).x();
    for (int v = 0; v < kChartWindows; ++v) {
        if (!shown_[static_cast<std::size_t>(v)]) continue;
        const QRect r = Chart(v)->axisRect()->rect();
        ChartCursorLine* line = cursor_[static_cast<std::size_t>(v)];
        line->setGeometry(Chart(v)->mapFromGlobal(QPoint(globalX, 0)).x(), r.top(), 1, r.height());
        line->show();
    }
    // When this fails the lines have already moved, but the series are not read and the boxes keep
    // their texts.
    if (!StoreUnchanged()) return;
    if (const auto readout = ReadCursor(series_, w, key)) ShowReadout(*readout);
}

void ChartArea::ClearReadout() {
    cursorTime_->clear();
    for (auto& window : readout_) {
        for (QLineEdit* box : window) box->clear();
    }
}

void ChartArea::ShowReadout(const CursorReadout& r) {
    cursorTime_->setText(QString::fromStdString(ChartKeyText(r.key)));
    for (std::size_t w = 0; w < kLineWindows; ++w) {
        if (!shown_[w]) continue;
        for (std::size_t u = 0; u < kUnitBoxes; ++u) {
            // A box without a value is overwritten too, so it cannot keep the number of the former
            // position.
            const auto& value = r.values[w][u];
            readout_[w][u]->setText(value ? QString::number(*value, 'f', decimals_[w])
                                          : tr("n.a."));
        }
    }
}

// A zoom decides the width of the time span: it is kept in `span_`, which Scrolled hands to
// ClampScroll and leaves unchanged. ApplyScale and UndoZoom set it as well.
void ChartArea::Zoomed(int w, double min, double max) {
    if (!(rangeEnd_ > rangeStart_)) return;  // a selection that holds nothing
    const AxisSpan s = ClampZoom({min, max}, rangeEnd_);
    span_ = s.max - s.min;
    Sync(w, s.min, s.max);
}

void ChartArea::Scrolled(int w, double min, double max) {
    if (!(rangeEnd_ > rangeStart_)) return;
    const AxisSpan s = ClampScroll({min, max}, rangeStart_, rangeEnd_, span_);
    Sync(w, s.min, s.max);
}

void ChartArea::ZoomToRect(int w, const QRect& rect, bool animate) {
    cursorEnabled_ = true;
    if (rect.width() < 3 || rect.height() < 3) return;  // a click, not a rectangle
    QCustomPlot* chart = Chart(w);
    const QRect r = rect.normalized();
    double x0 = chart->xAxis->pixelToCoord(r.left()), x1 = chart->xAxis->pixelToCoord(r.right());
    // Pixel rows grow downwards, so the bottom edge gives the lower value; the swaps below cover
    // an axis drawn in reverse.
    double y0 = chart->yAxis->pixelToCoord(r.bottom()), y1 = chart->yAxis->pixelToCoord(r.top());
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    zoomChart_ = w;
    // Taken from the axes as they stand, so a rectangle drawn during an animation goes on from the
    // range reached so far.
    zoomFrom_ = {chart->xAxis->range().lower, chart->xAxis->range().upper,
                 chart->yAxis->range().lower, chart->yAxis->range().upper};
    zoomTo_ = {x0, x1, y0, y1};
    // Without animation the counter starts one short of the end: the single ZoomStep call below
    // lands on the target and the timer is not started.
    zoomStep_ = animate ? 0 : kZoomSteps - 1;
    if (!zoomTimer_) {
        zoomTimer_ = new QTimer(this);
        zoomTimer_->setInterval(15);
        connect(zoomTimer_, &QTimer::timeout, this, &ChartArea::ZoomStep);
    }
    ZoomStep();
    if (zoomStep_ < kZoomSteps) zoomTimer_->start();
}

void ChartArea::ZoomStep() {
    ++zoomStep_;
    // The share of the way done, at most 1: at one half, a limit going from 100 to 300 stands at
    // 200.
    const double t = static_cast<double>(std::min(zoomStep_, kZoomSteps)) / kZoomSteps;
    std::array<double, 4> now{};
    for (std::size_t i = 0; i < 4; ++i) now[i] = zoomFrom_[i] + (zoomTo_[i] - zoomFrom_[i]) * t;
    QCustomPlot* chart = Chart(zoomChart_);
    // The value axis changes in the zoomed chart alone; the time span goes through Sync.
    chart->yAxis->setRange(now[2], now[3]);
    if (zoomStep_ >= kZoomSteps) {
        if (zoomTimer_) zoomTimer_->stop();
        // The last step uses the exact target rather than the interpolated one. Steps before it
        // skip Zoomed, so `span_` changes only here.
        Zoomed(zoomChart_, zoomTo_[0], zoomTo_[1]);  // the rule of a zoom: clamped, all in step
        chart->replot();
        return;
    }
    Sync(zoomChart_, now[0], now[1]);
}

void ChartArea::UndoZoom() {
    span_ = rangeEnd_ - rangeStart_;
    // Raised around all the axis changes, each of which signals a new range, and lowered only
    // after the last replot.
    syncing_ = true;
    std::vector<int> all;
    for (int w = 0; w < kChartWindows; ++w) {
        Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
        all.push_back(w);
    }
    // Refilled for the full time range before rescaling, because rescaleAxes fits the axes to the
    // points the graphs hold.
    Refill(all);
    for (int w = 0; w < kChartWindows; ++w) {
        if (w < kLineWindows) {
            Chart(w)->rescaleAxes();
            // rescaleAxes has fitted the time axis to the points too; the full range is put back
            // so that the windows stay in step.
            Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
        }
        Chart(w)->replot();
    }
    syncing_ = false;
}

void ChartArea::ScaleRefused() {
    dialogs_.Error(this, tr("Minimum value is greater than maximum value..."));
}

bool ChartArea::ApplyScale(int w, double vmin, double vmax, double hmin, double hmax) {
    cursorEnabled_ = true;
    const ScaleCheck check = CheckScale({{vmin, vmax}, {hmin, hmax}}, rangeStart_, rangeEnd_);
    if (!check.valueOk) {
        ScaleRefused();
        return false;
    }
    // Set before the time limits are judged, so a false result can still leave new value limits on
    // the axis.
    Chart(w)->yAxis->setRange(vmin, vmax);
    if (!check.timeOk) {
        ScaleRefused();
        return false;
    }
    span_ = check.time.max - check.time.min;
    Sync(w, check.time.min, check.time.max);
    return true;
}

bool ChartArea::ApplyScaleTexts(int w, const ScaleTexts& texts) {
    const ParsedScale parsed = ParseScale(texts);
    if (!parsed.limits) {
        dialogs_.Error(this,
                       tr("'%1' is not a valid value").arg(QString::fromStdString(parsed.badText)));
        // ApplyScale, which otherwise switches the cursor on again, is not reached from here.
        cursorEnabled_ = true;
        return false;
    }
    const ScaleLimits& l = *parsed.limits;
    return ApplyScale(w, l.value.min, l.value.max, l.time.min, l.time.max);
}

void ChartArea::AxisClicked(int w) {
    // The window opens with the ranges now on the axes; its texts are parsed only after it was
    // accepted.
    const auto y = YRange(w), x = XRange(w);
    TFormEchelle dialog({y[0], y[1]}, {x[0], x[1]}, this);
    if (dialog.exec() != QDialog::Accepted) {
        cursorEnabled_ = true;
        return;
    }
    ApplyScaleTexts(w, dialog.Texts());
}

void ChartArea::HideControls() {
    std::vector<QWidget*> controls = {cursorLabel_, cursorTime_, marks_};
    for (QToolButton* b : windowCloses_) controls.push_back(b);
    for (std::size_t w = 0; w < kLineWindows; ++w) {
        for (std::size_t u = 0; u < kUnitBoxes; ++u) {
            controls.push_back(squares_[w][u]);
            controls.push_back(readout_[w][u]);
        }
    }
    // The list holds just what this call hides, so ShowControls leaves alone what was hidden
    // before. A second call in between finds everything hidden and empties the list, so each call
    // needs its ShowControls before the next.
    hiddenControls_.clear();
    for (QWidget* c : controls) {
        if (!c->isHidden()) {
            hiddenControls_.push_back(c);
            c->hide();
        }
    }
}

void ChartArea::ShowControls() {
    for (QWidget* c : hiddenControls_) c->show();
    hiddenControls_.clear();
}

void ChartArea::CloseWindow(int w) {
    // MoveCursor and ShowReadout go by the same flag, so a closed window gets neither a line nor
    // values.
    shown_[static_cast<std::size_t>(w)] = false;
    Display_Windows();
}

void ChartArea::SetMarks(bool on) {
    DeleteCursors();
    // The default style draws no marks, which a ChartLineGraph needs for its fast spans; with
    // circles it falls back to QCustomPlot's own drawing.
    const QCPScatterStyle style =
        on ? QCPScatterStyle(QCPScatterStyle::ssCircle, 4) : QCPScatterStyle();
    for (int w = 0; w < kLineWindows; ++w) {
        for (int g = 0; g < Chart(w)->graphCount(); ++g) Chart(w)->graph(g)->setScatterStyle(style);
        Chart(w)->replot();
    }
}

}  // namespace kvo
