/*
 * Writes a zip archive front to back from deflated data. A small entry is compressed whole by
 * AddEntry, so its header is final at once; a large one goes through BeginEntry, AddPiece for each
 * piece in stream order, and EndEntry, which returns to the header to fill in the CRC and sizes.
 * Deflate keeps its state per call and thread, so pieces can be made in parallel, while the
 * writer's methods share position_ and entries_ and need one caller at a time. Finish comes last
 * and lists the entries in the central directory.
 */
#include "data/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "common/errors.h"

namespace kvo {

namespace {

// In a 32-bit field this value means "see the Zip64 field", so a size equal to it already needs
// Zip64; hence the >= in the tests.
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;

// Zip fields are little-endian whatever the machine: 0x04034b50 through Le32 gives the bytes 50 4B
// 03 04.
void Le16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& s, std::uint32_t v) {
    Le16(s, v & 0xFFFF);
    Le16(s, v >> 16);
}
void Le64(std::string& s, std::uint64_t v) {
    Le32(s, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
    Le32(s, static_cast<std::uint32_t>(v >> 32));
}

// 1 January 2000, 00:00, in the MS-DOS fields: the entries carry no meaningful time.
constexpr std::uint32_t kDosTime = 0;
// Year since 1980 from bit 9, month from bit 5, then day: 10240 + 32 + 1 = 10273.
constexpr std::uint32_t kDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;

}  // namespace

DeflatedPiece Deflate(std::string_view text, bool last, int level) {
    DeflatedPiece piece;
    piece.size = text.size();
    piece.crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
    z_stream z{};
    // Negative window bits select raw deflate, without the zlib header and trailer, as zip entries
    // require.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error("The compressor could not start");
    // A scratch buffer of this thread's, kept between calls: a fresh one each time would be
    // zeroed by the system page by page.
    thread_local std::vector<char> scratch;
    // Room for the whole output in a single deflate call, with 64 bytes to spare for the flush
    // marker.
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(text.size())) + 64;
    if (scratch.size() < bound) scratch.resize(bound);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(scratch.data());
    z.avail_out = static_cast<uInt>(bound);
    // A full flush ends on a byte boundary without marking a final block, so the next piece's
    // bytes can follow directly. Z_FINISH marks the end of the stream.
    const int rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    const bool ok = last ? rc == Z_STREAM_END : rc == Z_OK && z.avail_in == 0;
    piece.data.assign(scratch.data(), z.total_out);
    deflateEnd(&z);
    if (!ok) throw Error("The compressor failed");
    return piece;
}

// position_ supplies the offsets of entries and directory, so sequential output must go through
// here; EndEntry's WriteAt calls do not move it.
void ZipWriter::Put(std::string_view bytes) {
    out_.Write(bytes);
    position_ += bytes.size();
}

// 30 fixed bytes, then the name and, for Zip64, 20 bytes: id, length and two 64-bit sizes.
// EndEntry relies on this layout.
void ZipWriter::LocalHeader(const Entry& e) {
    std::string h;
    Le32(h, 0x04034b50);
    Le16(h, e.zip64 ? 45 : 20);
    Le16(h, 0);  // flags
    Le16(h, 8);  // deflate
    Le16(h, kDosTime);
    Le16(h, kDosDate);
    Le32(h, e.crc);
    Le32(h, e.zip64 ? kMax32 : static_cast<std::uint32_t>(e.compressed));
    Le32(h, e.zip64 ? kMax32 : static_cast<std::uint32_t>(e.size));
    Le16(h, static_cast<std::uint32_t>(e.name.size()));
    Le16(h, e.zip64 ? 20 : 0);
    h += e.name;
    if (e.zip64) {
        Le16(h, 0x0001);
        Le16(h, 16);
        Le64(h, e.size);
        Le64(h, e.compressed);
    }
    Put(h);
}

void ZipWriter::AddEntry(const std::string& name, std::string_view content) {
    const DeflatedPiece piece = Deflate(content, true, 6);
    Entry e;
    e.name = name;
    e.offset = position_;
    e.crc = piece.crc;
    e.size = piece.size;
    e.compressed = piece.data.size();
    LocalHeader(e);
    Put(piece.data);
    entries_.push_back(e);
}

void ZipWriter::BeginEntry(const std::string& name, std::uint64_t sizeBound) {
    Entry e;
    e.name = name;
    e.offset = position_;
    // Deflate at worst grows its input by a little (stored blocks and the flushes of the
    // pieces); the bound leaves it ample room.
    const std::uint64_t compressedBound = sizeBound + sizeBound / 16 + (1u << 20);
    // Decided now because the extra field lengthens the header and cannot be inserted later. A
    // bound of 4,000,000,000 stays in 32 bits (4,251,048,576 with the margin); 4,100,000,000 does
    // not.
    e.zip64 = sizeBound >= kMax32 || compressedBound >= kMax32;
    LocalHeader(e);
    entries_.push_back(e);
    open_ = true;
}

