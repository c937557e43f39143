#include "display/chart_windows.h"

#include <QCheckBox>
#include <atomic>
#include <thread>
#include <cmath>
#include <future>
#include <limits>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "common/cp1252.h"
#include "common/date_time.h"
#include "common/user_dialogs.h"
#include "display/display_window.h"
#include "display/store_summaries.h"
#include "data/formulas.h"

namespace kvo {

namespace {

constexpr double kEpochOffset = 25569.0 * 86400.0;  // 30/12/1899 -> 01/01/1970, seconds
constexpr int kStripHeight = 32;
const char* const kUnitNames[5] = {QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #1"),
                                   QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #2"),
                                   QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #3"),
                                   QT_TRANSLATE_NOOP("kvo::ChartArea", "Sensor #4"),
                                   QT_TRANSLATE_NOOP("kvo::ChartArea", "Master")};

QString TimeText(double key) {
    return QString::fromStdString(FormatDateTime(
        FromSeconds(static_cast<std::int64_t>(std::llround(key + kEpochOffset))), DateTimeFormat::DateTimeMinutes));
}

QLabel* Square(const QColor& c) {
    auto* l = new QLabel;
    l->setFixedSize(12, 12);
    l->setStyleSheet("background-color: " + c.name() + "; border: 1px solid #555;");
    return l;
}

}  // namespace

// A chart that can lay itself out without drawing: the margins of the line charts are
// aligned before the one drawing they need.
class Plot : public QCustomPlot {
public:
    void Layout() { updateLayout(); }
    // While the chart area lays its windows out, a new size only takes effect: the area
    // draws every chart once when done.
    bool holdReplots = false;

protected:
    void resizeEvent(QResizeEvent* event) override {
        if (!holdReplots) {
            QCustomPlot::resizeEvent(event);
            return;
        }
        setViewport(rect());
    }
};

// A line graph drawn as the pixel spans its line covers in each column (see LinePixels):
// thousands of nearly vertical segments take the painter's line drawing far longer. Anything
// but a plain one-pixel line (marks, fills, antialiasing, export to a vector format) is drawn
// by the graph itself.
class ColumnGraph : public QCPGraph {
public:
    ColumnGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

protected:
    void draw(QCPPainter* painter) override {
        const QCPAxis* k = keyAxis();
        const QCPAxis* v = valueAxis();
        const bool plain = k != nullptr && v != nullptr && k->orientation() == Qt::Horizontal &&
                           !painter->modes().testFlag(QCPPainter::pmVectorized) && !painter->antialiasing() &&
                           lineStyle() == lsLine && scatterStyle().isNone() && brush().style() == Qt::NoBrush &&
                           pen().style() == Qt::SolidLine && pen().widthF() <= 1 && !selected();
        if (!plain) {
            QCPGraph::draw(painter);
            return;
        }
        if (k->range().size() <= 0 || mDataContainer->isEmpty()) return;
        xs_.clear();
        ys_.clear();
        for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it) {
            xs_.push_back(k->coordToPixel(it->key));
            ys_.push_back(v->coordToPixel(it->value));
        }
        // The rows the plot lets a layerable paint: its clip rectangle one row up (the top of
        // the value range maps to the row above the axis rectangle; its bottom, to the last
        // row, lies under the value axis' base line).
        const QRect clip = clipRect().translated(0, -1);
        LinePixels(xs_, ys_, {clip.x(), clip.y(), clip.width(), clip.height()}, rects_);
        qrects_.resize(static_cast<qsizetype>(rects_.size()));
        for (std::size_t i = 0; i < rects_.size(); ++i) qrects_[static_cast<qsizetype>(i)] = QRect(rects_[i].x, rects_[i].y, rects_[i].width, rects_[i].height);
        painter->setPen(Qt::NoPen);
        painter->setBrush(pen().color());
        painter->drawRects(qrects_.constData(), static_cast<int>(qrects_.size()));
    }

private:
    std::vector<double> xs_, ys_;
    std::vector<PixelRect> rects_;
    QVector<QRect> qrects_;
};

