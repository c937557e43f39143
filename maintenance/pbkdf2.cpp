// PBKDF2-HMAC-SHA256 with the HMAC's inner and outer key states computed once: each iteration
// then costs two SHA-256 blocks instead of the four (and the allocations) of a general HMAC,
// which keeps a check of a typed password near 100 ms at the stored iteration count.
// Checked against published vectors in the tests.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "maintenance/access.h"

namespace kvo {

namespace {

// Round constants of SHA-256, one for each of the 64 rounds in Compress. A single changed digit
// alters the digests, and stored password hashes would stop matching.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

using State = std::array<std::uint32_t, 8>;
using Block = std::array<std::uint8_t, 64>;
using Digest = std::array<std::uint8_t, 32>;

// `n` must lie between 1 and 31: with 0, the left shift by 32 would be undefined for a 32-bit
// value.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Mixes one 64-byte block into `h`. The words are read high byte first whatever the machine's byte
// order, and the unsigned sums rely on wrapping at 32 bits.
void Compress(State& h, const std::uint8_t* block) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    }
    // Each further word depends on four earlier ones, w[16] on w[0], w[1], w[9] and w[14], so they
    // must be filled in ascending order.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 =
            k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const std::uint32_t t2 =
            (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // Shifted from the last variable to the first, so that each value is read before it is
        // overwritten; `e` must take the old `d` before `d` changes.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the state from before the block, not put in its place; this links
    // each block to those before it.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

// SHA-256 that can start from a state already fed whole blocks (`fed` bytes of them).
class Sha256 {
  public:
    // `fed` must be a multiple of 64, as the buffer starts empty; it counts towards the length
    // written by Finish.
    explicit Sha256(const State& state = kInitial, std::uint64_t fed = 0)
        : state_(state), length_(fed) {}
    void Add(const std::uint8_t* data, std::size_t size) {
        length_ += size;
        while (size > 0) {
            const std::size_t n = std::min(size, buffer_.size() - used_);
            std::memcpy(buffer_.data() + used_, data, n);
            used_ += n;
            data += n;
            size -= n;
            // A full block is compressed at once, so `used_` is below 64 whenever Add returns.
            if (used_ == buffer_.size()) {
                Compress(state_, buffer_.data());
                used_ = 0;
            }
        }
    }
    void Add(std::string_view s) { Add(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
    // Pads and closes the message, which changes the state: an object gives one digest only.
    Digest Finish() {
        // Taken before the padding, because Add counts the padding bytes in `length_` too. For a
        // 60-byte message, the marker and three zeros fill the block, then 56 zeros and the 8
        // length bytes fill another.
        const std::uint64_t bits = length_ * 8;
        const std::uint8_t one = 0x80;
        Add(&one, 1);
        const std::uint8_t zero = 0;
        while (used_ != 56) Add(&zero, 1);
        std::uint8_t size[8];
        for (int i = 0; i < 8; ++i) size[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        Add(size, 8);
        Digest out{};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
        return out;
    }
    const State& Raw() const { return state_; }

  private:
    State state_;
    std::uint64_t length_;
    Block buffer_{};
    std::size_t used_ = 0;
};

// HMAC-SHA256 under one key, the padded key's blocks hashed once.
class Hmac {
  public:
    explicit Hmac(std::string_view key) {
        Block padded{};
        // A key longer than a block is replaced by its digest; a shorter one keeps the zeros that
        // `padded` starts with.
        if (key.size() > padded.size()) {
            Sha256 h;
            h.Add(key);
            const Digest d = h.Finish();
            std::memcpy(padded.data(), d.data(), d.size());
        } else {
            std::memcpy(padded.data(), key.data(), key.size());
        }
        Block ipad{}, opad{};
        for (std::size_t i = 0; i < padded.size(); ++i) {
            ipad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x36);
            opad[i] = static_cast<std::uint8_t>(padded[i] ^ 0x5c);
        }
        inner_ = kInitial;
        Compress(inner_, ipad.data());
        outer_ = kInitial;
        Compress(outer_, opad.data());
    }
    Digest Of(std::string_view a, std::string_view b = {}) const {
        // Works on copies of the key states, so one Hmac serves any number of messages. The 64
        // stands for the key block already compressed into each state.
        Sha256 in(inner_, 64);
        in.Add(a);
        in.Add(b);
        const Digest inner = in.Finish();
        Sha256 out(outer_, 64);
        out.Add(inner.data(), inner.size());
        return out.Finish();
    }
    // One digest of a digest: both blocks laid out by hand (32 bytes of message, padding,
    // length of 64 + 32 bytes), no buffering.
    void Iterate(Digest& u) const {
        Block block{};
        std::memcpy(block.data(), u.data(), u.size());
        block[32] = 0x80;
        block[62] = 0x03;  // (64 + 32) * 8 = 768 bits
        State s = inner_;
        Compress(s, block.data());
        // The inner digest overwrites bytes 0 to 31 only. The marker and length behind it stay
        // valid, since the outer message is also 32 bytes after a 64-byte key block.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                block[4 * i + j] = static_cast<std::uint8_t>(s[i] >> (24 - 8 * j));
        s = outer_;
        Compress(s, block.data());
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                u[4 * i + j] = static_cast<std::uint8_t>(s[i] >> (24 - 8 * j));
    }

  private:
    State inner_{}, outer_{};
};

}  // namespace

std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, int iterations,
                             std::size_t length) {
    const Hmac mac(password);
    std::string out;
    out.reserve(length + 32);
    // Each turn yields 32 bytes, numbered from 1: a length of 32 takes one turn, and 40 takes two,
    // with the surplus cut off at the end.
    for (std::uint32_t block = 1; out.size() < length; ++block) {
        const char index[4] = {static_cast<char>(block >> 24), static_cast<char>(block >> 16),
                               static_cast<char>(block >> 8), static_cast<char>(block)};
        // The explicit size of 4 matters, as the index contains zero bytes that would end a C
        // string.
        Digest u = mac.Of(salt, std::string_view(index, 4));
        Digest t = u;
        // Starts at 1 because the call to Of was the first iteration: 75,000 iterations make
        // 74,999 calls of Iterate. `u` carries the chain while `t` gathers the XOR of all its
        // values.
        for (int i = 1; i < iterations; ++i) {
            mac.Iterate(u);
            for (std::size_t k = 0; k < t.size(); ++k) t[k] ^= u[k];
        }
        out.append(reinterpret_cast<const char*>(t.data()), t.size());
    }
    out.resize(length);
    return out;
}

}  // namespace kvo
