/*
 * Builds a column of time charts under one header and keeps them showing the same time span. The
 * constructor creates the widgets once, all hidden; DisplayCharts then reads the series for a time
 * range, prepares labels, pens and ranges, and ends in Display_Windows, which lays out, fills and
 * draws. Refill reduces the stored series to what the plot widths can show, so it has to run after
 * the layout and after each range change. A user's change of one time axis arrives through the
 * rangeChanged handler, and Sync copies a range to the shown charts. The syncing_ flag marks range
 * changes made by the code itself, so that they do not come back as user zooms.
 */
#include "display/chart_area.h"

#include <qcustomplot.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/cp1252.h"
#include "common/translated_text.h"
#include "data/formulas.h"
#include "display/chart_cursor.h"
#include "display/chart_line_graph.h"
#include "display/chart_plot.h"
#include "display/chart_windows.h"
#include "display/display_window.h"

namespace kvo {

namespace {

// In pixels, handed to LayoutCharts as the height of a strip window.
constexpr int kStripHeight = 32;
// Indexed by unit, so the order must match the graphs and colours: the sensors at 0 to 3, the
// master at 4. QT_TRANSLATE_NOOP only marks the texts for extraction; tr() in BuildHeader
// translates them, and finds them only while the context here equals the class's own.
const char* const kUnitNames[kUnitBoxes] = {QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #1"),
                                            QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #2"),
                                            QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #3"),
                                            QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #4"),
                                            QT_TRANSLATE_NOOP("kvo::ChartArea", "Master")};

// QColor::name() gives "#rrggbb", so any transparency of the colour is dropped.
QString SquareStyle(const QColor& c) {
    return "background-color: " + c.name() + "; border: 1px solid #555;";
}

// Returned without a parent: the caller must put it in a layout, whose widget then owns it.
QLabel* Square(const QColor& c) {
    auto* l = new QLabel;
    l->setFixedSize(12, 12);
    l->setStyleSheet(SquareStyle(c));
    return l;
}

}  // namespace

// The store, summaries and dialogs are held by reference and must outlive this widget. The header
// stays hidden until Display_Windows shows it, which is also what resizeEvent tests before laying
// anything out.
ChartArea::ChartArea(const MeasurementStore& store, const StoreSummaries& summaries,
                     UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), store_(store), summaries_(summaries), dialogs_(dialogs) {
    BuildHeader();
    for (int w = 0; w < kChartWindows; ++w) BuildWindow(w)->hide();
    header_->hide();
}

QCustomPlot* ChartArea::Chart(int w) const {
    return charts_[static_cast<std::size_t>(w)];
}

void ChartArea::BuildHeader() {
    header_ = new QGroupBox(this);
    auto* outer = new QVBoxLayout(header_);
    outer->setContentsMargins(6, 2, 6, 2);
    auto* h = new QHBoxLayout;
    period_ = new QLabel;
    cursorTime_ = new QLineEdit("01/01/2000 00:00");
    cursorTime_->setReadOnly(true);
    cursorTime_->setMinimumWidth(125);
    cursorTime_->setMaximumWidth(130);
    marks_ = new QCheckBox(tr("Marks"));
    // Set on the group box rather than on each label, so that its children inherit the smaller
    // size.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    header_->setFont(small);
    connect(marks_, &QCheckBox::toggled, this, &ChartArea::SetMarks);
    h->addWidget(period_);
    h->addSpacing(12);
    cursorLabel_ = new QLabel(tr("Cursor"));
    h->addWidget(cursorLabel_);
    h->addWidget(cursorTime_);
    h->addWidget(marks_);
    h->addStretch();
    // The legend row under it.
    auto* legendRow = new QHBoxLayout;
    // Gray is a placeholder; SetHeader colours the squares from the configuration at each display.
    for (int u = 0; u < kUnitBoxes; ++u) {
        legend_[static_cast<std::size_t>(u)] = Square(Qt::gray);
        legendRow->addWidget(legend_[static_cast<std::size_t>(u)]);
        legendRow->addWidget(new QLabel(tr(kUnitNames[u])));
        legendRow->addSpacing(8);
    }
    legendRow->addStretch();
    auto* headerRows = new QVBoxLayout;
    headerRows->setSpacing(2);
    headerRows->addLayout(h);
    headerRows->addLayout(legendRow);
    outer->addLayout(headerRows);
}

// Creates what both kinds of window share, then leaves the arrangement to the line or strip
// builder. The chart, label and close button have no parent until that builder places them.
QFrame* ChartArea::BuildWindow(int w) {
    const auto wi = static_cast<std::size_t>(w);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    windows_[wi] = frame;
    auto* chart = new ChartPlot;
    charts_[wi] = chart;
    chart->setNoAntialiasingOnDrag(true);
    // Lines of hundreds of thousands of points draw far faster without antialiasing.
    chart->setNotAntialiasedElements(QCP::aePlottables | QCP::aeFills);
    // One paint buffer, cleared and laid over the chart at every drawing (the cursor is a
    // widget of its own).
    chart->layer("overlay")->setMode(QCPLayer::lmLogical);
    // Stored before the builders run, since both take the label from measurement_ to place it.
    measurement_[wi] = new QLabel;
    QFont bold = measurement_[wi]->font();
    bold.setBold(true);
    measurement_[wi]->setFont(bold);
    auto* close = new QToolButton;
    close->setText(QString::fromUtf8("×"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this, w] { CloseWindow(w); });
    windowCloses_[wi] = close;
    chart->xAxis->setTicker(QSharedPointer<ChartTimeTicker>::create());
    if (w < kLineWindows) {
        BuildLineWindow(w, frame, close);
    } else {
        BuildStripWindow(w, frame, close);
    }
    // Made after the builder, when the chart already has its place in the frame.
    cursor_[wi] = new ChartCursorLine(chart);
    return frame;
}

void ChartArea::BuildLineWindow(int w, QFrame* frame, QToolButton* close) {
    const auto wi = static_cast<std::size_t>(w);
    QCustomPlot* chart = Chart(w);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(4, 2, 4, 2);
    auto* line = new QHBoxLayout;
    line->addWidget(measurement_[wi]);
    smoothingLabel_[wi] = new QLabel;
    line->addWidget(smoothingLabel_[wi]);
    line->addStretch();
    for (int u = 0; u < kUnitBoxes; ++u) {
        squares_[wi][static_cast<std::size_t>(u)] = Square(Qt::gray);
        auto* r = new QLineEdit;
        r->setReadOnly(true);
        r->setMaximumWidth(70);
        readout_[wi][static_cast<std::size_t>(u)] = r;
        line->addWidget(squares_[wi][static_cast<std::size_t>(u)]);
        line->addWidget(r);
    }
    line->addWidget(close);
    v->addLayout(line);
    v->addWidget(chart, 1);
    // The graph's constructor registers it with the plot, which owns it. Creation order makes the
    // graph index equal the unit index, and PrepareCharts and Refill rely on that.
    for (int u = 0; u < kUnitBoxes; ++u) {
        QCPGraph* g = new ChartLineGraph(chart->xAxis, chart->yAxis);
        g->setName(u < 4 ? tr("Probe #%1").arg(u + 1) : tr("Master"));
    }
    chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    chart->axisRect()->setRangeDrag(Qt::Horizontal);
    chart->axisRect()->setRangeZoom(Qt::Horizontal);
    // In this mode a drag draws a rectangle instead of moving the range, and QCustomPlot changes
    // no axis by itself: the accepted signal passes the pixels to ZoomToRect.
    chart->setSelectionRectMode(QCP::srmCustom);
    connect(chart->selectionRect(), &QCPSelectionRect::accepted, this,
            [this, w](const QRect& rect, QMouseEvent*) { ZoomToRect(w, rect); });
    chart->setToolTip(
        tr("Drag a rectangle to zoom, double-click to undo the zoom.\nWheel: zoom the time "
           "axis; Shift and drag: move along it.\nClick an axis to type its limits."));
    chart->yAxis->setTicker(QSharedPointer<ChartValueTicker>::create());
    ConnectLineChart(w);
}

// Mouse tracking delivers moves with no button pressed, and the event filter lets this widget see
// the chart's events first.
void ChartArea::ConnectLineChart(int w) {
    QCustomPlot* chart = Chart(w);
    chart->installEventFilter(this);
    chart->setMouseTracking(true);
    // The overload with the old range is needed to tell a zoom from a scroll by comparing the two
    // widths.
    connect(chart->xAxis, qOverload<const QCPRange&, const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this, w](const QCPRange& now, const QCPRange& before) {
                if (syncing_) return;
                // A scroll can alter the width slightly by rounding, hence the relative tolerance.
                // For a one-day span of 86,400 s it is 0.0864 s: a new width of 86,400.05 counts
                // as a scroll, 86,401 as a zoom. Spans under 1 s use a fixed 1e-6.
                if (std::abs(now.size() - before.size()) > 1e-6 * std::max(1.0, before.size())) {
                    Zoomed(w, now.lower, now.upper);
                } else {
                    Scrolled(w, now.lower, now.upper);
                }
            });
    connect(chart, &QCustomPlot::axisClick, this,
            [this, w](QCPAxis*, QCPAxis::SelectablePart, QMouseEvent*) { AxisClicked(w); });
    connect(chart, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { UndoZoom(); });
}

