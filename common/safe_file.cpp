#include "common/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef MAP_POPULATE
#define MAP_POPULATE 0
#endif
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

SafeFileWriter::SafeFileWriter(std::filesystem::path target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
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
    if (durability_ == Durability::Synced && written_ - syncStarted_ >= kWritebackStep) {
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

void SafeFileWriter::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (file_ == nullptr) throw IoError("Cannot write file " + PathText(target_));
#ifdef _WIN32
    // Other threads may write too: an error is reported, the file stays open for them.
    std::lock_guard<std::mutex> lock(positionMutex_);
    const int fd = _fileno(file_);
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
        throw IoError("Cannot write file " + PathText(target_) + ": " + SystemErrorText(errno));
    }
    while (!bytes.empty()) {
        const int w = _write(fd, bytes.data(), static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
        if (w <= 0) throw IoError("Cannot write file " + PathText(target_) + ": " + SystemErrorText(errno));
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
#else
    const int fd = fileno(file_);
    const std::uint64_t start = offset;
    while (!bytes.empty()) {
        const ssize_t w = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw IoError("Cannot write file " + PathText(target_) + ": " + SystemErrorText(errno));
        bytes.remove_prefix(static_cast<std::size_t>(w));
        offset += static_cast<std::uint64_t>(w);
    }
#ifdef __linux__
    // Write-back starts at once; Commit's sync then has little left to wait for.
    if (durability_ == Durability::Synced) {
        ::sync_file_range(fd, static_cast<off_t>(start), static_cast<off_t>(offset - start), SYNC_FILE_RANGE_WRITE);
    }
#endif
#endif
}

void SafeFileWriter::CopyAt(const std::filesystem::path& source, std::uint64_t from,
                            std::uint64_t length, std::uint64_t offset) {
    if (file_ == nullptr) throw IoError("Cannot write file " + PathText(target_));
    std::FILE* in = std::fopen(source.string().c_str(), "rb");
    if (in == nullptr) throw IoError("Cannot open file " + PathText(source) + ": " + SystemErrorText(errno));
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{in};
#ifndef _WIN32
    {
        // Mapped and written in one copy. (Copying inside the system was slower here.)
        const long page = ::sysconf(_SC_PAGESIZE);
        const std::uint64_t start = page > 0 ? from / static_cast<std::uint64_t>(page) * static_cast<std::uint64_t>(page) : from;
        const std::uint64_t span = from + length - start;
        if (length > 0 && span == static_cast<std::size_t>(span)) {
            void* map = ::mmap(nullptr, static_cast<std::size_t>(span), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                               fileno(in), static_cast<off_t>(start));
            if (map != MAP_FAILED) {
                struct Unmap {
                    void* p;
                    std::size_t n;
                    ~Unmap() { ::munmap(p, n); }
                } unmap{map, static_cast<std::size_t>(span)};
                struct stat st {};
                if (::fstat(fileno(in), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < from + length) {
                    throw IoError("Cannot read file " + PathText(source) + ": the file became shorter");
                }
                WriteAt(offset, std::string_view(static_cast<const char*>(map) + (from - start),
                                                 static_cast<std::size_t>(length)));
                return;
            }
        }
    }
#endif
#ifdef _WIN32
    if (_fseeki64(in, static_cast<__int64>(from), SEEK_SET) != 0)
#else
    if (fseeko(in, static_cast<off_t>(from), SEEK_SET) != 0)
#endif
        throw IoError("Cannot read file " + PathText(source) + ": " + SystemErrorText(errno));
    std::string chunk(std::min<std::uint64_t>(length, kBufferSize), '\0');
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, chunk.size()));
        const std::size_t got = std::fread(chunk.data(), 1, want, in);
        if (got == 0) throw IoError("Cannot read file " + PathText(source) + ": the file became shorter");
        WriteAt(offset, std::string_view(chunk.data(), got));
        offset += got;
        length -= got;
    }
}

void SafeFileWriter::Commit() {
    if (file_ == nullptr) throw IoError("Cannot write file " + PathText(target_));
    FlushBuffer();
    if (std::fflush(file_) != 0) Fail("Cannot write file");
    if (durability_ == Durability::Synced) {
#ifdef _WIN32
        if (_commit(_fileno(file_)) != 0) Fail("Cannot write file");
#else
        if (::fsync(fileno(file_)) != 0 && errno != EINVAL) Fail("Cannot write file");
#endif
    }
    if (std::fclose(file_) != 0) {
        file_ = nullptr;
        Fail("Cannot write file");
    }
    file_ = nullptr;
#ifdef __linux__
    if (durability_ == Durability::Atomic) {
        // Renaming over a file makes some file systems (ext4) write the new one out first,
        // the very wait this durability does without: swap the two names instead (as atomic
        // for readers), then remove the old content under the temporary name.
        struct stat st {};
        const bool regular = ::lstat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);  // never a folder
        if (regular && ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
            std::error_code ignored;
            std::filesystem::remove(temp_, ignored);
            committed_ = true;
            return;
        }
        // No such file yet, or a file system without the swap: the plain rename below.
    }
#endif
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
        throw IoError("Cannot replace file " + PathText(target_) + ": " + ec.message());
    }
    committed_ = true;
}

void WriteFileSafely(const std::filesystem::path& target, std::string_view content, Durability durability) {
    SafeFileWriter writer(target, durability);
    writer.Write(content);
    writer.Commit();
}

}  // namespace kvo