// The cursor over a chart: a dashed line one pixel wide. Moving it repaints only the columns
// it leaves and enters, from the chart's buffer.
class CursorLine : public QWidget {
public:
    explicit CursorLine(QWidget* chart) : QWidget(chart) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
        p.drawLine(0, 0, 0, height() - 1);
    }
};

// The filled areas under the step lines of a strip: a rectangle from 0 to the value of each
// step, under the lines. (The plot's own area fill takes far longer with thousands of steps.)
class StepAreas : public QCPLayerable {
public:
    struct Area {
        QColor color;
        std::vector<double> keys, values;
    };
    explicit StepAreas(QCustomPlot* plot) : QCPLayerable(plot, "grid") {}
    std::vector<Area> areas;

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
    QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }
    void draw(QCPPainter* painter) override {
        const QCPAxis* x = mParentPlot->xAxis;
        const QCPAxis* y = mParentPlot->yAxis;
        const double base = y->coordToPixel(0);
        for (const Area& a : areas) {
            for (std::size_t i = 0; i + 1 < a.keys.size(); ++i) {
                if (!(a.values[i] != 0) || std::isnan(a.values[i])) continue;
                const double x0 = x->coordToPixel(a.keys[i]), x1 = x->coordToPixel(a.keys[i + 1]);
                const double top = y->coordToPixel(a.values[i]);
                painter->fillRect(QRectF(QPointF(x0, std::min(top, base)), QPointF(x1, std::max(top, base))), a.color);
            }
        }
    }
};

double ChartArea::Key(std::int64_t storeSeconds) { return static_cast<double>(storeSeconds) - kEpochOffset; }

ChartArea::ChartArea(const MeasurementStore& store, const StoreSummaries& summaries,
                     UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), store_(store), summaries_(summaries), dialogs_(dialogs) {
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
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    header_->setFont(small);
    connect(marks_, &QCheckBox::toggled, this, &ChartArea::SetMarks);
    h->addWidget(period_);
    h->addSpacing(12);
    h->addWidget(new QLabel(tr("Cursor")));
    h->addWidget(cursorTime_);
    h->addWidget(marks_);
    h->addStretch();
    // The legend row under it.
    auto* legendRow = new QHBoxLayout;
    for (int u = 0; u < 5; ++u) {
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

    for (int w = 1; w <= 5; ++w) {
        const auto wi = static_cast<std::size_t>(w - 1);
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::StyledPanel);
        windows_[wi] = frame;
        auto* chart = new Plot;
        charts_[wi] = chart;
        chart->setNoAntialiasingOnDrag(true);
        // Lines of hundreds of thousands of points draw far faster without antialiasing.
        chart->setNotAntialiasedElements(QCP::aePlottables | QCP::aeFills);
        // One paint buffer, cleared and laid over the chart at every drawing (the cursor is a
        // widget of its own).
        chart->layer("overlay")->setMode(QCPLayer::lmLogical);
        measurement_[wi] = new QLabel;
        QFont bold = measurement_[wi]->font();
        bold.setBold(true);
        measurement_[wi]->setFont(bold);
        auto* close = new QToolButton;
        close->setText(QString::fromUtf8("×"));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, [this, w] { CloseWindow(w); });
        auto dateTicker = QSharedPointer<QCPAxisTickerDateTime>::create();
        dateTicker->setDateTimeFormat("dd/MM hh:mm");
        dateTicker->setDateTimeSpec(Qt::UTC);
        chart->xAxis->setTicker(dateTicker);
        if (w <= 3) {
            auto* v = new QVBoxLayout(frame);
            v->setContentsMargins(4, 2, 4, 2);
            auto* line = new QHBoxLayout;
            line->addWidget(measurement_[wi]);
            smoothingLabel_[wi] = new QLabel;
            line->addWidget(smoothingLabel_[wi]);
            line->addStretch();
            for (int u = 0; u < 5; ++u) {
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
            for (int u = 0; u < 5; ++u) {
                QCPGraph* g = new ColumnGraph(chart->xAxis, chart->yAxis);
                g->setName(u < 4 ? tr("Probe #%1").arg(u + 1) : tr("Master"));
            }
            chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
            chart->axisRect()->setRangeDrag(Qt::Horizontal);
            chart->axisRect()->setRangeZoom(Qt::Horizontal);
            chart->setSelectionRectMode(QCP::srmNone);
            chart->yAxis->setNumberFormat("g");
            chart->yAxis->setNumberPrecision(7);
            chart->installEventFilter(this);
            chart->setMouseTracking(true);
            connect(chart->xAxis, qOverload<const QCPRange&, const QCPRange&>(&QCPAxis::rangeChanged), this,
                    [this, w](const QCPRange& now, const QCPRange& before) {
                        if (syncing_) return;
                        if (std::abs(now.size() - before.size()) > 1e-6 * std::max(1.0, before.size())) {
                            Zoomed(w, now.lower, now.upper);
                        } else {
                            Scrolled(w, now.lower, now.upper);
                        }
                    });
            connect(chart, &QCustomPlot::axisClick, this, [this, w](QCPAxis*, QCPAxis::SelectablePart, QMouseEvent*) {
                AxisClicked(w);
            });
            connect(chart, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) { UndoZoom(); });
        } else {
            // The strip's chart spans the frame like the line charts' so that times line up;
            // its label and close button sit over it.
            auto* row = new QHBoxLayout(frame);
            row->setContentsMargins(4, 0, 4, 0);
            row->addWidget(chart, 1);
            measurement_[wi]->setParent(chart);
            measurement_[wi]->move(4, 2);
            measurement_[wi]->setAttribute(Qt::WA_TransparentForMouseEvents);
            measurement_[wi]->show();
            close->setParent(chart);
            close->show();
            closeButtons_[wi - 3] = close;
            const int series = w == 4 ? 4 : 1;
            for (int u = 0; u < series; ++u) {
                QCPGraph* g = chart->addGraph();
                g->setName(w == 4 ? tr("Probe #%1").arg(u + 1) : tr("Control Data General"));
                g->setLineStyle(QCPGraph::lsStepLeft);
            }
            areas_[wi - 3] = new StepAreas(chart);
            areas_[wi - 3]->areas.resize(static_cast<std::size_t>(series));
            chart->xAxis->setVisible(false);
            chart->yAxis->setVisible(false);
            chart->yAxis->setRange(0, w == 4 ? 4 : 1);
            chart->axisRect()->setAutoMargins(QCP::msNone);
            chart->axisRect()->setMargins(QMargins(0, 1, 0, 1));
        }
        cursor_[wi] = new CursorLine(chart);
        frame->hide();
    }
    header_->hide();
}