// Splits a long lengthB into steps that fit z_off_t, which may have 32 bits. Combining with a CRC
// of 0 only moves crcA past that many bytes: length 10 with step 4 moves by 4 and 4, then joins
// crcB with 2. `step` must be above 0.
std::uint32_t CombineCrc32(std::uint32_t crcA, std::uint32_t crcB, std::uint64_t lengthB,
                           std::uint64_t step) {
    uLong crc = crcA;
    for (; lengthB > step; lengthB -= step) crc = crc32_combine(crc, 0, static_cast<z_off_t>(step));
    return static_cast<std::uint32_t>(crc32_combine(crc, crcB, static_cast<z_off_t>(lengthB)));
}

void ZipWriter::AddPiece(const DeflatedPiece& piece) {
    Entry& e = entries_.back();
    e.crc = CombineCrc32(e.crc, piece.crc, piece.size);
    e.size += piece.size;
    e.compressed += piece.data.size();
    Put(piece.data);
}

void ZipWriter::EndEntry() {
    open_ = false;
    const Entry& e = entries_.back();
    if (!e.zip64 && (e.size >= kMax32 || e.compressed >= kMax32))
        throw Error("A zip entry grew past the bound given for it");
    // The CRC and the sizes into the local header, now that they are known.
    out_.Flush();
    std::string crc;
    Le32(crc, e.crc);
    // The CRC follows 14 bytes of signature, versions, flags, method, time and date.
    out_.WriteAt(e.offset + 14, crc);
    std::string sizes;
    if (e.zip64) {
        Le64(sizes, e.size);
        Le64(sizes, e.compressed);
        // Past the fixed part, the name and the field's id and length: 58 bytes in for a
        // 24-character name. Here the full size comes first, in the 32-bit fields the compressed
        // one.
        out_.WriteAt(e.offset + 30 + e.name.size() + 4, sizes);
    } else {
        Le32(sizes, static_cast<std::uint32_t>(e.compressed));
        Le32(sizes, static_cast<std::uint32_t>(e.size));
        out_.WriteAt(e.offset + 18, sizes);
    }
}

void ZipWriter::Finish() {
    if (open_) throw Error("A zip entry was left open");
    const std::uint64_t start = position_;
    std::string d;
    for (const Entry& e : entries_) {
        // The Zip64 field holds, in this order, only the values that do not fit.
        const bool bigSize = e.size >= kMax32, bigCompressed = e.compressed >= kMax32,
                   bigOffset = e.offset >= kMax32;
        // 8 bytes for each value moved out: an entry with only its offset too large has extra = 8
        // and a field of 12 bytes.
        const std::uint32_t extra = 8u * (bigSize + bigCompressed + bigOffset);
        const bool zip64 = extra > 0;
        Le32(d, 0x02014b50);
        Le16(d, zip64 ? 45 : 20);
        Le16(d, zip64 || e.zip64 ? 45 : 20);
        Le16(d, 0);
        Le16(d, 8);
        Le16(d, kDosTime);
        Le16(d, kDosDate);
        Le32(d, e.crc);
        Le32(d, bigCompressed ? kMax32 : static_cast<std::uint32_t>(e.compressed));
        Le32(d, bigSize ? kMax32 : static_cast<std::uint32_t>(e.size));
        Le16(d, static_cast<std::uint32_t>(e.name.size()));
        Le16(d, zip64 ? 4 + extra : 0);
        Le16(d, 0);  // comment
        Le16(d, 0);  // disk
        Le16(d, 0);  // internal attributes
        Le32(d, 0);  // external attributes
        Le32(d, bigOffset ? kMax32 : static_cast<std::uint32_t>(e.offset));
        d += e.name;
        if (zip64) {
            Le16(d, 0x0001);
            Le16(d, extra);
            if (bigSize) Le64(d, e.size);
            if (bigCompressed) Le64(d, e.compressed);
            if (bigOffset) Le64(d, e.offset);
        }
    }
    Put(d);
    const std::uint64_t size = position_ - start;
    std::string end;
    const bool zip64End = entries_.size() > 0xFFFF || size >= kMax32 || start >= kMax32;
    if (zip64End) {
        // The Zip64 end records, then the classic one pointing at them.
        const std::uint64_t record = position_;
        Le32(end, 0x06064b50);
        // The bytes of this record after this field: 2 + 2 + 4 + 4 + 4 * 8.
        Le64(end, 44);
        Le16(end, 45);
        Le16(end, 45);
        Le32(end, 0);
        Le32(end, 0);
        Le64(end, entries_.size());
        Le64(end, entries_.size());
        Le64(end, size);
        Le64(end, start);
        Le32(end, 0x07064b50);
        Le32(end, 0);
        Le64(end, record);
        Le32(end, 1);
    }
    Le32(end, 0x06054b50);
    Le16(end, 0);
    Le16(end, 0);
    // Capped, not wrapped: with more entries a reader takes the count from the Zip64 record.
    Le16(end, static_cast<std::uint32_t>(std::min<std::size_t>(entries_.size(), 0xFFFF)));
    Le16(end, static_cast<std::uint32_t>(std::min<std::size_t>(entries_.size(), 0xFFFF)));
    Le32(end, size >= kMax32 ? kMax32 : static_cast<std::uint32_t>(size));
    Le32(end, start >= kMax32 ? kMax32 : static_cast<std::uint32_t>(start));
    Le16(end, 0);
    Put(end);
}

}  // namespace kvo
