#include "display/chart_windows.h"

#include <QCheckBox>
#include <future>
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
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "common/cp1252.h"
#include "common/date_time.h"
#include "common/user_dialogs.h"
#include "display/display_window.h"
#include "display/formulas.h"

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

double ChartArea::Key(std::int64_t storeSeconds) { return static_cast<double>(storeSeconds) - kEpochOffset; }

ChartArea::ChartArea(const MeasurementStore& store, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), store_(store), dialogs_(dialogs) {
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
        auto* chart = new QCustomPlot;
        charts_[wi] = chart;
        chart->setNoAntialiasingOnDrag(true);
        // Lines of hundreds of thousands of points draw far faster without antialiasing.
        chart->setNotAntialiasedElements(QCP::aePlottables);
        chart->addLayer("cursor", chart->layer("main"), QCustomPlot::limAbove);
        chart->layer("cursor")->setMode(QCPLayer::lmBuffered);  // the cursor moves without a redraw of the data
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
                QCPGraph* g = chart->addGraph();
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
            chart->xAxis->setVisible(false);
            chart->yAxis->setVisible(false);
            chart->yAxis->setRange(0, w == 4 ? 4 : 1);
            chart->axisRect()->setAutoMargins(QCP::msNone);
            chart->axisRect()->setMargins(QMargins(0, 1, 0, 1));
        }
        auto* line = new QCPItemStraightLine(chart);
        line->setLayer("cursor");
        line->setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
        line->setVisible(false);
        cursor_[wi] = line;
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
    // The line series are computed on both cores: with a million records each takes a while.
    std::array<std::array<std::future<QVector<QCPGraphData>>, 5>, 3> lineSeries;
    for (int w = 1; w <= 3; ++w) {
        const auto wi = static_cast<std::size_t>(w - 1);
        if (!config.Shown(w)) continue;
        const int c = config.Channel(w);
        for (int u = 0; u < 5; ++u) {
            if (!config.checked[wi][static_cast<std::size_t>(u)]) continue;
            const auto values = store_.Values(c, u == kMasterBox ? 1 : u + 1);
            lineSeries[wi][static_cast<std::size_t>(u)] =
                std::async(std::launch::async, [=, &config, &numbers] {
                    const std::vector<ChartPoint> pts = LinePoints(values, times, numbers.summed,
                                                                   numbers.smoothing[wi], config.peakFilter,
                                                                   range.start, range.end);
                    QVector<QCPGraphData> series;
                    series.reserve(static_cast<qsizetype>(pts.size()));
                    for (const ChartPoint& p : pts) series.push_back(QCPGraphData(Key(p.t), p.v));
                    return series;
                });
        }
    }
    for (int w = 1; w <= 5; ++w) {
        const auto wi = static_cast<std::size_t>(w - 1);
        shown_[wi] = config.Shown(w);
        QCustomPlot* chart = charts_[wi];
        for (int g = 0; g < chart->graphCount(); ++g) chart->graph(g)->data()->clear();
        const int c = config.Channel(w);
        measurement_[wi]->setText(FromCp1252(names[static_cast<std::size_t>(std::clamp(c, 1, kChannelCount) - 1)]));
        measurement_[wi]->adjustSize();
        if (!shown_[wi]) continue;
        auto fill = [&](QCPGraph* g, const std::vector<ChartPoint>& pts, const QColor& color, bool area) {
            QVector<double> keys, values;
            keys.reserve(static_cast<qsizetype>(pts.size()));
            values.reserve(static_cast<qsizetype>(pts.size()));
            for (std::size_t i = 0; i < pts.size(); ++i) {
                // A step chart looks the same with only the points where the value changes
                // (and the last one): a status bit over a million records is a few steps.
                if (area && i > 0 && i + 1 < pts.size() && pts[i].v == pts[i - 1].v) continue;
                keys.push_back(Key(pts[i].t));
                values.push_back(pts[i].v);
            }
            g->setData(keys, values, true);
            g->setPen(QPen(color, 1));
            if (area) {
                QColor fillColor = color;
                fillColor.setAlpha(140);
                g->setBrush(fillColor);
            }
        };
        if (w <= 3) {
            smoothingLabel_[wi]->setText(tr("Smoothing = ") + QString::fromStdString(config.smoothing[wi]));
            decimals_[wi] = std::max(0, ReadoutDecimals(c));
            for (int u = 0; u < 5; ++u) {
                if (!config.checked[wi][static_cast<std::size_t>(u)]) continue;
                chart->graph(u)->data()->set(lineSeries[wi][static_cast<std::size_t>(u)].get(), true);
                chart->graph(u)->setPen(QPen(ColorFromBgr(config.UnitColor(u)), 1));
            }
            chart->rescaleAxes();
        } else if (w == 4) {
            for (int u = 0; u < 4; ++u) {
                if (!config.checked[3][static_cast<std::size_t>(u)]) continue;
                fill(chart->graph(u), StepPoints(store_.Values(channel::kShocks, u + 1), times, range.start, range.end),
                     ColorFromBgr(config.UnitColor(u)), true);
            }
            chart->xAxis->setRange(rangeStart_, rangeEnd_);
        } else {
            fill(chart->graph(0), StepPoints(store_.Values(c, 1), times, range.start, range.end),
                 ColorFromBgr(config.UnitColor(kMasterBox)), true);
            chart->xAxis->setRange(rangeStart_, rangeEnd_);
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
        Chart(w)->replot();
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
    for (std::size_t w = 0; w < 5; ++w) {
        if (!shown_[w]) {
            windows_[w]->hide();
            continue;
        }
        windows_[w]->setGeometry(4, l.top[w], width() - 8, l.height[w]);
        windows_[w]->show();
    }
    AlignStrips();
}

void ChartArea::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (header_->isVisible()) Display_Windows();
}

