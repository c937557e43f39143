// Charts for reports from the million-measurement file of five sensors, every window shown:
// the Print command's page into a PDF file, kvo-cli plot as a whole process, and the campaign
// report (its summary, and its PDF page), each against the time the file takes to load; and
// the Excel workbook of the calculated values against the ".xls" export, with the peak memory.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_report [PATH/TO/kvo-cli]

#include <sys/resource.h>

#include <QApplication>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/dump_generator.h"
#include "data/campaign_report.h"
#include "data/conversion_export.h"
#include "data/data_file.h"
#include "data/load_data_file.h"
#include "data/xlsx_export.h"
#include "display/chart_area.h"
#include "display/chart_export.h"
#include "display/report_pdf.h"
#include "shell/print_dialog.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The process's peak resident memory so far, in KB.
long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::filesystem::path file = kvo::bench::MillionMeasurementFile();
    const std::filesystem::path dir = file.parent_path();
    constexpr int kTrials = 5;
    std::vector<double> loads, prints, plots;
    kvo::MeasurementStore store;
    kvo::ParameterBlock block;
    for (int i = 0; i < kTrials; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto outcome = kvo::LoadDataFile(file, true, store, block);
        loads.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        if (outcome.result != kvo::LoadResult::Loaded) {
            std::fprintf(stderr, "the bench file did not load\n");
            return 1;
        }
    }
    // The charts on the screen, as after the Display window's OK; then Print into a PDF file:
    // the picture of the charts and the page.
    kvo::ChartPicture charts(store, block, kvo::DisplayConfig::FirstLook(5), 1200, 800);
    for (int i = 0; i < kTrials; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((dir / "print.pdf").string()));
        printer.setPageOrientation(QPageLayout::Landscape);
        kvo::PrintPage(printer, kvo::SharpPicture(charts.Area()), "bench",
                       "KVO Supervisor Version 1.2.6");
        prints.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    }
    // The campaign report of the whole file: the summary, then the summary and its PDF page.
    std::vector<double> summaries, reports;
    for (int i = 0; i < kTrials; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        const kvo::CampaignSummary summary =
            kvo::SummarizeCampaign(store, block, kvo::ReportRequest{});
        summaries.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        kvo::WriteReportPdf(dir / "report.pdf", summary, kvo::ReportTexts{}, "bench");
        reports.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    }
    // The calculated file and the workbook; the peak memory beyond the load's.
    const long afterLoad = PeakKb();
    std::vector<double> xls, xlsx;
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        kvo::ExportCalculated(dir / "big.xls", store, block);
        xls.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        t0 = std::chrono::steady_clock::now();
        kvo::ExportWorkbook(dir / "big.xlsx", store, block);
        xlsx.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    }
    const long afterWorkbook = PeakKb();
    const std::string cli = argc > 1 ? argv[1] : "build/cli/kvo-cli";
    const std::string plot = cli + " plot --out '" + (dir / "plot.png").string() + "' '" +
                             file.string() + "' >/dev/null 2>&1";
    const std::string info = cli + " info '" + file.string() + "' >/dev/null 2>&1";
    std::vector<double> infos;
    for (int i = 0; i < kTrials; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (std::system(plot.c_str()) != 0) {
            std::fprintf(stderr, "kvo-cli plot failed: %s\n", plot.c_str());
            return 1;
        }
        plots.push_back(Seconds(std::chrono::steady_clock::now() - t0));
        t0 = std::chrono::steady_clock::now();
        if (std::system(info.c_str()) != 0) return 1;
        infos.push_back(Seconds(std::chrono::steady_clock::now() - t0));
    }
    // The first load of a process pays for memory the system has not given it yet, as every
    // kvo-cli process does; the later ones reuse it.
    const double first = loads.front();
    loads.erase(loads.begin());
    const double load = Median(loads), print = Median(prints), p = Median(plots),
                 in = Median(infos);
    std::printf("1,000,000 measurements, 5 sensors, every window; medians of %d\n", kTrials);
    std::printf("load, first in a process   %.3f s\n", first);
    std::printf("load, again (median)       %.3f s\n", load);
    std::printf("print to PDF               %.3f s   ratio print/load %.2f (target 1)\n", print,
                print / load);
    std::printf(
        "kvo-cli plot (process)     %.3f s   ratio plot/first load %.2f, plot/load again "
        "%.2f (target 2)\n",
        p, p / first, p / load);
    std::printf("kvo-cli info (process)     %.3f s   ratio plot/info %.2f\n", in, p / in);
    const double x1 = Median(xls), x2 = Median(xlsx);
    std::printf(".xls export                %.3f s\n", x1);
    std::printf(".xlsx workbook             %.3f s   ratio workbook/xls %.2f (target 5)\n", x2,
                x2 / x1);
    std::printf(
        "peak memory                %ld MB after the load, %ld MB after the exports "
        "(+%ld MB; target 100)\n",
        afterLoad / 1024, afterWorkbook / 1024, (afterWorkbook - afterLoad) / 1024);
    const double sum = Median(summaries), rep = Median(reports);
    std::printf("report summary             %.3f s   ratio summary/load %.3f (target 0.2)\n", sum,
                sum / load);
    std::printf("report summary and PDF     %.3f s   ratio report/load %.3f (target 1)\n", rep,
                rep / load);
    return 0;
}
