// Charts of 1,000,000 measurements with 5 sensors: the time from the Display window's OK to
// the five windows drawn with every unit, and the time of one cursor move, as ratios to the
// time of loading the file. Runs offscreen. Each figure is the median of several trials (this
// machine is shared): loads of the file, and OKs each given to a fresh chart area.
// Usage: QT_QPA_PLATFORM=offscreen bench_display [TRIALS]

#include <qcustomplot.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/dump_generator.h"
#include "common/user_dialogs.h"
#include "data/data_file.h"
#include "data/load_data_file.h"
#include "display/chart_area.h"
#include "display/series_builder.h"
#include "display/store_summaries.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class SilentDialogs : public kvo::UserDialogs {
  public:
    void Information(QWidget*, const QString&) override {}
    void Warning(QWidget*, const QString&) override {}
    void Error(QWidget*, const QString&) override {}
    Answer AskYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
    bool AskYesNo(QWidget*, const QString&) override { return false; }
    bool SetUpPrinter(QWidget*, QPrinter&) override { return false; }
    QStringList OpenFiles(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString ChooseDirectory(QWidget*, const QString&, const QString&) override { return {}; }
    QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
};

// Every window with every unit (KVO_BENCH_ONLY=W: window W alone); KVO_BENCH_SMOOTHING=L,
// KVO_BENCH_SUM=N: the line windows smoothed, records summed (the series are then computed
// rather than read in place).
void BenchConfig(kvo::DisplayConfig& config, kvo::AppliedNumbers& numbers) {
    using namespace kvo;
    config.windows = {true, true, true, true, true};
    if (const char* only = std::getenv("KVO_BENCH_ONLY")) {
        config.windows = {};
        config.windows[static_cast<std::size_t>(std::atoi(only) - 1)] = true;
    }
    config.positions = {1, 3, 4, 0, 6};
    for (auto& w : config.checked) w = {true, true, true, true, true};
    config.checked[3][kMasterBox] = false;
    if (const char* l = std::getenv("KVO_BENCH_SMOOTHING"))
        numbers.smoothing.fill(std::max(1, std::atoi(l)));
    if (const char* n = std::getenv("KVO_BENCH_SUM")) numbers.summed = std::max(1, std::atoi(n));
}

// Diagnostics on request: KVO_BENCH_AGAIN=N, the same OK N more times (to profile the drawing
// alone); KVO_BENCH_REPLOT=1, how long each chart takes to draw again.
void Diagnostics(kvo::ChartArea& charts, const kvo::DisplayConfig& config,
                 const kvo::AppliedNumbers& numbers, const kvo::TimeRange& range) {
    if (const char* again = std::getenv("KVO_BENCH_AGAIN")) {
        for (int k = 0; k < std::atoi(again); ++k) {
            const auto a0 = std::chrono::steady_clock::now();
            charts.DisplayCharts(config, numbers, range, "207", "15", true);
            QApplication::processEvents();
            std::fprintf(stderr, "again %.2f ms\n",
                         Seconds(std::chrono::steady_clock::now() - a0) * 1000);
        }
    }
    if (std::getenv("KVO_BENCH_REPLOT")) {
        for (int w = 0; w < 5; ++w) {
            const auto r0 = std::chrono::steady_clock::now();
            charts.Chart(w)->replot();
            std::fprintf(stderr, "replot %d: %.2f ms (%d graphs, %d points in graph 0)\n", w,
                         Seconds(std::chrono::steady_clock::now() - r0) * 1000,
                         charts.Chart(w)->graphCount(), charts.Chart(w)->graph(0)->data()->size());
        }
    }
}

// Seconds per cursor move over chart 0.
double CursorMoves(kvo::ChartArea& charts) {
    const QRect plot = charts.Chart(0)->axisRect()->rect();
    const int moves = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < moves; ++i) {
        charts.MoveCursor(0, plot.left() + (i * 37) % plot.width());
        QApplication::processEvents();
    }
    return Seconds(std::chrono::steady_clock::now() - t0) / moves;
}

std::string RangeMs(const std::vector<double>& v) {
    const auto ms = [](double s) { return std::to_string(static_cast<int>(s * 1000 + 0.5)); };
    return ms(*std::min_element(v.begin(), v.end())) + "-" +
           ms(*std::max_element(v.begin(), v.end())) + " ms";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace kvo;
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto file = kvo::bench::MillionMeasurementFile();
    MeasurementStore store;
    StoreSummaries summaries(store);
    ParameterBlock block;
    LoadDataFile(file, true, store, block);  // warm the page cache and the store's memory
    std::vector<double> loads;
    for (int t = 0; t < trials; ++t) {
        const auto t0 = std::chrono::steady_clock::now();
        LoadDataFile(file, true, store, block);
        loads.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    }

    // As the program does when it opens the Display window after a load: the charts'
    // summaries are made in the background, those of the window's choice first. The first
    // trial's OK comes straight after, and waits for them if they are not ready.
    SilentDialogs dialogs;
    DisplayConfig config;
    AppliedNumbers numbers;
    BenchConfig(config, numbers);
    summaries.Start();
    summaries.Prefer(SummarisedSequences(config));
    const TimeRange range{*store.FirstTimestamp(), *store.LastTimestamp()};
    std::vector<double> draws, cursors;
    for (int t = 0; t < trials; ++t) {
        auto charts = std::make_unique<ChartArea>(store, summaries, dialogs);
        charts->resize(1200, 900);
        charts->show();
        QApplication::processEvents();  // the window as it stands before the user's OK
        const auto t0 = std::chrono::steady_clock::now();
        charts->DisplayCharts(config, numbers, range, "207", "15", true);
        QApplication::processEvents();
        draws.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        if (t == 0) Diagnostics(*charts, config, numbers, range);
        cursors.push_back(CursorMoves(*charts));
    }

    const double load = Median(loads), draw = Median(draws), cursor = Median(cursors);
    std::printf("measurements %zu, sensors 5, medians of %d trials\n", store.Count(), trials);
    std::printf("load            %.3f s   (%s)\n", load, RangeMs(loads).c_str());
    std::printf("charts drawn    %.3f s   (%s)   ratio draw/load   %.3f (target 0.1)\n", draw,
                RangeMs(draws).c_str(), draw / load);
    std::printf("cursor move     %.2f ms  ratio cursor/load %.4f (target 16 ms)\n", cursor * 1000,
                cursor / load);
    std::printf(
        "first OK        %.3f s   (straight after the load: waits for the summaries being made)\n",
        draws.front());
    return 0;
}