void ChartArea::DeleteCursors() {
    for (int w = 1; w <= 5; ++w) {
        if (cursor_[static_cast<std::size_t>(w - 1)]->visible()) {
            cursor_[static_cast<std::size_t>(w - 1)]->setVisible(false);
            Chart(w)->layer("cursor")->replot();
        }
    }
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
        QCPItemStraightLine* line = cursor_[static_cast<std::size_t>(v - 1)];
        const double k = Chart(v)->xAxis->pixelToCoord(Chart(v)->mapFromGlobal(QPoint(globalX, 0)).x());
        line->point1->setCoords(k, 0);
        line->point2->setCoords(k, 1);
        line->setVisible(true);
        Chart(v)->layer("cursor")->replot();
    }
    // The readout: the first series of this chart that holds points gives the index.
    QCPGraph* reference = nullptr;
    for (int g = 0; g < chart->graphCount(); ++g) {
        if (!chart->graph(g)->data()->isEmpty()) {
            reference = chart->graph(g);
            break;
        }
    }
    if (reference == nullptr) return;
    // The point before the first one at or after the cursor's time (binary search).
    const auto points = reference->data();
    auto it = std::lower_bound(points->constBegin(), points->constEnd(), key,
                               [](const QCPGraphData& d, double k) { return d.key < k; });
    std::size_t k = it == points->constEnd() ? static_cast<std::size_t>(points->size()) - 1
                                             : static_cast<std::size_t>(it - points->constBegin());
    const std::size_t index = k == 0 ? 0 : k - 1;
    cursorTime_->setText(TimeText((points->constBegin() + static_cast<int>(index))->key));
    for (int v = 1; v <= 3; ++v) {
        const auto vi = static_cast<std::size_t>(v - 1);
        if (!shown_[vi]) continue;
        for (int u = 0; u < 5; ++u) {
            QCPGraph* g = Chart(v)->graph(u);
            QLineEdit* box = readout_[vi][static_cast<std::size_t>(u)];
            if (config_.checked[vi][static_cast<std::size_t>(u)] && static_cast<std::size_t>(g->data()->size()) > index) {
                box->setText(QString::number((g->data()->constBegin() + static_cast<int>(index))->value, 'f', decimals_[vi]));
            } else {
                box->setText("n.a.");
            }
        }
    }
}

void ChartArea::Sync(int from, double min, double max) {
    syncing_ = true;
    for (int w = 1; w <= 5; ++w) {
        if (w != from && !shown_[static_cast<std::size_t>(w - 1)]) continue;
        Chart(w)->xAxis->setRange(min, max);
        Chart(w)->replot();
    }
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
    for (int w = 1; w <= 3; ++w) {
        Chart(w)->rescaleAxes();
        Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
        Chart(w)->replot();
    }
    for (int w = 4; w <= 5; ++w) {
        Chart(w)->xAxis->setRange(rangeStart_, rangeEnd_);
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
