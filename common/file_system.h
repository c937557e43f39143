#pragma once
// The few file operations whose system calls differ between platforms, each once: 64-bit
// positions, positional writes, write-back and sync, read-only mappings, which file an open
// file is, a terminal's echo. One implementation per platform (file_system_posix.cpp,
// file_system_windows.cpp), chosen by the build.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace kvo {

// Which file an open file is (device and inode where the system has them): readers that open
// one path several times check that they all read the same file.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(std::FILE* f);

// Opens the file at `path` as std::fopen does with `mode`, whatever letters its name has
// (Windows' narrow fopen reads a name in the machine's code page, not as the path holds it).
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);
// Creates the file at `path` for writing, never an existing one (errno EEXIST
// then): a temporary that can be removed while it is open (RemoveFileNow, from a signal
// handler), on Windows too.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Moves to byte `offset`; false with errno set when that fails.
bool SeekFile(std::FILE* f, std::uint64_t offset);
// The file's size as the open file sees it now; false when unknown.
bool OpenFileSize(std::FILE* f, std::uint64_t& size);

// Writes all of `bytes` at `offset` of the unbuffered file `f`, from any thread at once;
// false with errno set on a failure.
bool WriteAtOffset(std::FILE* f, std::uint64_t offset, std::string_view bytes);
// Starts writing [offset, offset + length) back to the disk without waiting (where the system
// offers it), so that a later sync has little left to wait for.
void StartWriteBack(std::FILE* f, std::uint64_t offset, std::uint64_t length);
// Every byte of `f` on the disk; false with errno set on a failure.
bool SyncFile(std::FILE* f);

// Puts `from` in place of the regular file `to` without making the system write `from` out
// first (ext4 writes a file that is renamed over another before the rename returns: 1.5-2 ms
// of a 10,000-record serial read, 25 % of it, measured). The two names are swapped instead, as
// atomic for readers, and the old content removed. False when that cannot be done (no such
// file, not a regular file, a file system without the swap): rename as usual then.
bool SwapIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// True when `f` is a terminal.
bool IsTerminal(std::FILE* f);
// Turns the echo of what is typed on or off for the terminal `f` (to read a password); false
// when `f` is no terminal or its mode could not be changed.
bool SetTerminalEcho(std::FILE* f, bool on);
// The name of the machine's first serial port ("/dev/ttyS0", "COM1").
const char* FirstSerialPortName();

// The computer's local time of `t` (thread-safe); false when the system cannot tell it.
bool LocalTimeOf(std::time_t t, std::tm& out);

// Removes the file at `path` (UTF-8, as path::string() gives it); safe to call from a signal
// handler.
void RemoveFileNow(const char* path) noexcept;

// This process's id, and whether a process of that id runs (true when that cannot be told).
std::uint32_t CurrentProcessId();
bool ProcessRuns(std::uint32_t pid);

// The path of this program's executable file; empty when the system cannot tell it.
std::filesystem::path OwnExecutable();
// Runs `program` with the arguments `argv` (argv[0] included, ending with a null pointer) in
// place of this program. On POSIX this process becomes it, and the call returns only when it
// cannot start. On Windows it runs it (Ctrl-C is left to it), waits for it and gives its exit
// status in `status`. False when it cannot start (errno set).
bool RunInPlace(const std::filesystem::path& program, char** argv, int& status);

// Renames `from` to `to` unless `to` exists (atomically where the system offers it); false
// with errno set otherwise (EEXIST when `to` exists).
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Bytes [from, from + length) of an open file, mapped for reading where the system offers it
// (Data() is null otherwise, and for an empty range).
class MappedRange {
  public:
    MappedRange(std::FILE* f, std::uint64_t from, std::uint64_t length);
    ~MappedRange();
    MappedRange(const MappedRange&) = delete;
    MappedRange& operator=(const MappedRange&) = delete;
    const char* Data() const { return data_; }

  private:
    void* map_ = nullptr;
    std::uint64_t mapped_ = 0;
    const char* data_ = nullptr;
};

// An exclusive lock on a folder for as long as the object lives: the system lets go of it when
// the process ends, however it ends. (On the folder itself where the system allows it, so that
// nothing is left in it; else on a lock file inside.)
class FolderLock {
  public:
    // Locks `folder` without waiting; Held() false when another process (or another lock of
    // this one) holds it, or the folder cannot be opened.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return held_; }
    // Not held because another holds it (else: the folder could not be opened or locked,
    // errno-style code in Error()).
    bool HeldElsewhere() const { return elsewhere_; }
    int Error() const { return error_; }

  private:
    std::intptr_t handle_ = -1;
    bool held_ = false;
    bool elsewhere_ = false;
    int error_ = 0;
};

}  // namespace kvo