void ChartArea::BuildStripWindow(int w, QFrame* frame, QToolButton* close) {
    const auto wi = static_cast<std::size_t>(w);
    QCustomPlot* chart = Chart(w);
    // The strip's chart spans the frame like the line charts' so that times line up; its
    // label and close button sit over it.
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(chart, 1);
    // Label and button are children of the chart and outside any layout, so they are positioned by
    // hand. Changing the parent hides a widget, hence the show() calls.
    measurement_[wi]->setParent(chart);
    measurement_[wi]->move(4, 2);
    // Lets mouse events over the label through to the chart beneath.
    measurement_[wi]->setAttribute(Qt::WA_TransparentForMouseEvents);
    measurement_[wi]->show();
    close->setParent(chart);
    close->show();
    // The strip arrays start at 0, so window 3 uses slot 0 and window 4 slot 1.
    closeButtons_[wi - kLineWindows] = close;
    const int series = SeriesCount(w);
    for (int u = 0; u < series; ++u) {
        QCPGraph* g = chart->addGraph();
        g->setName(w == 3 ? tr("Probe #%1").arg(u + 1) : tr("Control Data General"));
        // Each value holds from its own time until the next point.
        g->setLineStyle(QCPGraph::lsStepLeft);
    }
    // One area per graph, created here because PrepareCharts and Refill index them by series
    // without checking.
    areas_[wi - kLineWindows] = new ChartStepAreas(chart);
    areas_[wi - kLineWindows]->areas.resize(static_cast<std::size_t>(series));
    chart->xAxis->setVisible(false);
    chart->yAxis->setVisible(false);
    // Stays fixed: the rescaling in Display_Windows covers the line charts only.
    chart->yAxis->setRange(0, w == 3 ? 4 : 1);
    // Automatic margins would overwrite the left and right ones that AlignStrips copies from the
    // line charts.
    chart->axisRect()->setAutoMargins(QCP::msNone);
    chart->axisRect()->setMargins(QMargins(0, 1, 0, 1));
}

