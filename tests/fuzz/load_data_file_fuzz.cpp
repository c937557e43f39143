// Fuzz target: any bytes as a data file. The loader must end every input with a result or one
// of its own errors, within bounded memory and time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/errors.h"
#include "data/conversion_export.h"
#include "data/measurement_store.h"

namespace {

std::filesystem::path ScratchFile(const char* name) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("kvo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir / name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = ScratchFile("input.kvo");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (bool checkEnd : {true, false}) {
        kvo::MeasurementStore store;
        kvo::ParameterBlock block;
        try {
            const auto outcome = kvo::LoadDataFile(path, checkEnd, store, block);
            if (outcome.result == kvo::LoadResult::Loaded) {
                // Whatever loaded must read back within bounds.
                for (std::size_t k = 0; k < store.Count(); ++k) (void)store.Value(1, 1, k);
            }
        } catch (const kvo::Error&) {
        }
    }
    try {
        kvo::ExportRawText(path, ScratchFile("out.txt"));
    } catch (const kvo::Error&) {
    }
    return 0;
}