std::array<double, 2> ChartArea::XRange(int w) const {
    const QCPRange r = Chart(w)->xAxis->range();
    return {r.lower, r.upper};
}

std::array<double, 2> ChartArea::YRange(int w) const {
    const QCPRange r = Chart(w)->yAxis->range();
    return {r.lower, r.upper};
}

void ChartArea::DisplayCharts(const DisplayConfig& config, const AppliedNumbers& numbers, const TimeRange& range,
                              const std::string& probeNumber, const std::string& period, bool english) {
    config_ = config;
    // Axis changes made here are not the user's zoom or scroll.
    syncing_ = true;
    header_->setTitle(tr("Probe #") + FromCp1252(probeNumber));
    period_->setText(FromCp1252(PeriodLabel(period, numbers.summed, english)));
    rangeStart_ = Key(range.start);
    rangeEnd_ = Key(range.end);
    span_ = rangeEnd_ - rangeStart_;
    const auto& names = DefaultChannelNames();
    for (int u = 0; u < 5; ++u) {
        const QColor c = ColorFromBgr(config.UnitColor(u));
        legend_[static_cast<std::size_t>(u)]->setStyleSheet("background-color: " + c.name() + "; border: 1px solid #555;");
        for (auto& row : squares_) row[static_cast<std::size_t>(u)]->setStyleSheet(legend_[static_cast<std::size_t>(u)]->styleSheet());
    }
    const auto times = store_.Timestamps();
    generation_ = store_.Generation();
    const auto n = static_cast<std::size_t>(std::max(1, numbers.summed));
    const double keyOffset = Key(0);
    // The line points in the range: the time of group j is that of its first record. Usually
    // one ascending run of groups, found by binary search.
    const std::size_t groups = LineGroupCount(times.size(), numbers.summed);
    auto timeOf = [&](std::size_t j) { return times[j * n]; };
    bool ascending = true;  // known from the load, else looked at
    if (!summaries_.TimesAscending()) {
        for (std::size_t j = 1; j < groups && ascending; ++j) ascending = timeOf(j - 1) <= timeOf(j);
    }
    std::size_t firstGroup = 0, inRange = 0;
    std::vector<std::size_t> positions;  // group of each point, when the times are out of order
    if (ascending) {
        std::size_t lo = 0, hi = groups;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (timeOf(mid) < range.start) lo = mid + 1; else hi = mid;
        }
        firstGroup = lo;
        hi = groups;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (timeOf(mid) <= range.end) lo = mid + 1; else hi = mid;
        }
        inRange = lo - firstGroup;
        lineKeys_ = PointKeys(times, n, firstGroup, inRange, keyOffset);
    } else {
        for (std::size_t j = 0; j < groups; ++j) {
            if (timeOf(j) >= range.start && timeOf(j) <= range.end) positions.push_back(j);
        }
        std::stable_sort(positions.begin(), positions.end(), [&](std::size_t x, std::size_t y) { return timeOf(x) < timeOf(y); });
        std::vector<double> keys(positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) keys[i] = Key(timeOf(positions[i]));
        lineKeys_ = PointKeys(std::move(keys));
    }
    // The series: read from the records when each point is one record and nothing is
    // smoothed, else computed (on every core: a million records a series take a while).
    std::vector<std::future<void>> work;
    for (int w = 1; w <= 3; ++w) {
        const auto wi = static_cast<std::size_t>(w - 1);
        LineWindowData& window = lines_[wi];
        window.present.fill(false);
        window.values.fill(SeriesValues());
        if (!config.Shown(w)) continue;
        const int c = config.Channel(w);
        for (int u = 0; u < 5; ++u) {
            const auto ui = static_cast<std::size_t>(u);
            if (!config.checked[wi][ui]) continue;
            const int slot = u == kMasterBox ? 1 : u + 1;
            const auto values = store_.Values(c, slot);
            if (values.empty()) continue;
            window.present[ui] = true;
            const bool peak = config.peakFilter;
            const int smoothing = numbers.smoothing[wi];
            if (ascending && n == 1 && smoothing <= 1) {
                window.values[ui] = SeriesValues(values, firstGroup, inRange, peak, summaries_.Tiles(c, slot, peak));
                continue;
            }
            work.push_back(std::async(std::launch::async, [&, values, peak, smoothing, ui, wi] {
                std::vector<double> all = LineValues(values, times.size(), numbers.summed, smoothing, peak);
                std::vector<double> mine;
                if (!ascending) {
                    mine.resize(positions.size());
                    for (std::size_t i = 0; i < positions.size(); ++i) mine[i] = all[positions[i]];
                } else if (firstGroup == 0 && all.size() == inRange) {
                    mine = std::move(all);
                } else {
                    mine.assign(all.begin() + static_cast<std::ptrdiff_t>(firstGroup),
                                all.begin() + static_cast<std::ptrdiff_t>(firstGroup + inRange));
                }
                lines_[wi].values[ui] = SeriesValues(std::move(mine));
            }));
        }
    }
    // Step windows: every record in the range, read in place when the records' times ascend
    // (the charts draw what each column shows of them); otherwise the points where the value
    // changes, in the order of time, and the last one.
    const bool recordsAscending = summaries_.TimesAscending() || (n == 1 && ascending);
    std::size_t firstRecord = 0, records = 0;
    if (recordsAscending) {
        firstRecord = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), range.start) - times.begin());
        records = static_cast<std::size_t>(std::upper_bound(times.begin() + static_cast<std::ptrdiff_t>(firstRecord), times.end(), range.end) -
                                           times.begin()) - firstRecord;
    }
    auto steps = [&](int c, int slot, PointKeys& keys, SeriesValues& out) {
        const auto values = store_.Values(c, slot);
        if (recordsAscending) {
            keys = PointKeys(times, 1, firstRecord, std::min(records, values.size() - std::min(values.size(), firstRecord)), keyOffset);
            out = SeriesValues(values, firstRecord, keys.Size(), false, summaries_.Tiles(c, slot, false));
            return;
        }
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < std::min(values.size(), times.size()); ++i) {
            if (times[i] >= range.start && times[i] <= range.end) order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return times[x] < times[y]; });
        std::vector<double> k, v;
        for (std::size_t j = 0; j < order.size(); ++j) {
            const std::size_t i = order[j];
            if (j == 0 || j + 1 == order.size() || values[i] != v.back()) {
                k.push_back(Key(times[i]));
                v.push_back(values[i]);
            }
        }
        keys = PointKeys(std::move(k));
        out = SeriesValues(std::move(v));
    };
    for (auto& d : steps_) {
        d.keys.fill(PointKeys());
        d.values.fill(SeriesValues());
    }
    if (config.Shown(4)) {
        for (int u = 0; u < 4; ++u) {
            const auto ui = static_cast<std::size_t>(u);
            if (config.checked[3][ui]) steps(channel::kShocks, u + 1, steps_[0].keys[ui], steps_[0].values[ui]);
        }
    }
    if (config.Shown(5)) steps(config.Channel(5), 1, steps_[1].keys[0], steps_[1].values[0]);
    for (auto& f : work) f.get();

    for (int w = 1; w <= 5; ++w) {
        const auto wi = static_cast<std::size_t>(w - 1);
        shown_[wi] = config.Shown(w);
        QCustomPlot* chart = charts_[wi];
        for (int g = 0; g < chart->graphCount(); ++g) chart->graph(g)->data()->clear();
        const int c = config.Channel(w);
        measurement_[wi]->setText(FromCp1252(names[static_cast<std::size_t>(std::clamp(c, 1, kChannelCount) - 1)]));
        measurement_[wi]->adjustSize();
        if (!shown_[wi]) continue;
        chart->xAxis->setRange(rangeStart_, rangeEnd_);
        if (w <= 3) {
            smoothingLabel_[wi]->setText(tr("Smoothing = ") + QString::fromStdString(config.smoothing[wi]));
            decimals_[wi] = std::max(0, ReadoutDecimals(c));
            for (int u = 0; u < 5; ++u) chart->graph(u)->setPen(QPen(ColorFromBgr(config.UnitColor(u)), 1));
            rescale_ = true;  // once the data are in, after the layout
        } else {
            for (int g = 0; g < chart->graphCount(); ++g) {
                const QColor color = ColorFromBgr(config.UnitColor(w == 4 ? g : kMasterBox));
                chart->graph(g)->setPen(QPen(color, 1));
                QColor fillColor = color;
                fillColor.setAlpha(140);
                areas_[wi - 3]->areas[static_cast<std::size_t>(g)].color = fillColor;
            }
        }
    }
    for (int w = 1; w <= 5; ++w) Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
    for (int w = 1; w <= 3; ++w) {
        for (int g = 0; g < Chart(w)->graphCount(); ++g) {
            Chart(w)->graph(g)->setScatterStyle(marks_->isChecked() ? QCPScatterStyle(QCPScatterStyle::ssCircle, 4)
                                                                    : QCPScatterStyle());
        }
    }
    Display_Windows();  // lays out and draws
    syncing_ = false;
}

