// Fuzz target: any bytes as a parameter file. Loading either refuses it with an Error or gives
// a block that survives a save and a second load unchanged.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/errors.h"
#include "params/parameter_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A folder of this process's own, gone when it ends.
    static const struct Scratch {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("kvo-par-fuzz-" + std::to_string(::getpid()));
        Scratch() { std::filesystem::create_directories(path); }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } scratch;
    const std::filesystem::path& dir = scratch.path;
    const auto par = dir / "input.par";
    std::filesystem::remove(par);
    {
        std::ofstream out(par, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    kvo::ParameterBlock block;
    try {
        block.LoadParameterFile(par);
    } catch (const kvo::Error&) {
        return 0;  // refused, with its reason
    }
    const auto saved = dir / "saved.par";
    std::filesystem::remove(saved);
    block.SaveParameterFile(saved);
    kvo::ParameterBlock again;
    again.LoadParameterFile(saved);
    if (!(again == block)) __builtin_trap();
    return 0;
}