std::array<double, 2> ChartArea::XRange(int w) const {
    const QCPRange r = Chart(w)->xAxis->range();
    return {r.lower, r.upper};
}

std::array<double, 2> ChartArea::YRange(int w) const {
    const QCPRange r = Chart(w)->yAxis->range();
    return {r.lower, r.upper};
}

// The order matters: the series must exist before Display_Windows refills from them, and
// PrepareCharts must first set the shown flags, ranges and rescale_ that the layout reads.
void ChartArea::DisplayCharts(const DisplayConfig& config, const AppliedNumbers& numbers,
                              const TimeRange& range, const std::string& probeNumber,
                              const std::string& period, bool english) {
    config_ = config;
    ClearReadout();
    // Axis changes made here are not the user's zoom or scroll.
    syncing_ = true;
    SetHeader(config, numbers, probeNumber, period, english);
    rangeStart_ = Key(range.start);
    rangeEnd_ = Key(range.end);
    span_ = rangeEnd_ - rangeStart_;
    series_ = BuildChartSeries(store_, summaries_, config, numbers, range);
    PrepareCharts(config);
    Display_Windows();  // lays out and draws
    syncing_ = false;
}

void ChartArea::SetHeader(const DisplayConfig& config, const AppliedNumbers& numbers,
                          const std::string& probeNumber, const std::string& period, bool english) {
    header_->setTitle(tr("Probe #") + FromCp1252(probeNumber));
    period_->setText(FromCp1252(PeriodLabel(period, numbers.summed, english)));
    for (std::size_t u = 0; u < kUnitBoxes; ++u) {
        legend_[u]->setStyleSheet(SquareStyle(ColorFromBgr(config.UnitColor(static_cast<int>(u)))));
        // The squares beside the readouts take the legend's style, so a unit has one colour
        // throughout.
        for (auto& row : squares_) row[u]->setStyleSheet(legend_[u]->styleSheet());
    }
}

