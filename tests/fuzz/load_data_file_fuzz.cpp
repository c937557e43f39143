// Fuzz target: any bytes as a data file. The loader must end every input with a result or one
// of its own errors, within bounded memory and time.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "data/conversion_export.h"
#include "data/load_data_file.h"
#include "data/measurement_store.h"

namespace {

// Writes each input to a scratch file, loads it in one part and again in several, and traps if the
// error text, result, record count or values differ. It does so with and without checkEnd, then
// runs the raw text export on the same file. A kvo::Error is an accepted ending; any other
// exception escapes the target. The folder is made once and named by process id, so that fuzzers
// running side by side keep their files apart.
std::filesystem::path ScratchFile(const char* name) {
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("kvo-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir / name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = ScratchFile("input.kvo");
    {
        // The inner scope closes the stream, so the bytes are on file before the loader opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Loaded whole and in several parts side by side, a file must give the same store, or the
    // same error.
    struct Result {
        std::string error;
        // Kept when the load throws, as the assignment from LoadDataFile is then never reached.
        kvo::LoadResult result = kvo::LoadResult::Refused;
        std::size_t count = 0;
        std::vector<double> values;
    };
    auto load = [&](bool checkEnd, int parts) {
        Result r;
        kvo::MeasurementStore store;
        kvo::ParameterBlock block;
        try {
            r.result = kvo::LoadDataFile(path, checkEnd, store, block, {}, {}, parts).result;
            r.count = store.Count();
            for (std::size_t k = 0; k < store.Count(); ++k) {
                r.values.push_back(static_cast<double>(store.Timestamp(k)));
                for (int c = 1; c <= kvo::kChannelCount; ++c) {
                    const auto v = store.Values(c, 1);
                    // A channel without values counts as 0.0, so every record adds the same number
                    // of entries.
                    r.values.push_back(v.empty() ? 0.0 : v[k]);
                }
            }
        } catch (const kvo::Error& e) {
            r.error = e.what();
        }
        return r;
    };
    for (bool checkEnd : {true, false}) {
        const Result whole = load(checkEnd, 1);
        // Between 2 and 8 parts, taken from the size so that an input always repeats its run: 20
        // bytes give 2 + 6 = 8.
        const Result split = load(checkEnd, 2 + static_cast<int>(size % 7));
        // The sizes are compared before memcmp reads both arrays. Comparing bytes lets equal NaNs
        // match, which == would not.
        const bool same = whole.error == split.error && whole.result == split.result &&
                          whole.count == split.count &&
                          whole.values.size() == split.values.size() &&
                          std::memcmp(whole.values.data(), split.values.data(),
                                      whole.values.size() * sizeof(double)) == 0;
        if (!same) __builtin_trap();
    }
    try {
        kvo::ExportRawText(path, ScratchFile("out.txt"));
    } catch (const kvo::Error&) {
    }
    return 0;
}
