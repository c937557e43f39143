// The Display window and the chart area, offscreen, on a small loaded file.

#include "display/display_window.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <cmath>

#include "common/date_time.h"
#include "data/load_data_file.h"
#include "display/chart_area.h"
#include "display/scale_dialog.h"
#include "display/store_summaries.h"
#include "tests/support/data_files.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"

using namespace kvo;

namespace {

// A measurement an hour from 01/03/2026 00:00, sensor 1 counting up from 60, sensor 2 at 60.
std::vector<std::vector<std::string>> Hourly(int records) {
    std::vector<std::vector<std::string>> blocks;
    for (int i = 0; i < records; ++i) {
        blocks.push_back({test::MasterLine(1 + i / 24, 3, 26, i % 24, 0, 0, 100 + i),
                          test::SensorLine(1, 60 + i, 0, 1000 + i), test::SensorLine(2, 60)});
    }
    return blocks;
}

struct Fixture {
    test::TempDir dir;
    MeasurementStore store;
    StoreSummaries summaries{store};
    ParameterBlock block;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<TFormDisplay> window;
    std::unique_ptr<ChartArea> charts;

    explicit Fixture(int records = 12) : Fixture(Hourly(records)) {}
    explicit Fixture(const std::vector<std::vector<std::string>>& blocks) {
        block = test::SampleBlock(2);
        block.SetField(2, sensor_field::kConfigSensor, "1");  // sensor 2: radon only
        test::WriteFile(dir / "a.kvo", test::DataFileText(block, blocks));
        // Settings saved before (every window off, as a first save leaves them); the first run
        // without them is its own test.
        test::WriteFile(dir / "kvo.ini", "[DISPLAY]\r\n");
        LoadDataFile(dir / "a.kvo", true, store, block);
        summaries.Start();  // as the program does before it opens the Display window
        window = std::make_unique<TFormDisplay>(dir / "kvo.ini", store, dialogs);
        charts = std::make_unique<ChartArea>(store, summaries, dialogs);
        charts->resize(800, 600);
        charts->show();
        window->draw = [this](const DisplayConfig& c, const AppliedNumbers& n, const TimeRange& r) {
            charts->DisplayCharts(c, n, r, "207", "15", true);
        };
    }
    // Window 1 on channel `position` with sensor 1 and 2 boxes clicked, window 5 on.
    void ChooseWindow1(int position) {
        window->FormShow();
        window->WindowBox(0)->setChecked(true);
        window->ChannelList(0)->setCurrentIndex(position);
        for (int u = 0; u < 2; ++u) {
            QCheckBox* box = window->UnitBox(0, u);
            if (box->isEnabled() && !box->isChecked()) box->click();
        }
        window->WindowBox(4)->setChecked(true);
    }
};

}  // namespace

class DisplayWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void unitBoxesFollowTheChannels() {
        Fixture f;
        f.ChooseWindow1(3);  // temperature: sensor 2 has none
        QVERIFY(f.window->UnitBox(0, 0)->isEnabled());
        QVERIFY(!f.window->UnitBox(0, 1)->isEnabled());
        QVERIFY(!f.window->UnitBox(0, 1)->isChecked());
        QVERIFY(!f.window->UnitBox(0, 4)->isEnabled());
        f.window->ChannelList(0)->setCurrentIndex(7);  // battery voltage: master only
        for (int u = 0; u < 4; ++u) QVERIFY(!f.window->UnitBox(0, u)->isEnabled());
        QVERIFY(f.window->UnitBox(0, 4)->isEnabled());
        f.window->ChannelList(0)->setCurrentIndex(0);  // radon: the remembered sensor 1 comes back
        QVERIFY(f.window->UnitBox(0, 0)->isChecked());
    }

    // A first run (no [DISPLAY] in kvo.ini yet): the Display window starts from the first look,
    // so that OK shows charts rather than an empty area.
    void aFirstRunShowsChartsAtOk() {
        Fixture f;
        std::filesystem::remove(f.dir / "kvo.ini");
        f.window->FormShow();
        QVERIFY(f.window->WindowBox(0)->isChecked());
        f.window->OkButton()->click();
        QVERIFY(f.charts->Shown(0));
        QVERIFY(f.charts->Shown(3));
    }

    void okDrawsAndSavesAndAWindowWithoutUnitsIsNotShown() {
        Fixture f;
        f.ChooseWindow1(0);
        f.window->WindowBox(1)->setChecked(true);  // no unit box: no window
        f.window->OkButton()->click();
        QVERIFY(f.charts->Shown(0));
        QVERIFY(!f.charts->Shown(1));
        QVERIFY(f.charts->Shown(4));
        QCOMPARE(f.charts->PeriodText()->text(), QString("Period 15 mn (Sum=1)"));
        QCOMPARE(f.charts->Chart(0)->graph(0)->dataCount(), 12);
        const DisplayConfig stored = DisplayConfig::Load(f.dir / "kvo.ini");
        QVERIFY(stored.windows[0]);
        QVERIFY(stored.remembered[0][0]);
    }

    void numbersAreClampedOnFocusLossAndOnOk() {
        Fixture f(7);
        f.ChooseWindow1(0);
        f.window->SmoothingBox(0)->setText("15");
        emit f.window->SmoothingBox(0)->editingFinished();
        QCOMPARE(f.window->SmoothingBox(0)->text(), QString("10"));
        f.window->SmoothingBox(1)->setText("abc");
        emit f.window->SmoothingBox(1)->editingFinished();
        QCOMPARE(f.window->SmoothingBox(1)->text(), QString("1"));
        f.window->SummedBox()->setText("4");
        f.window->OkButton()->click();
        QCOMPARE(f.window->SummedBox()->text(), QString("3"));  // 7 records: N = 7 div 2
        QCOMPARE(f.window->SmoothingBox(0)->text(), QString("6"));
    }

    void selectionRangeAndBadDates() {
        Fixture f(30);
        f.ChooseWindow1(0);
        f.window->SelectionButton()->click();
        f.window->OkButton()->click();  // selection equal to All: the exact first timestamp
        QCOMPARE(f.charts->RangeStart(), ChartArea::Key(*f.store.FirstTimestamp()));
        QCOMPARE(f.charts->RangeEnd(), ChartArea::Key(*f.store.LastTimestamp()));
        f.ChooseWindow1(0);
        f.window->SelectionButton()->click();
        f.window->SelectionTo()->setText("01/03/2026");  // not the last record's date: 00:00
        f.window->OkButton()->click();
        QCOMPARE(f.charts->RangeEnd(), ChartArea::Key(ToSeconds(DateTime{2026, 3, 1, 0, 0, 0})));
        QCOMPARE(f.charts->Chart(0)->graph(0)->dataCount(), 1);
        f.window->open();
        f.window->SelectionButton()->click();
        f.window->SelectionFrom()->setText("31/02/2026");
        f.window->OkButton()->click();
        QVERIFY(f.dialogs.shown.last().contains("31/02/2026"));
        QVERIFY(f.window->isVisible());  // stays open, nothing applied
    }

    void cancelRestoresTheSavedColours() {
        Fixture f;
        f.ChooseWindow1(0);
        f.window->OkButton()->click();
        const std::uint32_t saved = DisplayConfig::Load(f.dir / "kvo.ini").colors[4];
        f.window->FormShow();
        f.window->SetColor(4, 0x00FF00);
        f.window->reject();
        f.window->FormShow();
        QCOMPARE(f.window->Config().colors[4], saved);
    }

    void readoutZoomScrollAndScale() {
        Fixture f;
        f.ChooseWindow1(0);
        f.window->OkButton()->click();
        QCustomPlot* chart = f.charts->Chart(0);
        chart->replot();
        auto pixel = [&](double key) {
            return static_cast<int>(std::lround(chart->xAxis->coordToPixel(key)));
        };
        QCPGraph* g = chart->graph(0);
        const double k0 = g->data()->at(0)->key, k3 = g->data()->at(3)->key,
                     kLast = g->data()->at(11)->key;
        f.charts->MoveCursor(0, pixel(k3));
        QCOMPARE(f.charts->Readout(0, 0)->text(), QString("62"));  // on a point: the one before
        QCOMPARE(f.charts->Readout(0, 4)->text(), QString("n.a."));
        f.charts->MoveCursor(0, pixel(kLast) - 1);
        QCOMPARE(f.charts->Readout(0, 0)->text(), QString("70"));  // on the last: the next-to-last
        f.charts->MoveCursor(0, pixel(k0));
        QCOMPARE(f.charts->Readout(0, 0)->text(), QString("60"));  // on the first point
        QCOMPARE(f.charts->CursorTime()->text(), QString("01/03/2026 00:00"));

        const double end = f.charts->RangeEnd(), start = f.charts->RangeStart();
        f.charts->Zoomed(0, k3, end + 7200);
        QCOMPARE(f.charts->XRange(0)[1], end);
        QCOMPARE(f.charts->XRange(4)[1], end);  // every chart in step
        const double span = f.charts->VisibleSpan();
        f.charts->Scrolled(0, start - 5000, start - 5000 + span);
        QCOMPARE(f.charts->XRange(0)[0], start);
        QCOMPARE(f.charts->XRange(0)[1], start + span);

        const auto y = f.charts->YRange(0);
        QVERIFY(!f.charts->ApplyScale(0, 10, 10, start, end));
        QCOMPARE(f.dialogs.shown.last(),
                 QString("error: Minimum value is greater than maximum value..."));
        QCOMPARE(f.charts->YRange(0)[0], y[0]);
        QVERIFY(f.charts->ApplyScale(0, 0, 100, start - 1e6, end + 1e6));
        QCOMPARE(f.charts->YRange(0)[1], 100.0);
        QCOMPARE(f.charts->XRange(0)[0], start);  // clamped to the range
        f.charts->UndoZoom();
        QCOMPARE(f.charts->VisibleSpan(), end - start);

        // A rectangle zooms both axes of its chart; the others follow its time span only. Its
        // 16 steps end where the rectangle said.
        const QRect plot = chart->axisRect()->rect();
        const QRect rect(plot.left() + plot.width() / 4, plot.top() + 10, plot.width() / 2,
                         plot.height() / 2);
        const double x0 = chart->xAxis->pixelToCoord(rect.left()),
                     y1 = chart->yAxis->pixelToCoord(rect.top());
        f.charts->ZoomToRect(0, rect);
        QTRY_COMPARE(f.charts->XRange(0)[0], x0);
        QCOMPARE(f.charts->YRange(0)[1], y1);
        QCOMPARE(f.charts->XRange(4)[0], x0);
        QCOMPARE(f.charts->VisibleSpan(), f.charts->XRange(0)[1] - x0);
        f.charts->ZoomToRect(0, QRect(rect.topLeft(), QSize(2, 2)), false);  // a click
        QCOMPARE(f.charts->XRange(0)[0], x0);
    }

    // A plain click on the left or the bottom axis opens "Scale"; a click or a drag in the plot
    // does not.
    void aClickOnAnAxisOpensScale() {
        Fixture f;
        f.ChooseWindow1(0);
        f.window->OkButton()->click();
        QCustomPlot* chart = f.charts->Chart(0);
        const QRect plot = chart->axisRect()->rect();
        const struct {
            QPoint at;
            bool opens;
        } clicks[] = {
            {QPoint(plot.left() - 8, plot.center().y()), true},    // the value axis
            {QPoint(plot.center().x(), plot.bottom() + 8), true},  // the time axis
            {plot.center(), false},                                // the plot
        };
        for (const auto& c : clicks) {
            bool opened = false;
            QTimer::singleShot(200, [&] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    opened = true;
                    d->reject();
                }
            });
            QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, c.at);
            QTest::qWait(300);
            QCOMPARE(opened, c.opens);
        }
    }

    // The Scale window shows the chart's limits in its boxes, reads back what they hold, and
    // Enter in a box accepts; a text that does not read is reported and changes nothing.
    void scaleWindowAndItsTexts() {
        Fixture f;
        f.ChooseWindow1(0);
        f.window->OkButton()->click();
        const double start = f.charts->RangeStart(), end = f.charts->RangeEnd();
        TFormEchelle dialog({1.5, 20}, {start, end});
        QCOMPARE(dialog.ValueMin()->text(), QString("1.50"));
        QCOMPARE(dialog.TimeMin()->text(), QString("01/03/2026 00:00:00"));
        const ParsedScale read = ParseScale(dialog.Texts());
        QVERIFY(read.limits.has_value());
        QCOMPARE(read.limits->time.min, start);
        QCOMPARE(read.limits->time.max, end);
        QCOMPARE(read.limits->value.max, 20.0);
        emit dialog.TimeMax()->returnPressed();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const auto y = f.charts->YRange(0);
        ScaleTexts texts = dialog.Texts();
        texts.valueMax = "abc";
        QVERIFY(!f.charts->ApplyScaleTexts(0, texts));
        QCOMPARE(f.dialogs.shown.last(), QString("error: 'abc' is not a valid value"));
        QCOMPARE(f.charts->YRange(0)[1], y[1]);
        texts.valueMax = "99";
        QVERIFY(f.charts->ApplyScaleTexts(0, texts));
        QCOMPARE(f.charts->YRange(0)[1], 99.0);
    }

    // A stretch at a chart's highest value lies on the first row the plot maps its range to
    // (above the axis rectangle): it is drawn like any other part of the line. (The lowest lies
    // on the last row, under the time axis' base line, as in any chart of the plotting library.)
    void aStretchAtTheHighestValueIsDrawn() {
        std::vector<std::vector<std::string>> blocks;
        for (int i = 0; i < 12; ++i) {
            const int count =
                i == 0 || i == 11 ? 60 : 100;  // sensor 1 stays at its top for 10 hours
            blocks.push_back({test::MasterLine(1 + i / 24, 3, 26, i % 24, 0, 0, 100 + i),
                              test::SensorLine(1, count, 0, 1000), test::SensorLine(2, 60)});
        }
        Fixture f(blocks);
        f.ChooseWindow1(0);
        f.window->OkButton()->click();
        QCustomPlot* chart = f.charts->Chart(0);
        QCPGraph* g = chart->graph(0);
        const QImage image = chart->grab().toImage();
        {
            const int i = 3;  // in the stretch at the top
            const double y = chart->yAxis->coordToPixel(g->data()->at(i)->value);
            const int x =
                static_cast<int>(std::floor(chart->xAxis->coordToPixel(g->data()->at(i)->key)));
            const int row = static_cast<int>(std::floor(y));
            QVERIFY2(image.pixelColor(x, row) == g->pen().color(),
                     qPrintable(QString("point %1 not drawn at (%2, %3); the plot's rows %4-%5")
                                    .arg(i)
                                    .arg(x)
                                    .arg(y)
                                    .arg(chart->axisRect()->rect().top())
                                    .arg(chart->axisRect()->rect().bottom())));
        }
    }

    // The lines are where their values are, and the cursor stands at one column in every chart.
    void linesAndCursorAreDrawnWhereTheyBelong() {
        Fixture f;
        f.ChooseWindow1(0);
        f.window->OkButton()->click();
        QCustomPlot* chart = f.charts->Chart(0);
        const QImage image = chart->grab().toImage();
        QCPGraph* g = chart->graph(0);
        for (int i = 2; i < g->dataCount(); ++i) {  // (the first points lie under sensor 2's line)
            const QPoint p(
                static_cast<int>(std::floor(chart->xAxis->coordToPixel(g->data()->at(i)->key))),
                static_cast<int>(std::floor(chart->yAxis->coordToPixel(g->data()->at(i)->value))));
            if (!chart->axisRect()->rect().contains(p)) continue;  // the last point: on the edge
            QCOMPARE(image.pixelColor(p), g->pen().color());
        }
        auto cursorX = [&](int w) {
            int found = -1, visible = 0;
            for (QWidget* child : f.charts->Chart(w)->findChildren<QWidget*>()) {
                if (child->isVisible() && child->width() == 1) {
                    found = child->mapToGlobal(QPoint(0, 0)).x();
                    ++visible;
                }
            }
            return visible == 1 ? found : -1;
        };
        const int x = chart->axisRect()->rect().center().x();
        f.charts->MoveCursor(0, x);
        QCOMPARE(cursorX(0), chart->mapToGlobal(QPoint(x, 0)).x());
        QCOMPARE(cursorX(4), cursorX(0));
        f.charts->MoveCursor(0, x + 40);  // moved, not added
        QCOMPARE(cursorX(4), chart->mapToGlobal(QPoint(x + 40, 0)).x());
        f.charts->DeleteCursors();
        QCOMPARE(cursorX(0), -1);
    }

    // Step strips: every record of the range when the times ascend, else the changes in the
    // order of time (and the last record).
    void stepStripsFollowTime() {
        for (const bool back : {false, true}) {
            std::vector<std::vector<std::string>> blocks;
            const int hours[] = {0, 1, 2, 3, 4, 6, 5, 7};  // the 7th measurement is dated earlier
            const int flags[] = {0, 0, 2, 2, 0, 2, 0, 0};
            for (int i = 0; i < 8; ++i) {
                const int h = back ? hours[i] : i;
                blocks.push_back({test::MasterLine(1, 3, 26, h, 0, 0),
                                  test::SensorLine(1, 60, 0, 0, 0, 0, 0, flags[i]),
                                  test::SensorLine(2, 60)});
            }
            Fixture f(blocks);
            f.window->FormShow();
            f.window->WindowBox(3)->setChecked(true);
            if (!f.window->UnitBox(3, 0)->isChecked()) f.window->UnitBox(3, 0)->click();
            f.window->OkButton()->click();
            QCPGraph* g = f.charts->Chart(3)->graph(0);
            std::vector<std::pair<int, double>> got;
            for (int i = 0; i < g->dataCount(); ++i) {
                got.emplace_back(static_cast<int>(std::lround(
                                     (g->data()->at(i)->key - f.charts->RangeStart()) / 3600)),
                                 g->data()->at(i)->value);
            }
            const std::vector<std::pair<int, double>> every = {{0, 0}, {1, 0}, {2, 1}, {3, 1},
                                                               {4, 0}, {5, 1}, {6, 0}, {7, 0}};
            // In time order the values are 0 0 1 1 0 0 1 0: changes at 0, 2, 4, 6, 7, and the last.
            const std::vector<std::pair<int, double>> changes = {
                {0, 0}, {2, 1}, {4, 0}, {6, 1}, {7, 0}};
            QCOMPARE(got, back ? changes : every);
        }
    }

    void closingWindowsAndMarks() {
        Fixture f;
        f.window->FormShow();
        for (int w = 0; w < 3; ++w) {
            f.window->WindowBox(w)->setChecked(true);
            f.window->UnitBox(w, 0)->click();
        }
        f.window->OkButton()->click();
        const int top1 = f.charts->Window(0)->y();
        f.charts->CloseWindow(0);
        f.charts->CloseWindow(1);
        QCOMPARE(f.charts->Window(2)->y(), top1);
        QVERIFY(!f.charts->Window(0)->isVisible());
        f.charts->MarksBox()->setChecked(true);
        QCOMPARE(f.charts->Chart(2)->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DisplayWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "display_window_test.moc"
