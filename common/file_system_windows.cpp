#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>

#include "common/file_system.h"

namespace kvo {

FileIdentity IdentityOf(std::FILE* f) {
    // The volume and the file's index on it: what names one file whatever path leads to it.
    FileIdentity id;
    BY_HANDLE_FILE_INFORMATION info{};
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info)) {
        id.device = info.dwVolumeSerialNumber;
        id.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }
    return id;
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
}

std::FILE* CreateNewFile(const std::filesystem::path& path) {
    // fopen shares a file for reading and writing only: a temporary open in it could not be
    // removed by a signal handler (Ctrl-C left it behind). Shared for deletion too, the file
    // goes when its last handle closes, at the latest when the process ends.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
                : error == ERROR_PATH_NOT_FOUND                             ? ENOENT
                                                                            : EACCES;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "w+b");
    if (f == nullptr) _close(fd);
    return f;
}

bool SeekFile(std::FILE* f, std::uint64_t offset) {
    return _fseeki64(f, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool OpenFileSize(std::FILE* f, std::uint64_t& size) {
    struct _stat64 st {};
    if (_fstat64(_fileno(f), &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool WriteAtOffset(std::FILE* f, std::uint64_t offset, std::string_view bytes) {
    // A positional write as POSIX pwrite does it: the descriptor's position, which the stream's
    // next appends use, is the same after it as before (a seek and a write alone moved it, and
    // the entries written after a patched zip header landed on top of each other). Windows
    // has no such write on a descriptor (WriteFile with an offset moves the position too), so
    // the position is kept and put back, one writer at a time.
    static std::mutex positionMutex;
    std::lock_guard<std::mutex> lock(positionMutex);
    const int fd = _fileno(f);
    const __int64 kept = _lseeki64(fd, 0, SEEK_CUR);
    if (kept < 0) return false;
    bool written = _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) >= 0;
    while (written && !bytes.empty()) {
        const int w = _write(fd, bytes.data(),
                             static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30)));
        written = w > 0;
        if (written) bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return _lseeki64(fd, kept, SEEK_SET) == kept && written;
}

void StartWriteBack(std::FILE*, std::uint64_t, std::uint64_t) {}

bool IsTerminal(std::FILE* f) {
    return _isatty(_fileno(f)) != 0;
}

bool SetTerminalEcho(std::FILE* f, bool on) {
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return false;
    mode = on ? (mode | ENABLE_ECHO_INPUT) : (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    return SetConsoleMode(console, mode) != 0;
}

const char* FirstSerialPortName() {
    return "COM1";
}

void RemoveFileNow(const char* path) noexcept {
    // The names are UTF-8 (path::string() of this library); _unlink would read them in the
    // machine's code page. A console's Ctrl-C handler runs on a thread of its own here.
    wchar_t wide[4096];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, 4096) > 0)
        DeleteFileW(wide);
}

bool SwapIntoPlace(const std::filesystem::path&, const std::filesystem::path&) {
    return false;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The C library's rename never replaces an existing file here.
    if (std::filesystem::exists(to)) {
        errno = EEXIST;
        return false;
    }
    return _wrename(from.c_str(), to.c_str()) == 0;
}

bool SyncFile(std::FILE* f) {
    return _commit(_fileno(f)) == 0;
}

FolderLock::FolderLock(const std::filesystem::path& folder) {
    // A lock file opened without sharing: a second open fails while this one lives.
    const HANDLE h = CreateFileW((folder / "kvo.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        elsewhere_ = GetLastError() == ERROR_SHARING_VIOLATION;
        error_ = elsewhere_ ? EBUSY : EACCES;
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    held_ = true;
}

FolderLock::~FolderLock() {
    if (held_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

MappedRange::MappedRange(std::FILE*, std::uint64_t, std::uint64_t) {}
MappedRange::~MappedRange() = default;

std::filesystem::path OwnExecutable() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// One argument as the C runtime of the started program splits its command line back: quoted
// when it holds a blank or a quote, with backslashes doubled before a quote.
void AppendArgument(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// While the started program runs: Ctrl-C and Ctrl-Break are its to answer (the console sends
// them to both), this program only waits for it.
BOOL WINAPI LeaveCtrlToTheChild(DWORD type) {
    return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

}  // namespace

bool RunInPlace(const std::filesystem::path& program, char** argv, int& status) {
    std::fflush(nullptr);
    std::wstring line;
    for (char** a = argv; *a != nullptr; ++a) {
        // The arguments as the system gave them to this program (its code page).
        const int n = MultiByteToWideChar(CP_ACP, 0, *a, -1, nullptr, 0);
        std::wstring wide(n > 0 ? static_cast<std::size_t>(n - 1) : 0, L'\0');
        if (n > 1) MultiByteToWideChar(CP_ACP, 0, *a, -1, wide.data(), n);
        AppendArgument(line, wide);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
                : error == ERROR_ACCESS_DENIED                                 ? EACCES
                                                                               : ENOEXEC;
        status = -1;
        return false;
    }
    SetConsoleCtrlHandler(LeaveCtrlToTheChild, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    SetConsoleCtrlHandler(LeaveCtrlToTheChild, FALSE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    status = static_cast<int>(code);
    return true;
}

std::uint32_t CurrentProcessId() {
    return static_cast<std::uint32_t>(GetCurrentProcessId());
}

bool ProcessRuns(std::uint32_t pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (h == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return runs;
}

bool LocalTimeOf(std::time_t t, std::tm& out) {
    return ::localtime_s(&out, &t) == 0;
}

}  // namespace kvo
