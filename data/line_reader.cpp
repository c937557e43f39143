/*
 * Reads a file line by line through one growing buffer, and counts line feeds in a byte range of a
 * file. Next searches the bytes between begin_ and end_ and calls Fill when they hold no line
 * feed; Fill moves the unread tail to the front and reads more behind it. Lines are handed out as
 * views into that buffer, so a caller must use or copy one before calling Next again. consumed_
 * follows the file offset of the next unread line, and Seek and Rewind reset it together with the
 * buffer.
 */
#include "data/line_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/errors.h"
#include "common/safe_file.h"

namespace kvo {

namespace {
constexpr std::size_t kChunk = 1u << 17;

}  // namespace

LineReader::LineReader(const std::filesystem::path& path)
    : path_(path), buffer_(kChunk + kPadding) {
    RequireRegularFile(path);
    file_ = OpenFile(path, "rb");
    if (file_ == nullptr) {
        const int err = errno;
        throw IoError("Cannot open file " + path.string() + ": " + SystemErrorText(err));
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A failed size query is not fatal: the size is then 0 and reading goes on.
    size_ = ec ? 0 : size;
    // Taken from the open handle, so it describes the file being read even if the path later leads
    // to another one.
    identity_ = IdentityOf(file_);
}

LineReader::~LineReader() {
    if (file_ != nullptr) std::fclose(file_);
}

bool LineReader::Fill() {
    if (eof_) return false;
    // Keep the unconsumed tail at the front; grow when a single line fills the buffer.
    const std::size_t tail = end_ - begin_;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, tail);
        begin_ = 0;
        end_ = tail;
    }
    // The padding is kept out of the capacity because FindLineFeed may load up to 15 bytes past
    // end_.
    const std::size_t capacity = buffer_.size() - kPadding;
    if (end_ == capacity) {
        // Stops a file without line feeds from being pulled into memory whole.
        if (capacity >= kMaxLineLength) {
            throw IoError("File " + path_.string() + " is not a data file (line too long)");
        }
        // May reallocate, which invalidates pointers and views into the old buffer; Next therefore
        // takes its pointers afresh after each Fill.
        buffer_.resize(capacity * 2 + kPadding);
    }
    const std::size_t got =
        std::fread(buffer_.data() + end_, 1, buffer_.size() - kPadding - end_, file_);
    // A short read is simply kept as data; only a read of zero bytes is checked for error or end
    // of file.
    if (got == 0) {
        if (std::ferror(file_)) {
            const int err = errno;
            throw IoError("Cannot read file " + path_.string() + ": " + SystemErrorText(err));
        }
        eof_ = true;
        return false;
    }
    end_ += got;
    return true;
}

const char* LineReader::FindLineFeed(std::size_t from) const {
    const char* const end = buffer_.data() + end_;
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    // Sixteen bytes at a time, inline: a line is a few dozen bytes, and a library call for each
    // costs as much as the search. The padding after end_ makes the last reads safe.
    const __m128i lf = _mm_set1_epi8('\n');
    for (const char* p = buffer_.data() + from; p < end; p += 16) {
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf)));
        if (found != 0) {
            // Bit i of the mask stands for byte p[i], so the lowest set bit is the first line
            // feed: with bits 3 and 6 set the result is p + 3. If that lies at or past end_, it is
            // a leftover byte and no valid match comes before it.
            const char* at = p + __builtin_ctz(found);
            return at < end ? at : nullptr;
        }
    }
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(buffer_.data() + from, '\n', end_ - from));
#endif
}

