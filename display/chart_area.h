#pragma once
// The chart area: a header strip ("Probe #", period, cursor time, Marks, legend), line windows
// 0-2 and step windows 3-4 on QCustomPlot, and the interaction: a cursor line at the same
// column in every chart with its readout, zoom and scroll kept in step, undo zoom, the Scale
// window on an axis click, marks, close buttons. What the charts draw comes from the series
// builder (series_builder.h); this widget only hands it to the charts.
// Windows are numbered from 0: line windows 0..2, the sensors' strip 3, the master's strip 4.

#include <QWidget>
#include <array>
#include <vector>

#include "display/display_config.h"
#include "display/scale_limits.h"
#include "display/series_builder.h"

class QCheckBox;
class QTimer;
class QCustomPlot;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kvo {

class StoreSummaries;
class UserDialogs;
class ChartStepAreas;
class ChartCursorLine;
class ChartPlot;

class ChartArea : public QWidget {
    Q_OBJECT
  public:
    ChartArea(const MeasurementStore& store, const StoreSummaries& summaries, UserDialogs& dialogs,
              QWidget* parent = nullptr);

    // DisplayCharts: the probe number, period and language for the header, then every shown
    // window filled from the store.
    void DisplayCharts(const DisplayConfig& config, const AppliedNumbers& numbers,
                       const TimeRange& range, const std::string& probeNumber,
                       const std::string& period, bool english);
    // Display_Windows: lays the windows out from their shown flags.
    void Display_Windows();
    void DeleteCursors();
    // Empties the cursor's time and value boxes: what they said belonged to other data.
    void ClearReadout();
    // The cursor at pixel column `x` of line chart `w` (0..2): lines in every chart, readouts
    // filled.
    void MoveCursor(int w, int x);
    // Zoom and scroll of chart w to [min, max] (keys in chart units), then every chart in step.
    void Zoomed(int w, double min, double max);
    void Scrolled(int w, double min, double max);
    void UndoZoom();
    // A rectangle dragged on line chart `w` (pixels of the chart): both its axes zoom to it,
    // in 16 steps when `animate`, and every chart follows its time span.
    void ZoomToRect(int w, const QRect& rect, bool animate = true);
    // The Scale window's values applied to chart w; false with the message when refused.
    bool ApplyScale(int w, double vmin, double vmax, double hmin, double hmax);
    // The Scale window's texts read and applied to chart w; false with the message when one
    // does not read or the limits are refused.
    bool ApplyScaleTexts(int w, const ScaleTexts& texts);
    void CloseWindow(int w);
    void SetMarks(bool on);

    bool Shown(int w) const { return shown_[static_cast<std::size_t>(w)]; }
    QCustomPlot* Chart(int w) const;
    QWidget* Window(int w) const { return windows_[static_cast<std::size_t>(w)]; }
    QLineEdit* CursorTime() const { return cursorTime_; }
    QLineEdit* Readout(int w, int unit) const {
        return readout_[static_cast<std::size_t>(w)][static_cast<std::size_t>(unit)];
    }
    QLabel* PeriodText() const { return period_; }
    QGroupBox* Header() const { return header_; }
    QCheckBox* MarksBox() const { return marks_; }
    // Before and after a picture of the charts is taken (print, screenshot): the value boxes,
    // colour keys, close buttons, the cursor's time and the marks box go and come back.
    void HideControls();
    void ShowControls();
    double RangeStart() const { return rangeStart_; }
    double RangeEnd() const { return rangeEnd_; }
    double VisibleSpan() const { return span_; }
    std::array<double, 2> XRange(int w) const;
    std::array<double, 2> YRange(int w) const;
    // Chart key of a stored timestamp (seconds since 1970, what the date axis shows).
    static double Key(std::int64_t storeSeconds) { return ChartKey(storeSeconds); }

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildHeader();
    QFrame* BuildWindow(int w);
    void BuildLineWindow(int w, QFrame* frame, QToolButton* close);
    void BuildStripWindow(int w, QFrame* frame, QToolButton* close);
    void ConnectLineChart(int w);
    void SetHeader(const DisplayConfig& config, const AppliedNumbers& numbers,
                   const std::string& probeNumber, const std::string& period, bool english);
    // The labels, pens and ranges of every chart for the configuration (the series empty).
    void PrepareCharts(const DisplayConfig& config);
    void ShowReadout(const CursorReadout& r);
    // False (and the charts emptied) once the store was cleared: the series read from it.
    bool StoreUnchanged();
    // Fills the graphs of the charts listed for their current horizontal ranges.
    void Refill(const std::vector<int>& which);
    void Sync(int from, double min, double max);
    void AlignStrips();
    void AxisClicked(int w);
    void ScaleRefused();

    const MeasurementStore& store_;
    const StoreSummaries& summaries_;
    UserDialogs& dialogs_;
    DisplayConfig config_;
    std::array<bool, kChartWindows> shown_{};
    std::array<int, kLineWindows> decimals_{};
    double rangeStart_ = 0, rangeEnd_ = 0, span_ = 0;
    static constexpr int kZoomSteps = 16;
    void ZoomStep();
    bool syncing_ = false;
    QTimer* zoomTimer_ = nullptr;
    int zoomChart_ = 0, zoomStep_ = 0;
    std::array<double, 4> zoomFrom_{}, zoomTo_{};  // x min, x max, y min, y max
    bool cursorEnabled_ = true;
    bool rescale_ = false;  // the line charts' value axes follow new data at the next layout

    QGroupBox* header_ = nullptr;
    QLabel* period_ = nullptr;
    QLineEdit* cursorTime_ = nullptr;
    QLabel* cursorLabel_ = nullptr;
    std::array<QToolButton*, kChartWindows> windowCloses_{};
    std::vector<QWidget*> hiddenControls_;  // what HideControls hid
    QCheckBox* marks_ = nullptr;
    std::array<QLabel*, kUnitBoxes> legend_{};
    std::array<QWidget*, kChartWindows> windows_{};
    std::array<ChartPlot*, kChartWindows> charts_{};
    std::array<QLabel*, kChartWindows> measurement_{};
    std::array<QLabel*, kLineWindows> smoothingLabel_{};
    std::array<std::array<QLabel*, kUnitBoxes>, kLineWindows> squares_{};
    std::array<std::array<QLineEdit*, kUnitBoxes>, kLineWindows> readout_{};
    // Over each chart, moved without drawing the chart again.
    std::array<ChartCursorLine*, kChartWindows> cursor_{};
    std::array<QToolButton*, 2> closeButtons_{};
    std::array<ChartStepAreas*, 2> areas_{};  // the filled areas of windows 3 and 4

    // The series of the shown range, kept whole: the charts get only what their pixel columns
    // can show (recomputed at each zoom and scroll), the readout reads the series themselves.
    ChartSeries series_;
};

}  // namespace kvo
