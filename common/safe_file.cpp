#include "common/safe_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "common/errors.h"

namespace kvo {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Writes at least this large skip the buffer: the caller already batched them.
constexpr std::size_t kDirect = 64 << 10;
[[maybe_unused]] constexpr std::uint64_t kWritebackStep = 8 << 20;

std::string PathText(const std::filesystem::path& p) { return p.string(); }

}  // namespace

std::string SystemErrorText(int err) { return std::generic_category().message(err); }

SafeFileWriter::SafeFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    std::random_device rd;
    for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
        temp_ = target_;
        temp_ += ".tmp" + std::to_string(rd() % 1000000);
        // "x": never reuse someone else's file.
        file_ = std::fopen(temp_.string().c_str(), "wbx");
        if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ == nullptr) {
        const int err = errno;
        throw IoError("Cannot create file " + PathText(target_) + ": " + SystemErrorText(err));
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.reserve(kBufferSize);
}

SafeFileWriter::~SafeFileWriter() {
    if (file_ != nullptr) std::fclose(file_);
    if (!committed_) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

void SafeFileWriter::Fail(const std::string& what) {
    const int err = errno;
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    throw IoError(what + " " + PathText(target_) + ": " + SystemErrorText(err));
}

void SafeFileWriter::WriteOut(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        Fail("Cannot write file");
    }
    written_ += bytes.size();
#ifdef __linux__
    // Start writing back what is complete while we go on producing, so that the final sync
    // of a large file has little left to wait for.
    if (written_ - syncStarted_ >= kWritebackStep) {
        ::sync_file_range(fileno(file_), static_cast<off_t>(syncStarted_),
                          static_cast<off_t>(written_ - syncStarted_), SYNC_FILE_RANGE_WRITE);
        syncStarted_ = written_;
    }
#endif
}

void SafeFileWriter::FlushBuffer() {
    if (buffer_.empty()) return;
    WriteOut(buffer_);
    buffer_.clear();
}

void SafeFileWriter::Write(std::string_view bytes) {
    if (file_ == nullptr) throw IoError("Cannot write file " + PathText(target_));
    if (buffer_.size() + bytes.size() > kBufferSize || (buffer_.empty() && bytes.size() >= kDirect)) {
        FlushBuffer();
        if (bytes.size() >= kDirect) {
            WriteOut(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void SafeFileWriter::Commit() {
    if (file_ == nullptr) throw IoError("Cannot write file " + PathText(target_));
    FlushBuffer();
    if (std::fflush(file_) != 0) Fail("Cannot write file");
#ifdef _WIN32
    if (_commit(_fileno(file_)) != 0) Fail("Cannot write file");
#else
    if (::fsync(fileno(file_)) != 0 && errno != EINVAL) Fail("Cannot write file");
#endif
    if (std::fclose(file_) != 0) {
        file_ = nullptr;
        Fail("Cannot write file");
    }
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
        throw IoError("Cannot replace file " + PathText(target_) + ": " + ec.message());
    }
    committed_ = true;
}

void WriteFileSafely(const std::filesystem::path& target, std::string_view content) {
    SafeFileWriter writer(target);
    writer.Write(content);
    writer.Commit();
}

}  // namespace kvo
