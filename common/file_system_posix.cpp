/*
 * Carries out the file, terminal, lock and process operations with POSIX and Linux calls.
 * Functions taking a FILE work on its descriptor, apart from SeekFile, which moves the stream
 * itself, so bytes still in the stream's buffer are not seen by the size, sync or mapping calls.
 * Where the system headers lack an optional call, a fallback is compiled or the function reports
 * that it could not do the work. FolderLock and MappedRange release in their destructors what
 * their constructors acquired.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "common/file_system.h"

#ifndef MAP_POPULATE
// As zero, the flag changes nothing when it is combined with the others in mmap.
#define MAP_POPULATE 0
#endif

namespace kvo {

FileIdentity IdentityOf(std::FILE* f) {
    FileIdentity id;
    struct stat st {};
    // When fstat fails, both numbers stay zero.
    if (::fstat(fileno(f), &st) == 0) {
        id.device = static_cast<std::uint64_t>(st.st_dev);
        id.inode = static_cast<std::uint64_t>(st.st_ino);
    }
    return id;
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "wbx");
}

bool SeekFile(std::FILE* f, std::uint64_t offset) {
    return ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool OpenFileSize(std::FILE* f, std::uint64_t& size) {
    struct stat st {};
    if (::fstat(fileno(f), &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// pwrite leaves the descriptor's position alone. After a short write the loop goes on with the
// rest: 60 of 100 bytes written at 1000 leave 40 for 1060.
bool WriteAtOffset(std::FILE* f, std::uint64_t offset, std::string_view bytes) {
    const int fd = fileno(f);
    while (!bytes.empty()) {
        const ssize_t w = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(w));
        offset += static_cast<std::uint64_t>(w);
    }
    return true;
}

void StartWriteBack([[maybe_unused]] std::FILE* f, [[maybe_unused]] std::uint64_t offset,
                    [[maybe_unused]] std::uint64_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fileno(f), static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
#endif
}

bool IsTerminal(std::FILE* f) {
    return ::isatty(fileno(f)) != 0;
}

bool SetTerminalEcho(std::FILE* f, bool on) {
    termios mode{};
    // The current mode is read first so that only the echo bit changes.
    if (::tcgetattr(fileno(f), &mode) != 0) return false;
    if (on)
        mode.c_lflag |= ECHO;
    else
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed but not yet read.
    return ::tcsetattr(fileno(f), TCSAFLUSH, &mode) == 0;
}

const char* FirstSerialPortName() {
    return "/dev/ttyS0";
}

void RemoveFileNow(const char* path) noexcept {
    ::unlink(path);
}

bool SwapIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_EXCHANGE
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at `to` is refused as well.
    if (::lstat(to.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;  // never a folder
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    ::unlink(from.c_str());  // the old content, now under the temporary name
    return true;
#else
    (void)from;
    (void)to;
    return false;
#endif
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two codes mean the flag is unsupported; others, such as EEXIST, are the final
    // answer.
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // A file system without it: a second name that cannot replace anything, then the first
    // name goes.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

bool SyncFile(std::FILE* f) {
    // EINVAL means the descriptor is of a kind that cannot be synced, which counts as success.
    return ::fsync(fileno(f)) == 0 || errno == EINVAL;
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
    // Each open has its own flock, so a second lock in this process conflicts too. O_CLOEXEC lets
    // the lock go when RunInPlace replaces the program.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    handle_ = fd;
    held_ = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!held_) {
        error_ = errno;
        elsewhere_ = error_ == EWOULDBLOCK;
    }
}

FolderLock::~FolderLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));  // lets go of the lock
}

MappedRange::MappedRange(std::FILE* f, std::uint64_t from, std::uint64_t length) {
    // mmap needs an offset on a page boundary. With 4096-byte pages, from 5000 and length 100 give
    // start 4096 and span 1004, and data_ points 904 bytes into the mapping.
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t start =
        page > 0 ? from / static_cast<std::uint64_t>(page) * static_cast<std::uint64_t>(page)
                 : from;
    const std::uint64_t span = from + length - start;
    // mmap refuses an empty range, and the span must fit size_t where that is 32 bits wide.
    if (length == 0 || span != static_cast<std::size_t>(span)) return;
    void* map = ::mmap(nullptr, static_cast<std::size_t>(span), PROT_READ,
                       MAP_PRIVATE | MAP_POPULATE, fileno(f), static_cast<off_t>(start));
    if (map == MAP_FAILED) return;
    map_ = map;
    mapped_ = span;
    data_ = static_cast<const char*>(map) + (from - start);
}

MappedRange::~MappedRange() {
    // Unmaps from the page start with the whole span, not from data_.
    if (map_ != nullptr) ::munmap(map_, static_cast<std::size_t>(mapped_));
}

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(::getpid());
}

std::filesystem::path OwnExecutable() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

bool RunInPlace(const std::filesystem::path& program, char** argv, int& status) {
    // A successful execv discards the stdio buffers, so pending output is written first.
    std::fflush(nullptr);
    ::execv(program.c_str(), argv);
    status = -1;
    return false;
}

bool LocalTimeOf(std::time_t t, std::tm& out) {
    return ::localtime_r(&t, &out) != nullptr;
}

bool ProcessRuns(std::uint32_t pid) {
    // To kill, 0 and negative ids mean process groups, so ids that would become such are not asked
    // about.
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT32_MAX)) return true;
    // Signal 0 only tests for existence; EPERM means the process exists but belongs to someone
    // else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace kvo