void ChartArea::AlignStrips() {
    // Every chart gets the widest left and right plot margins of the shown line charts, so
    // that one time stands at one column in all of them.
    int left = 50, right = 10;
    bool any = false;
    for (int w = 1; w <= 3; ++w) {
        if (!shown_[static_cast<std::size_t>(w - 1)]) continue;
        QCPAxisRect* r = Chart(w)->axisRect();
        r->setAutoMargins(QCP::msAll);
        static_cast<Plot*>(Chart(w))->Layout();
        left = any ? std::max(left, r->margins().left()) : r->margins().left();
        right = any ? std::max(right, r->margins().right()) : r->margins().right();
        any = true;
    }
    for (int w = 1; w <= 3; ++w) {
        if (!shown_[static_cast<std::size_t>(w - 1)]) continue;
        QCPAxisRect* r = Chart(w)->axisRect();
        r->setAutoMargins(QCP::msTop | QCP::msBottom);
        r->setMargins(QMargins(left, r->margins().top(), right, r->margins().bottom()));
        Chart(w)->replot();
    }
    for (int w = 4; w <= 5; ++w) {
        QCustomPlot* strip = Chart(w);
        strip->axisRect()->setMargins(QMargins(left, 1, right, 1));
        strip->replot();
        QToolButton* close = closeButtons_[static_cast<std::size_t>(w - 4)];
        close->move(strip->width() - close->sizeHint().width() - 2, 0);
        close->show();
        close->raise();
    }
}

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
    for (QCustomPlot* chart : charts_) static_cast<Plot*>(chart)->holdReplots = true;
    for (std::size_t w = 0; w < 5; ++w) {
        if (!shown_[w]) {
            windows_[w]->hide();
            continue;
        }
        windows_[w]->setGeometry(4, l.top[w], width() - 8, l.height[w]);
        windows_[w]->show();
        if (windows_[w]->layout() != nullptr) windows_[w]->layout()->activate();  // the chart's width now
    }
    // What each chart shows depends on its width: filled once laid out.
    std::vector<int> shownCharts;
    for (int w = 1; w <= 5; ++w) {
        if (shown_[static_cast<std::size_t>(w - 1)]) shownCharts.push_back(w);
    }
    Refill(shownCharts);
    for (QCustomPlot* chart : charts_) static_cast<Plot*>(chart)->holdReplots = false;
    if (rescale_) {
        rescale_ = false;
        for (int w = 1; w <= 3; ++w) {
            if (!shown_[static_cast<std::size_t>(w - 1)]) continue;
            Chart(w)->rescaleAxes();
            Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
        }
    }
    AlignStrips();
}