// Empties all graphs, hidden windows included, so no points of an earlier display remain in them.
// Only shown windows get new pens and texts beyond the measurement name.
void ChartArea::PrepareCharts(const DisplayConfig& config) {
    const auto& names = DefaultChannelNames();
    for (int w = 0; w < kChartWindows; ++w) {
        const auto wi = static_cast<std::size_t>(w);
        shown_[wi] = config.Shown(w);
        QCustomPlot* chart = charts_[wi];
        for (int g = 0; g < chart->graphCount(); ++g) chart->graph(g)->data()->clear();
        // Channels count from 1 and the names from 0: channel 5 reads names[4]. The clamp keeps an
        // out-of-range number inside the table, so 0 shows the first name.
        const int c = config.Channel(w);
        measurement_[wi]->setText(Translated(
            "kvo::Channels", names[static_cast<std::size_t>(std::clamp(c, 1, kChannelCount) - 1)]));
        // A strip's label is in no layout and would otherwise keep the size of its previous text.
        measurement_[wi]->adjustSize();
        if (!shown_[wi]) continue;
        chart->xAxis->setRange(rangeStart_, rangeEnd_);
        if (w < kLineWindows) {
            smoothingLabel_[wi]->setText(tr("Smoothing = ") +
                                         QString::fromStdString(config.smoothing[wi]));
            decimals_[wi] = std::max(0, ReadoutDecimals(c));
            for (int u = 0; u < kUnitBoxes; ++u) {
                chart->graph(u)->setPen(QPen(ColorFromBgr(config.UnitColor(u)), 1));
            }
            rescale_ = true;  // once the data are in, after the layout
            continue;
        }
        for (int g = 0; g < chart->graphCount(); ++g) {
            // The sensors' strip has a colour per graph, the other strip the master's.
            const QColor color = ColorFromBgr(config.UnitColor(w == 3 ? g : kMasterBox));
            chart->graph(g)->setPen(QPen(color, 1));
            QColor fillColor = color;
            // Roughly 55 % opaque (140 of 255), so what lies behind the fill still shows through.
            fillColor.setAlpha(140);
            areas_[wi - kLineWindows]->areas[static_cast<std::size_t>(g)].color = fillColor;
        }
    }
    // Hidden charts get the range too, so all of them start from the same time span.
    for (int w = 0; w < kChartWindows; ++w) Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
    // Read from the box, so the user's choice carries over to new data. A default scatter style
    // draws no marks.
    const QCPScatterStyle marks =
        marks_->isChecked() ? QCPScatterStyle(QCPScatterStyle::ssCircle, 4) : QCPScatterStyle();
    for (int w = 0; w < kLineWindows; ++w) {
        for (int g = 0; g < Chart(w)->graphCount(); ++g) Chart(w)->graph(g)->setScatterStyle(marks);
    }
}

