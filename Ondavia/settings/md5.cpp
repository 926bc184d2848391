/*
 * Computes MD5 digests as hexadecimal text. The public functions turn their input into bytes and
 * end in md5HexBytes, which takes one local state through md5Init, md5Update and md5Final, in that
 * order. md5Update cuts the bytes into 64-byte blocks for md5Transform and keeps the rest for
 * later. md5Final feeds its padding through md5Update as well, which uses the state up: it needs
 * md5Init before another digest.
 */
#include "md5.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The buffer holds the bytes that don't fill a block yet. Their number is derived from the bit
// count: after 70 bytes the count is 560, and (560 >> 3) & 0x3f is 6.
struct Md5State {
    std::uint32_t abcd[4];
    std::uint32_t count[2]; // bits fed so far, low word first
    unsigned char buffer[64];
};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined. The entries of
// kShift run from 4 to 23.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void md5Transform(Md5State &st, const unsigned char block[64])
{
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Built byte by byte, lowest byte first, so the result doesn't depend on the machine's
        // byte order: 01 02 03 04 becomes 0x04030201.
        m[i] = std::uint32_t(block[i * 4]) | (std::uint32_t(block[i * 4 + 1]) << 8)
            | (std::uint32_t(block[i * 4 + 2]) << 16) | (std::uint32_t(block[i * 4 + 3]) << 24);
    }
    std::uint32_t a = st.abcd[0], b = st.abcd[1], c = st.abcd[2], d = st.abcd[3];
    // Four rounds of 16 steps, each round with its own mixing function and its own order of
    // reading the words; step 17 reads word (5 * 17 + 1) % 16 = 6. The unsigned sums are meant to
    // wrap at 32 bits.
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = d;
        d = c;
        c = b;
        // Needs the old a, so a may take its new value only after this line.
        b = b + rotl(a + f + kSine[i] + m[g], kShift[i]);
        a = next;
    }
    st.abcd[0] += a;
    st.abcd[1] += b;
    st.abcd[2] += c;
    st.abcd[3] += d;
}

void md5Init(Md5State &st)
{
    st.abcd[0] = 0x67452301;
    st.abcd[1] = 0xefcdab89;
    st.abcd[2] = 0x98badcfe;
    st.abcd[3] = 0x10325476;
    st.count[0] = st.count[1] = 0;
}

void md5Update(Md5State &st, const unsigned char *input, std::size_t length)
{
    std::size_t fill = (st.count[0] >> 3) & 0x3f;
    // The two halves are joined so that a carry out of the low word reaches the high one.
    const std::uint64_t bits = std::uint64_t(st.count[0]) | (std::uint64_t(st.count[1]) << 32);
    const std::uint64_t total = bits + (std::uint64_t(length) << 3);
    st.count[0] = std::uint32_t(total);
    st.count[1] = std::uint32_t(total >> 32);

    std::size_t i = 0;
    const std::size_t room = 64 - fill;
    // Fills up the buffered block first, then digests whole blocks straight from the input. With
    // 60 bytes buffered and 140 new ones, 4 complete the block, two blocks follow at offsets 4 and
    // 68, and the last 8 bytes are buffered.
    if (length >= room) {
        std::memcpy(st.buffer + fill, input, room);
        md5Transform(st, st.buffer);
        for (i = room; i + 63 < length; i += 64)
            md5Transform(st, input + i);
        fill = 0;
    }
    std::memcpy(st.buffer + fill, input + i, length - i);
}

QString md5Final(Md5State &st)
{
    unsigned char bits[8];
    // The length is saved before padding, because md5Update counts the padding bytes too.
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<unsigned char>(st.count[0] >> (8 * i));
        bits[i + 4] = static_cast<unsigned char>(st.count[1] >> (8 * i));
    }
    const std::size_t fill = (st.count[0] >> 3) & 0x3f;
    static const unsigned char padding[64] = {0x80};
    // Pads to 56 bytes in a block, leaving 8 for the length, and adds at least one byte: 3
    // buffered bytes get 53, while 56 get 64 and run into a further block.
    const std::size_t padLength = fill < 56 ? 56 - fill : 120 - fill;
    md5Update(st, padding, padLength);
    md5Update(st, bits, 8);

    // Room for 32 digits and the end mark that the last snprintf writes.
    char hex[33];
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b)
            std::snprintf(hex + w * 8 + b * 2, 3, "%02x", unsigned((st.abcd[w] >> (8 * b)) & 0xff));
    }
    return QString::fromLatin1(hex, 32);
}

} // namespace

QString md5HexBytes(const void *data, std::size_t length)
{
    Md5State st;
    md5Init(st);
    // Empty input skips the update, so data may be null when length is 0.
    if (length > 0)
        md5Update(st, static_cast<const unsigned char *>(data), length);
    return md5Final(st);
}

QString md5Hex(const QByteArray &bytes)
{
    return md5HexBytes(bytes.constData(), std::size_t(bytes.size()));
}

QString md5Hex(const QString &text)
{
    return md5Hex(text.toUtf8());
}

QString md5HexLatin1(const QString &text)
{
    return md5Hex(text.toLatin1());
}
