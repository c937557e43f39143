// kvo-cli report: the campaign summary of a data file (mean, uncertainty, maximum, share above
// the reference level, verdict per sensor) as text, JSON or an A4 PDF.

#include <cstdio>
#include <filesystem>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/safe_file.h"
#include "data/campaign_report.h"
#include "data/load_data_file.h"
#include "display/report_pdf.h"

namespace kvo::cli {

int RunReport(const std::vector<std::string>& args) {
    const Arguments a(args, {"--from", "--to", "--reference", "--out"}, {"--json"});
    if (a.Positional().size() != 1) throw UsageError("expected one data file");
    ReportRequest request;
    request.fromDay = a.Day("--from");
    request.toDay = a.Day("--to");
    if (request.fromDay && request.toDay && ToSeconds(*request.fromDay) > ToSeconds(*request.toDay))
        throw UsageError("--from is after --to");
    // The reference level: given, or the one the Report window saved in kvo.ini here.
    if (const auto r = a.Value("--reference")) {
        double v = 0;
        if (!IsReferenceLevel(*r, v))
            throw UsageError("--reference is a level in Bq/m3 above 0 and up to 1000000");
        request.reference = v;
    } else {
        request.reference = CheckedReportReference("kvo.ini");
    }
    const std::filesystem::path file = a.Positional()[0];
    if (const auto out = a.Value("--out")) GuardOutput(*out, {file});
    MeasurementStore store;
    ParameterBlock block;
    LoadForCommand(file, true, store, block);

    const CampaignSummary summary = SummarizeCampaign(store, block, request);
    if (const auto out = a.Value("--out")) {
        WriteReportPdf(*out, summary, ReportTexts{},
                       QStringLiteral("KVO Supervisor Version " KVO_VERSION " - ") +
                           QString::fromStdString(file.filename().string()));
        if (!a.Flag("--json")) std::printf("%s\n", out->c_str());
    }
    if (a.Flag("--json"))
        std::fputs(SummaryJson(summary).c_str(), stdout);
    else if (!a.Value("--out"))
        std::fputs(SummaryText(summary).c_str(), stdout);
    return kExitOk;
}

}  // namespace kvo::cli