void ChartArea::AlignStrips() {
    // Every chart gets the widest left and right plot margins of the shown line charts, so
    // that one time stands at one column in all of them.
    int left = 50, right = 10;
    bool any = false;
    for (int w = 0; w < kLineWindows; ++w) {
        if (!shown_[static_cast<std::size_t>(w)]) continue;
        QCPAxisRect* r = Chart(w)->axisRect();
        // Automatic margins are turned back on to measure what the current labels need, since the
        // previous pass left the sides fixed.
        r->setAutoMargins(QCP::msAll);
        charts_[static_cast<std::size_t>(w)]->Layout();
        left = any ? std::max(left, r->margins().left()) : r->margins().left();
        right = any ? std::max(right, r->margins().right()) : r->margins().right();
        any = true;
    }
    for (int w = 0; w < kLineWindows; ++w) {
        if (!shown_[static_cast<std::size_t>(w)]) continue;
        QCPAxisRect* r = Chart(w)->axisRect();
        // The sides are now fixed at the common widths, while top and bottom still follow the
        // labels.
        r->setAutoMargins(QCP::msTop | QCP::msBottom);
        r->setMargins(QMargins(left, r->margins().top(), right, r->margins().bottom()));
        Chart(w)->replot();
    }
    for (int w = kLineWindows; w < kChartWindows; ++w) {
        QCustomPlot* strip = Chart(w);
        strip->axisRect()->setMargins(QMargins(left, 1, right, 1));
        strip->replot();
        QToolButton* close = closeButtons_[static_cast<std::size_t>(w - kLineWindows)];
        // Repositioned at each layout as the strip's width changes: at 800 pixels with a button 20
        // wide, x is 778.
        close->move(strip->width() - close->sizeHint().width() - 2, 0);
        close->show();
        // Keeps the button above the chart's other child widgets, so it stays clickable.
        close->raise();
    }
}

// Runs for new data and for each resize. Geometry comes first, then the data for the resulting
// widths, then the value axes, and last the common margins with the drawing.
void ChartArea::Display_Windows() {
    DeleteCursors();
    header_->show();
    header_->setGeometry(4, 0, width() - 8, header_->sizeHint().height());
    ChartLayoutInput in;
    in.height = height();
    in.headerHeight = header_->height();
    in.stripHeight = kStripHeight;
    in.shown = shown_;
    const ChartLayout l = LayoutCharts(in);
    // Set while geometry and data are changing and released before AlignStrips, whose replots draw
    // the finished state.
    for (ChartPlot* chart : charts_) chart->holdReplots = true;
    std::vector<int> shownCharts;
    for (std::size_t w = 0; w < kChartWindows; ++w) {
        if (!shown_[w]) {
            windows_[w]->hide();
            continue;
        }
        windows_[w]->setGeometry(4, l.top[w], width() - 8, l.height[w]);
        windows_[w]->show();
        if (windows_[w]->layout() != nullptr)
            windows_[w]->layout()->activate();  // the chart's width now
        shownCharts.push_back(static_cast<int>(w));
    }
    // What each chart shows depends on its width: filled once laid out. A short chart carries
    // fewer value labels, so that they never run into each other.
    for (int w = 0; w < kLineWindows; ++w) {
        Chart(w)->yAxis->ticker()->setTickCount(
            AxisTickCount(l.height[static_cast<std::size_t>(w)] - 60));
    }
    Refill(shownCharts);
    for (ChartPlot* chart : charts_) chart->holdReplots = false;
    // Done once per DisplayCharts, so a later resize keeps the value range the user zoomed to. It
    // follows Refill because rescaling measures the points in the graphs.
    if (rescale_) {
        rescale_ = false;
        for (int w = 0; w < kLineWindows; ++w) {
            if (!shown_[static_cast<std::size_t>(w)]) continue;
            Chart(w)->rescaleAxes();
            // rescaleAxes also fits the time axis to the data; this restores the full requested
            // range, including parts without measurements.
            Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
        }
    }
    AlignStrips();
}

