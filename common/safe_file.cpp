/*
 * Builds a file under a temporary name beside its target and moves it there once it is complete.
 * Constructing a writer clears out stale temporaries, creates its own and enters it in a table of
 * slots that a signal handler can walk. Write gathers small pieces in a buffer, while WriteAt and
 * CopyAt go to the open file directly. Either commit then calls Finish, which empties the buffer
 * and closes the file, before the rename; a writer destroyed without a commit deletes its
 * temporary. The guards are separate functions that test a destination before anything is written
 * to it.
 */
#include "common/safe_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <system_error>

#include "common/errors.h"
#include "common/file_system.h"

namespace kvo {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Writes at least this large skip the buffer: the caller already batched them.
constexpr std::size_t kDirect = 64 << 10;
constexpr std::uint64_t kWritebackStep = 8 << 20;

std::string PathText(const std::filesystem::path& p) {
    return p.string();
}

// The temporary files being written, for a signal handler to remove: fixed slots of path
// pointers that it can walk without allocating or locking.
constexpr std::size_t kTemporarySlots = 64;
std::atomic<const char*> temporaries[kTemporarySlots];

// Claims the first free slot and returns its index. The slot keeps the pointer, not a copy, so the
// text must stay alive and unmoved until UnregisterTemporary.
int RegisterTemporary(const char* path) {
    for (std::size_t i = 0; i < kTemporarySlots; ++i) {
        const char* expected = nullptr;
        // Compare and exchange takes the slot only if it is still null, so two threads that start
        // writers together cannot both get it.
        if (temporaries[i].compare_exchange_strong(expected, path)) return static_cast<int>(i);
    }
    return -1;  // more writers at once than slots: this one is left out of the clean-up
}

void UnregisterTemporary(int slot) {
    if (slot >= 0) temporaries[static_cast<std::size_t>(slot)].store(nullptr);
}

// A temporary file of ours: "<target>.kvo-tmp<pid>-<1-6 digits>" (the writing process's id),
// or "<target>.kvo-tmp<1-6 digits>" as earlier versions named them; a marker nobody else uses.
// `pid` receives the writer's id, 0 for the earlier form.
bool IsOurTemporary(const std::string& name, std::uint32_t& pid) {
    constexpr std::string_view kMark = ".kvo-tmp";
    // The last mark counts, as the target's own name may contain one. For "a.kvo.kvo-tmp1234-567"
    // the id is 1234 and the rest "567"; a name that begins with the mark has no target before it
    // and is refused.
    const auto at = name.rfind(kMark);
    if (at == std::string::npos || at == 0) return false;
    std::string_view rest = std::string_view(name).substr(at + kMark.size());
    pid = 0;
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        const std::string_view id = rest.substr(0, dash);
        // Ten digits hold the largest 32-bit id and cannot overflow the 64-bit sum; the range
        // check below then refuses values such as 9999999999. Zero is refused too, because it
        // stands for the earlier form.
        if (id.empty() || id.size() > 10) return false;
        std::uint64_t v = 0;
        for (const char c : id) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (v == 0 || v > 0xFFFFFFFFu) return false;
        pid = static_cast<std::uint32_t>(v);
        rest = rest.substr(dash + 1);
    }
    if (rest.empty() || rest.size() > 6) return false;
    for (const char c : rest) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Temporary files of ours in `folder` that nobody writes any more: those of a process that no
// longer runs (killed, whatever their age), and those of the earlier form older than a day.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    const std::uint32_t self = CurrentProcessId();
    // A bare file name has an empty parent path, which means the current folder. `ec` ends the
    // walk when the folder cannot be read, while `e` belongs to one entry, so a file that cannot
    // be examined or removed does not stop the rest.
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e;
        std::uint32_t pid = 0;
        if (!it->is_regular_file(e) || !IsOurTemporary(it->path().filename().string(), pid))
            continue;
        if (pid != 0) {
            // Files with this process's own id are left alone: another writer here may still be
            // filling them.
            if (pid != self && !ProcessRuns(pid)) std::filesystem::remove(it->path(), e);
            continue;
        }
        const auto written = it->last_write_time(e);
        if (!e && now - written > std::chrono::hours(24)) std::filesystem::remove(it->path(), e);
    }
}

}  // namespace

void RemoveTemporaryFilesNow() noexcept {
    for (auto& slot : temporaries) {
        // A null slot is free. The pointer is loaded once, so the test and the removal use the
        // same value.
        if (const char* path = slot.load()) RemoveFileNow(path);
    }
}

std::string SystemErrorText(int err) {
    return std::generic_category().message(err);
}

void RequireRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // When the status cannot be read, the later open reports the reason. Links are followed, so a
    // link to a regular file passes.
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return;
    if (std::filesystem::is_directory(status))
        throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot open file %1: it is a folder"),
                              {PathText(path)}));
    throw IoError(
        Message(KVO_TR_NOOP("kvo::Messages",
                            "Cannot open file %1: not a regular file (a FIFO, socket or device)"),
                {PathText(path)}));
}

