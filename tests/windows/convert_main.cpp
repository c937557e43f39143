// A data file converted as kvo-cli export does: .txt, .xls, .xlsx and .csv beside it.
#include <cstdio>
#include <exception>

#include "data/conversion_export.h"
#include "data/load_data_file.h"
#include "data/xlsx_export.h"

// The exit code tells the failures apart: 2 for too few arguments, 3 when the load gives a result
// other than Loaded, 1 for an exception, whose text goes to stderr.
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    try {
        const std::filesystem::path src = argv[1], out = argv[2];
        // Works from the source path alone, so it runs before the load and has already run when
        // the load ends in code 3.
        kvo::ExportRawText(src, out / "site.txt");
        kvo::MeasurementStore store;
        kvo::ParameterBlock block;
        const auto o = kvo::LoadDataFile(src, true, store, block);
        if (o.result != kvo::LoadResult::Loaded) return 3;
        kvo::ExportCalculated(out / "site.xls", store, block);
        kvo::ExportWorkbook(out / "site.xlsx", store, block);
        kvo::ExportCsv(out / "site.csv", store, block);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
