#pragma once
// Sequential line reading of data files in large chunks: lines end with CR LF or LF (the end
// is not part of the line); the last line may lack one. One chunk in memory at a time.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace kvo {

class LineReader {
  public:
    // Throws IoError naming the file when it cannot be opened.
    explicit LineReader(const std::filesystem::path& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, valid until the next call; false at the end of the file. Throws IoError
    // on a read error or on a line longer than kMaxLineLength. At least kPadding readable
    // bytes (of unspecified value) follow every line returned.
    bool Next(std::string_view& line);
    // Back to the first line.
    void Rewind();
    // Continues reading at byte `offset` of the file (which need not start a line).
    void Seek(std::uint64_t offset);
    // Byte offset of the next line (bytes consumed so far after a Rewind), and the file size
    // at opening.
    std::uint64_t Position() const { return consumed_; }
    std::uint64_t Size() const { return size_; }
    const std::filesystem::path& Path() const { return path_; }
    FileIdentity Identity() const { return identity_; }

    // A data file line is a few hundred bytes; anything this long is not one.
    static constexpr std::size_t kMaxLineLength = 16u << 20;
    static constexpr std::size_t kPadding = 64;

  private:
    bool Fill();  // reads more bytes after the unconsumed tail; false at end of file
    // The first line feed in buffer_[from, end_), or nullptr.
    const char* FindLineFeed(std::size_t from) const;

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unconsumed byte
    std::size_t end_ = 0;    // one past the last valid byte
    bool eof_ = false;
    std::uint64_t consumed_ = 0;
    std::uint64_t size_ = 0;
    FileIdentity identity_;
};

// Line feeds in bytes [begin, end) of the file at `path`; reads with a buffer of its own.
// Throws IoError when the file at `path` is no longer `identity`.
std::uint64_t CountLineFeeds(const std::filesystem::path& path, std::uint64_t begin,
                             std::uint64_t end, const FileIdentity& identity);
// Occurrences of `c` in [p, p + n).
std::size_t CountByte(const char* p, std::size_t n, char c);

// True when `what` occurs anywhere in `line`: how data file readers find their marks.
inline bool LineContains(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

// Header lines per unit of a data file: 32 when the 33rd line (or the last of a shorter file)
// holds "COMMENTS", else 64. Leaves the reader at the start.
int DetectHeaderLines(LineReader& in);

}  // namespace kvo
