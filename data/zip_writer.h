#pragma once
// A zip archive written front to back into a SafeFileWriter: small entries deflated whole, and
// large entries streamed as pieces of raw deflate that were compressed elsewhere (on other
// cores) and end on a byte boundary, the last one closing the stream. Zip64 fields only where a
// value does not fit in 32 bits (an entry of 4 GiB or more, an offset past 4 GiB, more than
// 65,535 entries), as the format's own note recommends, so that every common reader opens the
// archive. What a workbook (".xlsx") needs of the format, no more.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/safe_file.h"

namespace kvo {

// One piece of a streamed entry: raw deflate data (no zlib header) that ends on a byte
// boundary (flushed, or the last piece, finished), with the CRC-32 and size of its input.
struct DeflatedPiece {
    std::string data;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

// Compresses `text` at `level` (1 fast .. 9 small) into a piece; `last` finishes the stream.
DeflatedPiece Deflate(std::string_view text, bool last, int level = 1);

// The CRC-32 of A followed by B from crc(A), crc(B) and B's length, for any length. zlib's
// 64-bit combine takes a 32-bit length where its offsets are 32 bits (Windows), so a long B is
// taken in steps of `step` bytes: combining with a length a + b is combining with a (and an
// empty B) then with b.
std::uint32_t CombineCrc32(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB,
                           std::uint64_t step = 1u << 30);

class ZipWriter {
  public:
    explicit ZipWriter(SafeFileWriter& out) : out_(out) {}

    // A whole entry at once.
    void AddEntry(const std::string& name, std::string_view content);

    // A streamed entry: Begin, pieces in order (the last one finished), End. `sizeBound` is an
    // upper bound of the entry's uncompressed size: it decides, before anything is written,
    // whether the local header needs its Zip64 field.
    void BeginEntry(const std::string& name, std::uint64_t sizeBound);
    void AddPiece(const DeflatedPiece& piece);
    void EndEntry();

    // The central directory; the archive is complete (the caller commits the file).
    void Finish();

  private:
    struct Entry {
        std::string name;
        std::uint64_t offset = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0, size = 0;
        bool zip64 = false;
    };
    void Put(std::string_view bytes);
    void LocalHeader(const Entry& e);
    SafeFileWriter& out_;
    std::uint64_t position_ = 0;
    std::vector<Entry> entries_;
    bool open_ = false;
};

}  // namespace kvo
