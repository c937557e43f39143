#pragma once
// Files the user chose are written to a temporary file beside the target and renamed over it
// only when every byte is on disk, so a failure never leaves a half-written file in place of
// a good one.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/errors.h"

namespace kvo {

// How far Commit goes before it renames.
enum class Durability {
    Synced,  // every byte on the disk first: the file may be the only copy of its data
    Atomic,  // written, not synced: for copies that can be made again (a raw dump whose data the
             // probe still holds). Readers never see half of it; after a power cut the file
             // may be empty or cut short, so it is never trusted over its source.
};

class SafeFileWriter {
  public:
    // Creates the temporary file; throws IoError naming `target` when that is impossible.
    explicit SafeFileWriter(std::filesystem::path target,
                            Durability durability = Durability::Synced);
    // Without Commit() the temporary file is removed and the target left as it was.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Buffered; throws IoError on a failed write (disk full...).
    void Write(std::string_view bytes);
    // Hands what Write buffered to the file, so that WriteAt may then change those bytes.
    void Flush() { FlushBuffer(); }
    // Writes at a position of the file, from any thread, around the buffer of Write (do not
    // mix the two on one range without a Flush between). The file grows to the furthest byte
    // written.
    void WriteAt(std::uint64_t offset, std::string_view bytes);
    // Copies `length` bytes of the file `source` from `from` to position `offset`, as WriteAt
    // (inside the system where it can). Throws IoError naming whichever file failed.
    void CopyAt(const std::filesystem::path& source, std::uint64_t from, std::uint64_t length,
                std::uint64_t offset);
    // Flushes, syncs and renames over the target. Throws IoError; the target is untouched then.
    void Commit();
    // The same, but fails with IoError ("already exists") when the target exists by then, also
    // when it appeared while the file was being written.
    void CommitWithoutReplacing();
    // Makes the commit put the file at `target` instead: another name in the same folder (the
    // temporary file stays beside the first target).
    void Retarget(std::filesystem::path target);

    const std::filesystem::path& Target() const { return target_; }

  private:
    void FlushBuffer();
    void WriteOut(std::string_view bytes);
    // Removes the temporary file and throws "Cannot write file <target>: <the system's words>".
    [[noreturn]] void Fail();
    void Finish();  // flushed, synced where asked, closed

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::string tempText_;  // temp_ as the clean-up after a signal sees it
    int slot_ = -1;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::uint64_t written_ = 0;
    std::uint64_t syncStarted_ = 0;
    bool committed_ = false;
    Durability durability_ = Durability::Synced;
};

// A large formatting buffer in front of a SafeFileWriter: callers reserve room, write
// characters directly and advance.
class BufferedOutput {
  public:
    explicit BufferedOutput(SafeFileWriter& writer) : writer_(writer), buffer_(kSize, '\0') {}
    // Room for at least `n` (at most kSize) more bytes at the returned pointer.
    char* Reserve(std::size_t n) {
        if (used_ + n > buffer_.size()) Flush();
        return buffer_.data() + used_;
    }
    void Advance(std::size_t n) { used_ += n; }
    // Marks everything up to `end` (a pointer from Reserve) as written.
    void AdvanceTo(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
    void Append(std::string_view s) {
        if (s.size() > kSize / 2) {
            Flush();
            writer_.Write(s);
            return;
        }
        std::memcpy(Reserve(s.size()), s.data(), s.size());
        used_ += s.size();
    }
    void Append(char c) { *Reserve(1) = c, ++used_; }
    // Appends `line` and CR LF.
    void Line(std::string_view line) {
        Append(line);
        Append("\r\n");
    }
    void Flush() {
        if (used_ > 0) writer_.Write(std::string_view(buffer_.data(), used_));
        used_ = 0;
    }

    static constexpr std::size_t kSize = 1 << 20;

  private:
    SafeFileWriter& writer_;
    std::string buffer_;
    std::size_t used_ = 0;
};

// Whole-content form of the above.
void WriteFileSafely(const std::filesystem::path& target, std::string_view content,
                     Durability durability = Durability::Synced);

// Removes every temporary file that a SafeFileWriter of this process is writing; safe to call
// from a signal handler (SIGINT, SIGTERM), which then ends the process.
void RemoveTemporaryFilesNow() noexcept;

// Throws IoError naming `path` when it exists but is not a regular file: a folder, or a FIFO,
// socket or device, whose reading could block for ever. (A missing file is left to the open.)
void RequireRegularFile(const std::filesystem::path& path);

// True when writing `destination` would replace `kept`: the same path once resolved, or the same
// file under another name (a link). A destination that does not exist yet is compared by its
// resolved path.
bool SameDestination(const std::filesystem::path& destination, const std::filesystem::path& kept);

// A writer's refusal of a destination that would replace a file it must keep.
class DestinationRefused : public IoError {
  public:
    using IoError::IoError;
};
// The destination guard of every writer that must not replace a file of its own: throws
// DestinationRefused with `why` when SameDestination(destination, kept).
void GuardDestination(const std::filesystem::path& destination, const std::filesystem::path& kept,
                      std::string_view why);

// The guard of every file written on the user's word, before anything is written: the
// destination must not be one of `inputs` (the same file, whatever its name: hard links too),
// a folder, or an existing file that is not a regular file (a FIFO, a device). Throws
// DestinationRefused naming the destination and why.
void GuardOutput(const std::filesystem::path& destination,
                 std::initializer_list<std::filesystem::path> inputs);

// Text of the last system error, for messages ("No such file or directory").
std::string SystemErrorText(int err);

}  // namespace kvo
