#pragma once
// The campaign report as a page: the title with the probe and its comment, the range and the
// period, the reference level, a table of the sensors (mean and uncertainty, maximum and when,
// the share above the reference, the verdict), their temperature and pressure ranges, and a
// chart of the daily means with the reference drawn as a line. Black and white: series differ
// by dash and marker. Drawn by one painter routine into a PDF (A4) or a preview picture.

#include <QImage>
#include <QString>
#include <filesystem>

#include "data/campaign_report.h"

class QPainter;

namespace kvo {

// The page's words, in the language of the interface (English by default).
struct ReportTexts {
    QString title = "Radon measurement report";
    QString probe = "Probe %1";
    QString range = "From %1 to %2: %3 measurements every %4 min";
    QString reference = "Reference level: %1 Bq/m3";
    QString sensor = "Sensor";
    QString mean = "Mean ± U (Bq/m3)";
    QString maximum = "Max. (Bq/m3)";
    QString when = "On";
    QString above = "Above ref.";
    QString verdict = "Verdict";
    QString below = "below the reference level";
    QString aboveVerdict = "above the reference level";
    QString undecided = "cannot decide";
    QString noData = "no data";
    QString noVerdict = "no verdict";
    QString coefficient = "Sensor %1: %2.";
    QString noCounter = "no radon counter";
    QString temperature = "Temperature (°C)";
    QString pressure = "Pressure (mBar)";
    QString note = "U: counting statistics only, k = 2.";
    QString zeros = "Sensor %1: %2 measurements with a count of 0 (or missing), kept in the mean.";
    QString chart = "Daily mean radon concentration (Bq/m3)";
    QString referenceLine = "Reference %1 Bq/m3";
};

// Draws the page into `page` (logical units: 1 = 1 point, A4 is 595 x 842).
void PaintReportPage(QPainter& painter, const CampaignSummary& summary, const ReportTexts& texts,
                     const QString& footer);

// Writes the A4 PDF at `path` through a temporary file (the old file stays until the new one
// is whole). Throws IoError.
void WriteReportPdf(const std::filesystem::path& path, const CampaignSummary& summary,
                    const ReportTexts& texts, const QString& footer);

// The page as a picture `width` pixels wide (the preview).
QImage ReportPreview(const CampaignSummary& summary, const ReportTexts& texts,
                     const QString& footer, int width);

}  // namespace kvo