void ChartArea::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (header_->isVisible()) Display_Windows();
}

// Compares the store's generation with the one the series were built from. On a mismatch the
// series, graphs and strip areas are emptied, so nothing outdated is drawn.
bool ChartArea::StoreUnchanged() {
    if (store_.Generation() == series_.generation) return true;
    // The old number is put back into the emptied series so that later calls keep failing the
    // comparison, until DisplayCharts builds new series.
    const std::uint64_t generation = series_.generation;
    series_ = ChartSeries();
    series_.generation = generation;
    for (QCustomPlot* chart : charts_) {
        for (int g = 0; g < chart->graphCount(); ++g) chart->graph(g)->data()->clear();
    }
    for (ChartStepAreas* a : areas_) {
        // Only the points go; the areas themselves stay, with their colours, because they are
        // indexed by series.
        for (auto& area : a->areas) area.keys.clear(), area.values.clear();
    }
    return false;
}

// Reads each chart's current time range and width, so both must be final before the call. It does
// not draw; the callers replot.
void ChartArea::Refill(const std::vector<int>& which) {
    if (!StoreUnchanged()) return;
    std::vector<ChartView> views;
    for (int w : which) {
        QCustomPlot* chart = Chart(w);
        const QCPRange range = chart->xAxis->range();
        // Columns of the plot, or of the whole chart before its first layout.
        const int columns = std::max(chart->axisRect()->width(), chart->width());
        views.push_back({w, range.lower, range.upper, columns});
    }
    // Taken by non-const reference so that the strips can take over the arrays below.
    for (DrawnSeries& d : ReduceForCharts(series_, views)) {
        QVector<QCPGraphData> points(static_cast<qsizetype>(d.keys.size()));
        for (std::size_t i = 0; i < d.keys.size(); ++i) {
            points[static_cast<qsizetype>(i)] = QCPGraphData(d.keys[i], d.values[i]);
        }
        // True says the points are already sorted by key, which skips the sort; the reduced series
        // must therefore come in ascending time order.
        Chart(d.window)->graph(d.series)->data()->set(points, true);
        if (d.window >= kLineWindows) {
            ChartStepAreas::Area& area = areas_[static_cast<std::size_t>(d.window - kLineWindows)]
                                             ->areas[static_cast<std::size_t>(d.series)];
            // Moved only after the graph's points were copied, as the move leaves the source
            // arrays unusable for that.
            area.keys = std::move(d.keys);
            area.values = std::move(d.values);
        }
    }
}

// Gives chart `from` and the shown charts the same range. Ranges are set before Refill, which
// reads them, and the replots follow once the new points are in.
void ChartArea::Sync(int from, double min, double max) {
    // setRange emits rangeChanged; without the flag each chart would report a user zoom or scroll
    // of its own and start the whole update again.
    syncing_ = true;
    std::vector<int> charts;
    for (int w = 0; w < kChartWindows; ++w) {
        if (w != from && !shown_[static_cast<std::size_t>(w)]) continue;
        Chart(w)->xAxis->setRange(min, max);
        charts.push_back(w);
    }
    Refill(charts);
    for (int w : charts) Chart(w)->replot();
    syncing_ = false;
}

}  // namespace kvo
