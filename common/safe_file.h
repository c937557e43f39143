#pragma once
// Files the user chose are written to a temporary file beside the target and renamed over it
// only when every byte is on disk, so a failure never leaves a half-written file in place of
// a good one.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kvo {

class SafeFileWriter {
public:
    // Creates the temporary file; throws IoError naming `target` when that is impossible.
    explicit SafeFileWriter(std::filesystem::path target);
    // Without Commit() the temporary file is removed and the target left as it was.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Buffered; throws IoError on a failed write (disk full...).
    void Write(std::string_view bytes);
    // Flushes, syncs and renames over the target. Throws IoError; the target is untouched then.
    void Commit();

    const std::filesystem::path& Target() const { return target_; }

private:
    void FlushBuffer();
    void WriteOut(std::string_view bytes);
    [[noreturn]] void Fail(const std::string& what);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::uint64_t written_ = 0;
    std::uint64_t syncStarted_ = 0;
    bool committed_ = false;
};

// Whole-content form of the above.
void WriteFileSafely(const std::filesystem::path& target, std::string_view content);

// Text of the last system error, for messages ("No such file or directory").
std::string SystemErrorText(int err);

}  // namespace kvo