void ChartArea::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (header_->isVisible()) Display_Windows();
}

void ChartArea::DeleteCursors() {
    for (CursorLine* line : cursor_) line->hide();
}

bool ChartArea::eventFilter(QObject* watched, QEvent* event) {
    for (int w = 1; w <= 3; ++w) {
        if (watched != Chart(w)) continue;
        if (event->type() == QEvent::MouseMove && cursorEnabled_) {
            MoveCursor(w, static_cast<QMouseEvent*>(event)->pos().x());
        } else if (event->type() == QEvent::MouseButtonPress) {
            DeleteCursors();
            cursorEnabled_ = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            cursorEnabled_ = true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartArea::MoveCursor(int w, int x) {
    QCustomPlot* chart = Chart(w);
    const QRect plot = chart->axisRect()->rect();
    if (x < plot.left() || x > plot.right()) return;
    DeleteCursors();
    // The same column in every visible chart: the windows share their width and time span.
    const double key = chart->xAxis->pixelToCoord(x);
    const int globalX = chart->mapToGlobal(QPoint(x, 0)).x();
    for (int v = 1; v <= 5; ++v) {
        if (!shown_[static_cast<std::size_t>(v - 1)]) continue;
        const QRect r = Chart(v)->axisRect()->rect();
        CursorLine* line = cursor_[static_cast<std::size_t>(v - 1)];
        line->setGeometry(Chart(v)->mapFromGlobal(QPoint(globalX, 0)).x(), r.top(), 1, r.height());
        line->show();
    }
    // The readout: every line series of the range shares its points' times; the index is
    // found among them once this chart shows a series.
    if (!StoreUnchanged()) return;
    const LineWindowData& here = lines_[static_cast<std::size_t>(w - 1)];
    if (lineKeys_.Size() == 0 || std::none_of(here.present.begin(), here.present.end(), [](bool p) { return p; })) return;
    // The point before the first one at or after the cursor's time.
    const std::size_t at = lineKeys_.LowerBound(key);
    const std::size_t k = at == lineKeys_.Size() ? lineKeys_.Size() - 1 : at;
    const std::size_t index = k == 0 ? 0 : k - 1;
    cursorTime_->setText(TimeText(lineKeys_.Key(index)));
    for (int v = 1; v <= 3; ++v) {
        const auto vi = static_cast<std::size_t>(v - 1);
        if (!shown_[vi]) continue;
        for (int u = 0; u < 5; ++u) {
            const auto ui = static_cast<std::size_t>(u);
            QLineEdit* box = readout_[vi][ui];
            const LineWindowData& d = lines_[vi];
            if (config_.checked[vi][ui] && d.present[ui] && d.values[ui].Size() > index) {
                box->setText(QString::number(d.values[ui].At(index), 'f', decimals_[vi]));
            } else {
                box->setText("n.a.");
            }
        }
    }
}

bool ChartArea::StoreUnchanged() {
    if (store_.Generation() == generation_) return true;
    for (auto& d : lines_) {
        d.present.fill(false);
        d.values.fill(SeriesValues());
    }
    for (auto& d : steps_) {
        d.keys.fill(PointKeys());
        d.values.fill(SeriesValues());
    }
    lineKeys_ = PointKeys();
    for (QCustomPlot* chart : charts_) {
        for (int g = 0; g < chart->graphCount(); ++g) chart->graph(g)->data()->clear();
    }
    for (StepAreas* a : areas_) {
        for (auto& area : a->areas) area.keys.clear(), area.values.clear();
    }
    return false;
}

void ChartArea::Refill(const std::vector<int>& which) {
    if (!StoreUnchanged()) return;
    // Every series of the charts is one job; the jobs run side by side.
    struct Job {
        int w = 0, g = 0;
        const ColumnSplit* split = nullptr;  // shared by a line chart's series
        QVector<QCPGraphData> points;
        std::vector<double> keys, values;  // of a step series, for its filled areas
    };
    std::vector<Job> jobs;
    std::array<ColumnSplit, 5> splits;
    std::array<QCPRange, 5> ranges;
    std::array<int, 5> columns{};
    for (int w : which) {
        const auto wi = static_cast<std::size_t>(w - 1);
        QCustomPlot* chart = Chart(w);
        ranges[wi] = chart->xAxis->range();
        // Columns of the plot, or of the whole chart before its first layout.
        columns[wi] = std::max(chart->axisRect()->width(), chart->width());
        if (w <= 3) splits[wi] = SplitColumns(lineKeys_, ranges[wi].lower, ranges[wi].upper, columns[wi]);
        for (int g = 0; g < chart->graphCount(); ++g) {
            Job job;
            job.w = w;
            job.g = g;
            job.split = w <= 3 ? &splits[wi] : nullptr;
            jobs.push_back(std::move(job));
        }
    }
    auto reduce = [&](Job& job) {
        const auto wi = static_cast<std::size_t>(job.w - 1);
        const auto gi = static_cast<std::size_t>(job.g);
        std::vector<double> k, v;
        if (job.w <= 3) {
            if (!lines_[wi].present[gi]) return;
            ReduceForDrawing(lineKeys_, lines_[wi].values[gi], *job.split, false, k, v);
        } else {
            const PointKeys& keys = steps_[wi - 3].keys[gi];
            ReduceForDrawing(keys, steps_[wi - 3].values[gi], SplitColumns(keys, ranges[wi].lower, ranges[wi].upper, columns[wi]),
                             true, k, v);
        }
        job.points.reserve(static_cast<qsizetype>(k.size()));
        for (std::size_t i = 0; i < k.size(); ++i) job.points.push_back(QCPGraphData(k[i], v[i]));
        if (job.w > 3) {
            job.keys = std::move(k);
            job.values = std::move(v);
        }
    };
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t j = next++; j < jobs.size(); j = next++) reduce(jobs[j]);
    };
    const std::size_t helpers = std::min<std::size_t>(jobs.size() / 2, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::future<void>> work;
    for (std::size_t h = 0; h < helpers; ++h) work.push_back(std::async(std::launch::async, worker));
    worker();
    for (auto& f : work) f.get();
    for (Job& job : jobs) {
        Chart(job.w)->graph(job.g)->data()->set(job.points, true);
        if (job.w > 3) {
            StepAreas::Area& area = areas_[static_cast<std::size_t>(job.w - 4)]->areas[static_cast<std::size_t>(job.g)];
            area.keys = std::move(job.keys);
            area.values = std::move(job.values);
        }
    }
}

void ChartArea::Sync(int from, double min, double max) {
    syncing_ = true;
    std::vector<int> charts;
    for (int w = 1; w <= 5; ++w) {
        if (w != from && !shown_[static_cast<std::size_t>(w - 1)]) continue;
        Chart(w)->xAxis->setRange(min, max);
        charts.push_back(w);
    }
    Refill(charts);
    for (int w : charts) Chart(w)->replot();
    syncing_ = false;
}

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

void ChartArea::UndoZoom() {
    span_ = rangeEnd_ - rangeStart_;
    syncing_ = true;
    for (int w = 1; w <= 5; ++w) Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
    Refill({1, 2, 3, 4, 5});
    for (int w = 1; w <= 5; ++w) {
        if (w <= 3) {
            Chart(w)->rescaleAxes();
            Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
        }
        Chart(w)->replot();
    }
    syncing_ = false;
}

bool ChartArea::ApplyScale(int w, double vmin, double vmax, double hmin, double hmax) {
    cursorEnabled_ = true;
    if (!(vmin < vmax)) {
        dialogs_.Error(this, tr("Minimum value is greater than maximum value..."));
        return false;
    }
    Chart(w)->yAxis->setRange(vmin, vmax);
    const double u = std::max(hmin, rangeStart_);
    const double v = std::min(hmax, rangeEnd_);
    if (!(u < v)) {
        dialogs_.Error(this, tr("Minimum value is greater than maximum value..."));
        return false;
    }
    span_ = v - u;
    Sync(w, u, v);
    return true;
}

void ChartArea::AxisClicked(int w) {
    // TFormEchelle: exact limits for both axes.
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Scale"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* vertical = new QGroupBox(tr(" Vertical Scale "));
    auto* vf = new QFormLayout(vertical);
    const auto y = YRange(w);
    auto* vmin = new QLineEdit(QString::number(y[0], 'f', 2));
    auto* vmax = new QLineEdit(QString::number(y[1], 'f', 2));
    vf->addRow(tr("Minimum"), vmin);
    vf->addRow(tr("Maximum"), vmax);
    auto* horizontal = new QGroupBox(tr(" Horizontal Scale "));
    auto* hf = new QFormLayout(horizontal);
    const auto x = XRange(w);
    auto* hmin = new QLineEdit(TimeText(x[0]) + ":00");
    auto* hmax = new QLineEdit(TimeText(x[1]) + ":00");
    hmin->setInputMask("00/00/0000 00:00:00");
    hmax->setInputMask("00/00/0000 00:00:00");
    hf->addRow(tr("Minimum"), hmin);
    hf->addRow(tr("Maximum"), hmax);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    for (QLineEdit* e : {vmin, vmax, hmin, hmax}) connect(e, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
    layout->addWidget(vertical);
    layout->addWidget(horizontal);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        cursorEnabled_ = true;
        return;
    }
    bool ok1 = false, ok2 = false;
    const double a = vmin->text().toDouble(&ok1), b = vmax->text().toDouble(&ok2);
    auto parseTime = [](const QString& text, bool& ok) {
        const auto d = ParseDate(text.left(10).toStdString());
        const QStringList hms = text.mid(11).split(':');
        ok = d.has_value() && hms.size() == 3;
        if (!ok) return 0.0;
        DateTime dt = *d;
        dt.hour = hms[0].toInt();
        dt.minute = hms[1].toInt();
        dt.second = hms[2].toInt();
        ok = IsValid(dt);
        return ok ? Key(ToSeconds(dt)) : 0.0;
    };
    bool ok3 = false, ok4 = false;
    const double c = parseTime(hmin->text(), ok3), d = parseTime(hmax->text(), ok4);
    if (!ok1 || !ok2 || !ok3 || !ok4) {
        dialogs_.Error(this, tr("'%1' is not a valid value").arg(!ok1 ? vmin->text() : !ok2 ? vmax->text() : !ok3 ? hmin->text() : hmax->text()));
        cursorEnabled_ = true;
        return;
    }
    ApplyScale(w, a, b, c, d);
}

void ChartArea::CloseWindow(int w) {
    shown_[static_cast<std::size_t>(w - 1)] = false;
    Display_Windows();
}

void ChartArea::SetMarks(bool on) {
    DeleteCursors();
    for (int w = 1; w <= 3; ++w) {
        for (int g = 0; g < Chart(w)->graphCount(); ++g) {
            Chart(w)->graph(g)->setScatterStyle(on ? QCPScatterStyle(QCPScatterStyle::ssCircle, 4) : QCPScatterStyle());
        }
        Chart(w)->replot();
    }
}

}  // namespace kvo
