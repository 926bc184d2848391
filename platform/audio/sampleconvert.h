// Float samples to and from the integer formats of channels and encoders.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ONDAUDIO_AVX2_CONVERT 1
#endif

namespace ondaudio {

inline float clampUnit(float v)
{
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

inline int16_t toS16(float v)
{
    float s = v * 32768.0f;
    if (s > 32767.0f)
        s = 32767.0f;
    if (s < -32768.0f)
        s = -32768.0f;
    return int16_t(std::lrintf(s));
}

inline uint8_t toU8(float v)
{
    float s = v * 128.0f + 128.0f;
    if (s > 255.0f)
        s = 255.0f;
    if (s < 0.0f)
        s = 0.0f;
    return uint8_t(std::lrintf(s));
}

inline int32_t toS32(float v)
{
    const double s = double(clampUnit(v)) * 2147483648.0;
    return s >= 2147483647.0 ? INT32_MAX : int32_t(std::llrint(s));
}

#if defined(ONDAUDIO_AVX2_CONVERT)
// Sixteen at a time where the processor has AVX2, as the SSE2 blocks below
// do eight: the same rounding (to nearest even) and the same limits. The
// samples done.
__attribute__((target("avx2"))) inline size_t storeS16Wide(const float *in, size_t count, int16_t *o)
{
    const __m256 scale = _mm256_set1_ps(32768.0f), hi = _mm256_set1_ps(2.0f), lo = _mm256_set1_ps(-2.0f);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i a =
            _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_max_ps(_mm256_min_ps(_mm256_loadu_ps(in + i), hi), lo), scale));
        const __m256i b = _mm256_cvtps_epi32(
            _mm256_mul_ps(_mm256_max_ps(_mm256_min_ps(_mm256_loadu_ps(in + i + 8), hi), lo), scale));
        // The pack works within each half: put the quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(o + i), packed);
    }
    return i;
}

inline bool hasWideConvert()
{
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#endif

// Writes count float samples as bytesPerSample-wide samples: 1 unsigned
// 8-bit, 2 signed 16-bit, 3 signed 24-bit, 4 float (or signed 32-bit when
// intWide), all little-endian.
inline void storeSamples(const float *in, size_t count, int bytesPerSample, void *out, bool intWide = false)
{
    if (bytesPerSample == 4 && !intWide) {
        std::memcpy(out, in, count * sizeof(float));
    } else if (bytesPerSample == 4) {
        auto *o = static_cast<int32_t *>(out);
        for (size_t i = 0; i < count; ++i)
            o[i] = toS32(in[i]);
    } else if (bytesPerSample == 3) {
        auto *o = static_cast<uint8_t *>(out);
        for (size_t i = 0; i < count; ++i) {
            const int32_t v = toS32(in[i]) >> 8;
            o[3 * i] = uint8_t(v);
            o[3 * i + 1] = uint8_t(v >> 8);
            o[3 * i + 2] = uint8_t(v >> 16);
        }
    } else if (bytesPerSample == 2) {
        auto *o = static_cast<int16_t *>(out);
        size_t i = 0;
#if defined(ONDAUDIO_AVX2_CONVERT)
        if (hasWideConvert())
            i = storeS16Wide(in, count, o);
#endif
#if defined(__SSE2__)
        // Eight at a time: the conversion rounds to nearest even as lrintf
        // does, and the pack saturates as toS16 clamps.
        // The limits first keep huge values from wrapping to the other sign.
        const __m128 scale = _mm_set1_ps(32768.0f), hi = _mm_set1_ps(2.0f), lo = _mm_set1_ps(-2.0f);
        auto scaled = [&](const float *p) { return _mm_mul_ps(_mm_max_ps(_mm_min_ps(_mm_loadu_ps(p), hi), lo), scale); };
        for (; i + 8 <= count; i += 8) {
            const __m128i a = _mm_cvtps_epi32(scaled(in + i));
            const __m128i b = _mm_cvtps_epi32(scaled(in + i + 4));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + i), _mm_packs_epi32(a, b));
        }
#endif
        for (; i < count; ++i)
            o[i] = toS16(in[i]);
    } else {
        auto *o = static_cast<uint8_t *>(out);
        for (size_t i = 0; i < count; ++i)
            o[i] = toU8(in[i]);
    }
}

// Reads 8-bit unsigned, 16-bit signed or float samples.
inline void loadSamples(const void *in, size_t count, int bytesPerSample, float *out)
{
    if (bytesPerSample == 4) {
        std::memcpy(out, in, count * sizeof(float));
    } else if (bytesPerSample == 2) {
        const auto *s = static_cast<const int16_t *>(in);
        for (size_t i = 0; i < count; ++i)
            out[i] = float(s[i]) / 32768.0f;
    } else {
        const auto *s = static_cast<const uint8_t *>(in);
        for (size_t i = 0; i < count; ++i)
            out[i] = (float(s[i]) - 128.0f) / 128.0f;
    }
}

} // namespace ondaudio