bool SameDestination(const std::filesystem::path& destination, const std::filesystem::path& kept) {
    std::error_code ec;
    // Finds hard links and symbolic links when both files exist. If one is missing the paths
    // decide: "x/../a" and "a" resolve to the same text in one folder. A path that cannot be
    // resolved counts as different.
    if (std::filesystem::equivalent(destination, kept, ec)) return true;
    const auto a =
        std::filesystem::weakly_canonical(std::filesystem::absolute(destination, ec), ec);
    if (ec) return false;
    const auto b = std::filesystem::weakly_canonical(std::filesystem::absolute(kept, ec), ec);
    return !ec && a == b;
}

void GuardDestination(const std::filesystem::path& destination, const std::filesystem::path& kept,
                      std::string_view why) {
    if (SameDestination(destination, kept)) throw DestinationRefused(std::string(why));
}

void GuardOutput(const std::filesystem::path& destination,
                 std::initializer_list<std::filesystem::path> inputs) {
    const std::string name = PathText(destination);
    std::error_code ec;
    const auto status = std::filesystem::status(destination, ec);
    if (!ec && std::filesystem::is_directory(status)) {
        throw DestinationRefused(Message(
            KVO_TR_NOOP("kvo::Messages", "Cannot write %1: it is a folder; nothing was written"),
            {name}));
    }
    // A destination that does not exist yet passes, as does one whose status cannot be read; the
    // comparison with the inputs still follows.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw DestinationRefused(Message(KVO_TR_NOOP("kvo::Messages",
                                                     "Cannot write %1: not a regular file (a FIFO, "
                                                     "socket or device); nothing was written"),
                                         {name}));
    }
    for (const auto& input : inputs) {
        if (SameDestination(destination, input)) {
            throw DestinationRefused(
                Message(KVO_TR_NOOP("kvo::Messages",
                                    "Cannot write %1: it is the input %2, which "
                                    "would be lost; nothing was written"),
                        {name, PathText(input)}));
        }
    }
}

SafeFileWriter::SafeFileWriter(std::filesystem::path target, Durability durability)
    : target_(std::move(target)), durability_(durability) {
    // Never renamed over a folder, a FIFO or a device node.
    RequireRegularFile(target_);
    RemoveStaleTemporaries(target_.parent_path());
    std::random_device rd;
    for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
        temp_ = target_;
        temp_ +=
            ".kvo-tmp" + std::to_string(CurrentProcessId()) + "-" + std::to_string(rd() % 1000000);
        // "x": never reuse someone else's file.
        file_ = CreateNewFile(temp_);
        // Only a name already taken is worth another random number; any other error, such as a
        // missing folder, would come back each time.
        if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ == nullptr) {
        const int err = errno;
        throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot create file %1: %2"),
                              {PathText(target_), SystemErrorText(err)}));
    }
    // No stdio buffer: buffer_ does that work, and bytes held back inside the stream could
    // otherwise land later over what WriteAt put at the same place.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.reserve(kBufferSize);
    // Kept as a member because the slot points into it; the destructor frees the slot before this
    // string goes away.
    tempText_ = temp_.string();
    slot_ = RegisterTemporary(tempText_.c_str());
}

SafeFileWriter::~SafeFileWriter() {
    UnregisterTemporary(slot_);
    if (file_ != nullptr) std::fclose(file_);
    // Also reached after a failed commit that already removed the file; the second removal finds
    // nothing and its error is ignored.
    if (!committed_) {
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

void SafeFileWriter::Fail() {
    // Read first, since closing and removing may change errno and the message must give the cause
    // of the failed write.
    const int err = errno;
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1: %2"),
                          {PathText(target_), SystemErrorText(err)}));
}

void SafeFileWriter::WriteOut(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        Fail();
    }
    written_ += bytes.size();
    // Start writing back what is complete while we go on producing, so that the final sync
    // of a large file has little left to wait for.
    if (durability_ == Durability::Synced && written_ - syncStarted_ >= kWritebackStep) {
        StartWriteBack(file_, syncStarted_, written_ - syncStarted_);
        syncStarted_ = written_;
    }
}

void SafeFileWriter::FlushBuffer() {
    if (buffer_.empty()) return;
    WriteOut(buffer_);
    buffer_.clear();
}

