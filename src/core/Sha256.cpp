/*
 * Computes SHA-256 with the x86 SHA extension instructions when the processor reports them, and
 * otherwise with QCryptographicHash. Sha256Digest first compresses every whole 64-byte block
 * directly from the caller's bytes. It then builds one or two padded tail blocks and compresses
 * them into the same eight-word state. The state goes back to a-to-h order in memory between the
 * two Compress calls, then is written out big-endian. The processor check runs once per process;
 * on other architectures only the Qt path is compiled.
 */
#include "core/Sha256.h"

#include <QCryptographicHash>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// This macro gates both the helpers and the fast path below.
#define ZELK_SHA_INSTRUCTIONS 1
#endif

namespace {

#ifdef ZELK_SHA_INSTRUCTIONS

constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Compress also uses the SSSE3 byte shuffle and the SSE4.1 blend, so leaf 1 must report both. Leaf
// 7, subleaf 0, must report SHA; if the processor lacks that leaf, __get_cpuid_count fails and the
// Qt path is used.
bool HasShaInstructions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSSE3) || !(c & bit_SSE4_1))
        return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}

// The memcpy makes an unaligned 16-byte load, so state, block bytes and constants need no
// alignment.
__attribute__((target("sse2"))) __m128i Load(const void* bytes)
{
    __m128i value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Hashes whole blocks of 64 bytes into state (a to h), four rounds an instruction pair.
__attribute__((target("sha,sse4.1,ssse3"))) void Compress(std::uint32_t state[8], const unsigned char* blocks,
                                                           std::size_t count)
{
    // Each 32-bit word of a block is big-endian.
    const __m128i wordBytes = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The instructions take the state as the words ABEF and CDGH.
    const __m128i dcba = _mm_shuffle_epi32(Load(state), 0xB1);
    const __m128i hgfe = _mm_shuffle_epi32(Load(state + 4), 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
    __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
    // Each block continues from the state the previous block left, with the starting values added
    // back after its 64 rounds.
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        // The last four groups of the message schedule, w[i % 4] the group i.
        __m128i w[4];
        // Each pass does four rounds, so 16 passes make 64. Groups 0 to 3 come byte-swapped
        // straight from the block. Each later group overwrites the slot of group i-4 and is built
        // from groups i-4, i-3, i-2 and i-1.
        for (int i = 0; i < 16; ++i) {
            if (i < 4) {
                w[i] = _mm_shuffle_epi8(Load(blocks + 16 * i), wordBytes);
            } else {
                const __m128i& previous = w[(i - 1) % 4];
                w[i % 4] = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(w[i % 4], w[(i - 3) % 4]),
                                  _mm_alignr_epi8(previous, w[(i - 2) % 4], 4)),
                    previous);
            }
            // Index 4*i selects the four constants for rounds 4i to 4i+3.
            __m128i message = _mm_add_epi32(w[i % 4], Load(kRoundConstants + 4 * i));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            // Each sha256rnds2 does two rounds from the low two words of message; this shuffle
            // brings the upper two words down for the next two rounds.
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the ABEF/CDGH layout so that state is in a-to-h order for the next call and for the
    // output.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    const __m128i abcd = _mm_blend_epi16(feba, dchg, 0xF0);
    const __m128i efgh = _mm_alignr_epi8(dchg, feba, 8);
    std::memcpy(state, &abcd, sizeof abcd);
    std::memcpy(state + 4, &efgh, sizeof efgh);
}

#endif

} // namespace

QByteArray Sha256Digest(QByteArrayView bytes)
{
#ifdef ZELK_SHA_INSTRUCTIONS
    // A function-local static, so the check runs once and its initialization is thread-safe.
    static const bool hasInstructions = HasShaInstructions();
    if (hasInstructions) {
        std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto size = static_cast<std::size_t>(bytes.size());
        // Input under 64 bytes gives zero blocks; state then only makes the layout round trip.
        Compress(state, data, size / 64);
        // The bytes after the last whole block, a one bit, and the length in bits at the end
        // of one block more, or two where they do not fit in one.
        unsigned char tail[128] = {};
        // For 100 bytes, rest is 36, 0x80 goes at tail[36], one block follows, and 800 is written
        // into bytes 56 to 63. For 60 bytes, rest is 60, which is not below 56, so two blocks are
        // used with the length at bytes 120 to 127.
        const std::size_t rest = size % 64;
        if (rest > 0)
            std::memcpy(tail, data + size - rest, rest);
        tail[rest] = 0x80;
        const std::size_t tailSize = rest < 56 ? 64 : 128;
        const std::uint64_t bits = std::uint64_t(size) * 8;
        // The bit count is stored big-endian, its lowest byte last.
        for (std::size_t i = 0; i < 8; ++i)
            tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
        Compress(state, tail, tailSize / 64);
        QByteArray digest(32, Qt::Uninitialized);
        for (int i = 0; i < 32; ++i)
            digest[i] = static_cast<char>(state[i / 4] >> (24 - 8 * (i % 4)));
        return digest;
    }
#endif
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}
