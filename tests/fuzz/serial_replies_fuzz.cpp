// Fuzz target: any bytes as what a probe answers on the serial link. Every exchange must end
// (reads are bounded) with a result or one of the program's own errors.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/errors.h"
#include "link/qpx204/serial_link.h"

namespace {

// A port whose replies come from the fuzzer's bytes; a read past them times out empty.
class ScriptedPort : public kvo::SerialPort {
  public:
    ScriptedPort(const std::uint8_t* data, std::size_t size)
        : data_(reinterpret_cast<const char*>(data), size) {}
    bool Open(const std::string&) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    bool Write(std::string_view) override { return open_; }
    std::string Read(std::size_t count, const kvo::SerialTimeouts&, int) override {
        const std::size_t n = std::min(count, data_.size() - pos_);
        std::string out(data_.substr(pos_, n));
        pos_ += n;
        return out;
    }
    std::size_t BytesWaiting(int) override { return 0; }
    bool Failed() const override { return false; }
    std::string ErrorText() const override { return {}; }

  private:
    std::string_view data_;
    std::size_t pos_ = 0;
    bool open_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("kvo-fuzz-serial-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    ScriptedPort port(data, size);
    kvo::FakeLinkClock clock;
    kvo::SerialLink link(port, clock, dir);
    kvo::ProbeParameters params;
    kvo::ParameterBlock block;
    try {
        link.Port().Open("fuzz");
        if (link.RS_ProbeReadParameters(0, params, block)) {
            const int n = block.SensorCount();
            if (n < 0 || n > kvo::kMaxSensors) __builtin_trap();
            kvo::ReadingSink sink;
            const int count = std::min(params.internalCount, 64);
            link.RS_ProbeReadMemory(0, count, n, dir / "meas.tmp", sink, {});
        }
        link.RS_ProbeReadKind();
    } catch (const kvo::Error&) {  // PortError too
    }
    return 0;
}