bool LineReader::Next(std::string_view& line) {
    std::size_t searchFrom = begin_;
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const char* lf = FindLineFeed(searchFrom);
        if (lf != nullptr) {
            const auto lfPos = static_cast<std::size_t>(lf - buffer_.data());
            std::size_t len = lfPos - begin_;
            if (len > 0 && start[len - 1] == '\r') --len;
            line = std::string_view(start, len);
            // Counts the line end too: "AB\r\n" yields a view of 2 bytes but advances the offset
            // by 4.
            consumed_ += lfPos + 1 - begin_;
            begin_ = lfPos + 1;
            return true;
        }
        // Kept as a distance from begin_, since Fill may move the data. With begin_ 131000 and
        // end_ 131072 it is 72, and after the move the search resumes at 72 instead of rescanning
        // the tail.
        const std::size_t scanned = end_ - begin_;
        if (!Fill()) {
            if (begin_ == end_) return false;
            // Last line without a line end.
            std::size_t len = end_ - begin_;
            // Fill may have moved the tail before it found the end, so start can be stale here.
            const char* s = buffer_.data() + begin_;
            if (s[len - 1] == '\r') --len;
            line = std::string_view(s, len);
            consumed_ += end_ - begin_;
            begin_ = end_;
            return true;
        }
        searchFrom = begin_ + scanned;
    }
}

void LineReader::Seek(std::uint64_t offset) {
    if (!SeekFile(file_, offset)) {
        const int err = errno;
        throw IoError("Cannot read file " + path_.string() + ": " + SystemErrorText(err));
    }
    std::clearerr(file_);
    // Drops the buffered bytes, so the next line is read from the new offset. An offset inside a
    // line makes Next return the rest of that line.
    begin_ = end_ = 0;
    eof_ = false;
    consumed_ = offset;
}

std::size_t CountByte(const char* p, std::size_t n, char c) {
    // Blocks of 255 bytes with a byte-wide counter: a loop without early exit that the
    // compiler turns into vector code (as fast here as hand-written SSE2, several times faster
    // than a count into a wide counter).
    std::size_t count = 0;
    for (std::size_t i = 0; i < n;) {
        // 255 is the most an unsigned char can hold; a block of 256 matches would wrap to 0. 600
        // bytes are counted as 255, 255 and 90.
        const std::size_t end = std::min(n, i + 255);
        unsigned char block = 0;
        for (; i < end; ++i) block = static_cast<unsigned char>(block + (p[i] == c));
        count += block;
    }
    return count;
}

std::uint64_t CountLineFeeds(const std::filesystem::path& path, std::uint64_t begin,
                             std::uint64_t end, const FileIdentity& identity) {
    // The range is half open: begin is counted, end is not.
    if (end <= begin) return 0;
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr || !SeekFile(f, begin)) {
        // Saved before fclose, which may change errno.
        const int err = errno;
        if (f != nullptr) std::fclose(f);
        throw IoError("Cannot read file " + path.string() + ": " + SystemErrorText(err));
    }
    // Compares the file just opened with the caller's identity, so a count is not taken from a
    // different file under the same path.
    if (IdentityOf(f) != identity) {
        std::fclose(f);
        throw IoError("File " + path.string() + " was replaced while it was read");
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<char> buffer(kChunk);
    std::uint64_t count = 0;
    std::uint64_t left = end - begin;
    while (left > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const std::size_t got = std::fread(buffer.data(), 1, want, f);
        if (got == 0) break;  // the file became shorter
        count += CountByte(buffer.data(), got, '\n');
        left -= got;
    }
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) throw IoError("Cannot read file " + path.string() + ": " + SystemErrorText(err));
    return count;
}

void LineReader::Rewind() {
    std::rewind(file_);
    std::clearerr(file_);
    begin_ = end_ = 0;
    eof_ = false;
    consumed_ = 0;
}

int DetectHeaderLines(LineReader& in) {
    std::string_view line, last;
    // Leaves the 33rd line in last, or the final line of a shorter file.
    for (int i = 0; i < 33 && in.Next(line); ++i) last = line;
    const bool older = LineContains(last, "COMMENTS");
    // Puts the reader back at the first line, whatever its position was before the call.
    in.Rewind();
    return older ? 32 : 64;
}

}  // namespace kvo
