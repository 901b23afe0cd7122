#pragma once

// Eight-lane types for the AVX2 kernels. Include only after switching the compiler to AVX2 and
// FMA (see ReverbCoreEightLanes.cpp), and call only once the processor has them (simd::widestLanes).
#include <immintrin.h>

// Friends defined in a class do not take the target from the pragma: each function says it.
#define EMBER_AVX2_FMA __attribute__ ((target ("avx2,fma")))

namespace ember::simd
{
struct Float8
{
    static constexpr int width = 8;
    __m256 v;

    EMBER_AVX2_FMA static Float8 load (const float* p) noexcept { return { _mm256_load_ps (p) }; }
    EMBER_AVX2_FMA static Float8 loadUnaligned (const float* p) noexcept { return { _mm256_loadu_ps (p) }; }
    EMBER_AVX2_FMA static Float8 broadcast (float x) noexcept { return { _mm256_set1_ps (x) }; }
    /** base[index[lane]] into first and the float after it into second: one 8-byte load a lane,
        eight loads for sixteen floats (AVX2's gather instruction measured no quicker than plain loads). */
    template <typename Int>
    EMBER_AVX2_FMA static void gatherPairs (const float* base, Int index, Float8& first, Float8& second) noexcept
    {
        alignas (32) int at[8];
        index.store (at);
        const auto low = _mm256_set_m128 (Float4::loadTwoPairs (base + at[4], base + at[5]),
                                          Float4::loadTwoPairs (base + at[0], base + at[1]));
        const auto high = _mm256_set_m128 (Float4::loadTwoPairs (base + at[6], base + at[7]),
                                           Float4::loadTwoPairs (base + at[2], base + at[3]));
        first = { _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)) };
        second = { _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)) };
    }
    EMBER_AVX2_FMA void store (float* p) const noexcept { _mm256_store_ps (p, v); }
    EMBER_AVX2_FMA void storeUnaligned (float* p) const noexcept { _mm256_storeu_ps (p, v); }

    EMBER_AVX2_FMA friend Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Float8 operator/ (Float8 a, Float8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Float8 min (Float8 a, Float8 b) noexcept { return { _mm256_min_ps (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Float8 max (Float8 a, Float8 b) noexcept { return { _mm256_max_ps (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Float8 abs (Float8 a) noexcept { return { _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v) }; }
    EMBER_AVX2_FMA friend Float8 withSignOf (Float8 magnitude, Float8 sign) noexcept
    {
        return { _mm256_or_ps (magnitude.v, _mm256_and_ps (_mm256_set1_ps (-0.0f), sign.v)) };
    }
    /** Rounds towards zero. */
    EMBER_AVX2_FMA friend Float8 truncate (Float8 a) noexcept
    {
        return { _mm256_round_ps (a.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC) };
    }
};

struct Int8
{
    __m256i v;

    EMBER_AVX2_FMA static Int8 load (const int* p) noexcept
    {
        return { _mm256_load_si256 (reinterpret_cast<const __m256i*> (p)) };
    }
    EMBER_AVX2_FMA static Int8 broadcast (int x) noexcept { return { _mm256_set1_epi32 (x) }; }
    EMBER_AVX2_FMA static Int8 truncated (Float8 a) noexcept { return { _mm256_cvttps_epi32 (a.v) }; }
    EMBER_AVX2_FMA void store (int* p) const noexcept { _mm256_store_si256 (reinterpret_cast<__m256i*> (p), v); }

    EMBER_AVX2_FMA friend Int8 operator+ (Int8 a, Int8 b) noexcept { return { _mm256_add_epi32 (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Int8 operator- (Int8 a, Int8 b) noexcept { return { _mm256_sub_epi32 (a.v, b.v) }; }
    EMBER_AVX2_FMA friend Int8 operator& (Int8 a, Int8 b) noexcept { return { _mm256_and_si256 (a.v, b.v) }; }
};

template <>
struct IntLanes<Float8>
{
    using type = Int8;
};
} // namespace ember::simd