void SafeFileWriter::Write(std::string_view bytes) {
    if (file_ == nullptr)
        throw IoError(
            Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1"), {PathText(target_)}));
    // The buffer never outgrows its reserved size. With 1,000,000 bytes held, a piece of 60,000
    // would pass 1,048,576, so the buffer is flushed first and the piece then starts the empty
    // one. A large piece that still fits behind buffered bytes is appended, which keeps the order
    // without a flush.
    if (buffer_.size() + bytes.size() > kBufferSize ||
        (buffer_.empty() && bytes.size() >= kDirect)) {
        FlushBuffer();
        if (bytes.size() >= kDirect) {
            WriteOut(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void SafeFileWriter::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (file_ == nullptr)
        throw IoError(
            Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1"), {PathText(target_)}));
    // Other threads may write too: an error is reported, the file stays open for them.
    if (!WriteAtOffset(file_, offset, bytes)) {
        throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1: %2"),
                              {PathText(target_), SystemErrorText(errno)}));
    }
    if (durability_ == Durability::Synced) StartWriteBack(file_, offset, bytes.size());
}

void SafeFileWriter::CopyAt(const std::filesystem::path& source, std::uint64_t from,
                            std::uint64_t length, std::uint64_t offset) {
    if (file_ == nullptr)
        throw IoError(
            Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1"), {PathText(target_)}));
    std::FILE* in = OpenFile(source, "rb");
    if (in == nullptr)
        throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot open file %1: %2"),
                              {PathText(source), SystemErrorText(errno)}));
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{in};
    const auto shorter = [&] {
        return IoError(
            Message(KVO_TR_NOOP("kvo::Messages", "Cannot read file %1: the file became shorter"),
                    {PathText(source)}));
    };
    // Mapped and written in one copy where the system offers it. (Copying inside the system
    // was slower here.)
    if (const MappedRange map(in, from, length); map.Data() != nullptr) {
        std::uint64_t size = 0;
        // Checked before the mapped bytes are read, because a mapping may reach past the end of a
        // file that has shrunk, and reading there would crash instead of giving an error.
        if (!OpenFileSize(in, size) || size < from + length) throw shorter();
        WriteAt(offset, std::string_view(map.Data(), static_cast<std::size_t>(length)));
        return;
    }
    if (!SeekFile(in, from)) {
        throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot read file %1: %2"),
                              {PathText(source), SystemErrorText(errno)}));
    }
    // Without a mapping the range goes through in chunks: 2.5 MB takes passes of 1, 1 and 0.5 MB.
    // A short read is fine, as position and remainder move by what was really read.
    std::string chunk(std::min<std::uint64_t>(length, kBufferSize), '\0');
    while (length > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, chunk.size()));
        const std::size_t got = std::fread(chunk.data(), 1, want, in);
        if (got == 0) throw shorter();
        WriteAt(offset, std::string_view(chunk.data(), got));
        offset += got;
        length -= got;
    }
}

void SafeFileWriter::Finish() {
    if (file_ == nullptr)
        throw IoError(
            Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1"), {PathText(target_)}));
    // The order matters: the sync covers only bytes that have left the process, and closing can
    // still report a late write error.
    FlushBuffer();
    if (std::fflush(file_) != 0) Fail();
    if (durability_ == Durability::Synced && !SyncFile(file_)) Fail();
    if (std::fclose(file_) != 0) {
        // The stream is gone even when fclose fails, so Fail must not close it again.
        file_ = nullptr;
        Fail();
    }
    // From here on Write, WriteAt, CopyAt and a second commit throw instead of using a closed
    // stream.
    file_ = nullptr;
}

void SafeFileWriter::Commit() {
    Finish();
    // If the swap reports false, the ordinary rename below does the job; Synced files go there
    // directly.
    if (durability_ == Durability::Atomic && SwapIntoPlace(temp_, target_)) {
        committed_ = true;
        return;
    }
    std::error_code ec;
    std::filesystem::rename(temp_, target_, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
        throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot replace file %1: %2"),
                              {PathText(target_), ec.message()}));
    }
    committed_ = true;
}

void SafeFileWriter::Retarget(std::filesystem::path target) {
    // Within one folder the commit stays a plain rename; a move to another file system would fail.
    // The folders are compared as written, so "out" and "./out" count as different.
    if (target.parent_path() != target_.parent_path()) {
        throw IoError(Message(
            KVO_TR_NOOP("kvo::Messages", "Cannot write %1 in place of %2: not the same folder"),
            {PathText(target), PathText(target_)}));
    }
    target_ = std::move(target);
}

void SafeFileWriter::CommitWithoutReplacing() {
    Finish();
    if (!RenameNoReplace(temp_, target_)) {
        // Saved before the removal can change errno; EEXIST gets its own message. The swap of
        // Commit is not tried here, since an existing target must stay.
        const int err = errno;
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
        if (err == EEXIST)
            throw IoError(
                Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1: it already exists"),
                        {PathText(target_)}));
        throw IoError(Message(KVO_TR_NOOP("kvo::Messages", "Cannot write file %1: %2"),
                              {PathText(target_), SystemErrorText(err)}));
    }
    committed_ = true;
}

void WriteFileSafely(const std::filesystem::path& target, std::string_view content,
                     Durability durability) {
    // If Write or Commit throws, the writer's destructor removes the temporary file on the way
    // out.
    SafeFileWriter writer(target, durability);
    writer.Write(content);
    writer.Commit();
}

}  // namespace kvo
