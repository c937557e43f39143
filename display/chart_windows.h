#pragma once
// The chart area: a header strip ("Probe #", period, cursor time, Marks, legend), line windows
// 1-3 and step windows 4-5 on QCustomPlot, and the interaction: a cursor line at the same
// column in every chart with its readout, zoom and scroll kept in step, undo zoom, the Scale
// window on an axis click, marks, close buttons.

#include <QWidget>
#include <array>
#include <vector>

#include "display/chart_math.h"
#include "display/display_config.h"

class QCheckBox;
class QCustomPlot;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kvo {

class StoreSummaries;
class UserDialogs;
class StepAreas;
class CursorLine;

class ChartArea : public QWidget {
    Q_OBJECT
public:
    ChartArea(const MeasurementStore& store, const StoreSummaries& summaries, UserDialogs& dialogs,
              QWidget* parent = nullptr);

    // DisplayCharts: the probe number, period and language for the header, then every shown
    // window filled from the store.
    void DisplayCharts(const DisplayConfig& config, const AppliedNumbers& numbers, const TimeRange& range,
                       const std::string& probeNumber, const std::string& period, bool english);
    // Display_Windows: lays the windows out from their shown flags.
    void Display_Windows();
    void DeleteCursors();
    // The cursor at pixel column `x` of chart `w` (1..3): lines in every chart, readouts filled.
    void MoveCursor(int w, int x);
    // Zoom and scroll of chart w to [min, max] (keys in chart units), then every chart in step.
    void Zoomed(int w, double min, double max);
    void Scrolled(int w, double min, double max);
    void UndoZoom();
    // The Scale window's values applied to chart w; false with the message when refused.
    bool ApplyScale(int w, double vmin, double vmax, double hmin, double hmax);
    void CloseWindow(int w);
    void SetMarks(bool on);

    bool Shown(int w) const { return shown_[static_cast<std::size_t>(w - 1)]; }
    QCustomPlot* Chart(int w) const { return charts_[static_cast<std::size_t>(w - 1)]; }
    QWidget* Window(int w) const { return windows_[static_cast<std::size_t>(w - 1)]; }
    QLineEdit* CursorTime() const { return cursorTime_; }
    QLineEdit* Readout(int w, int unit) const { return readout_[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(unit)]; }
    QLabel* PeriodText() const { return period_; }
    QGroupBox* Header() const { return header_; }
    QCheckBox* MarksBox() const { return marks_; }
    double RangeStart() const { return rangeStart_; }
    double RangeEnd() const { return rangeEnd_; }
    double VisibleSpan() const { return span_; }
    std::array<double, 2> XRange(int w) const;
    std::array<double, 2> YRange(int w) const;
    // Chart key of a stored timestamp (seconds since 1970, what the date axis shows).
    static double Key(std::int64_t storeSeconds);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The series of the shown range, kept whole: the charts get only what their pixel columns
    // can show (recomputed at each zoom and scroll), the readout reads the series itself.
    struct LineWindowData {
        std::array<SeriesValues, 5> values;  // per unit box, point i at lineKeys_.Key(i)
        std::array<bool, 5> present{};
    };
    struct StepWindowData {
        std::array<PointKeys, 4> keys;  // the points where the value changes
        std::array<SeriesValues, 4> values;
    };
    // False (and the charts emptied) once the store was cleared: the series read from it.
    bool StoreUnchanged();
    // Fills the graphs of the charts listed for their current horizontal ranges.
    void Refill(const std::vector<int>& which);
    void Sync(int from, double min, double max);
    void AlignStrips();
    void AxisClicked(int w);

    const MeasurementStore& store_;
    const StoreSummaries& summaries_;
    UserDialogs& dialogs_;
    DisplayConfig config_;
    std::array<bool, 5> shown_{};
    std::array<int, 3> decimals_{};
    double rangeStart_ = 0, rangeEnd_ = 0, span_ = 0;
    bool syncing_ = false;
    bool cursorEnabled_ = true;
    bool rescale_ = false;  // the line charts' value axes follow new data at the next layout

    QGroupBox* header_ = nullptr;
    QLabel* period_ = nullptr;
    QLineEdit* cursorTime_ = nullptr;
    QCheckBox* marks_ = nullptr;
    std::array<QLabel*, 5> legend_{};
    std::array<QWidget*, 5> windows_{};
    std::array<QCustomPlot*, 5> charts_{};
    std::array<QLabel*, 5> measurement_{};
    std::array<QLabel*, 3> smoothingLabel_{};
    std::array<std::array<QLabel*, 5>, 3> squares_{};
    std::array<std::array<QLineEdit*, 5>, 3> readout_{};
    std::array<CursorLine*, 5> cursor_{};  // over each chart, moved without drawing the chart again
    std::array<QToolButton*, 2> closeButtons_{};
    std::array<StepAreas*, 2> areas_{};  // the filled areas of windows 4 and 5

    std::uint64_t generation_ = 0;  // of the store the series were made from
    PointKeys lineKeys_;            // of the line points in the range, ascending
    std::array<LineWindowData, 3> lines_;
    std::array<StepWindowData, 2> steps_;
};

}  // namespace kvo
