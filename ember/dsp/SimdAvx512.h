#pragma once

// Sixteen-lane types for the AVX-512 kernels. Include only after switching the compiler to
// AVX-512F (see ReverbCoreSixteenLanes.cpp), and call only once the processor has it
// (simd::widestLanes). Only AVX-512F instructions: the bit operations go through the integer
// forms, as the float ones need AVX-512DQ.
#include <cstdint>
#include <immintrin.h>

// Friends defined in a class do not take the target from the pragma: each function says it.
#define EMBER_AVX512 __attribute__ ((target ("avx512f")))

namespace ember::simd
{
/** Loads and stores take any alignment: the core's arrays are aligned to 32 bytes, not 64,
    and an unaligned move costs nothing on aligned memory. */
struct Float16
{
    static constexpr int width = 16;
    __m512 v;

    EMBER_AVX512 static Float16 load (const float* p) noexcept { return { _mm512_loadu_ps (p) }; }
    EMBER_AVX512 static Float16 loadUnaligned (const float* p) noexcept { return { _mm512_loadu_ps (p) }; }
    EMBER_AVX512 static Float16 broadcast (float x) noexcept { return { _mm512_set1_ps (x) }; }
    /** base[index[lane]] into first and the float after it into second: one 8-byte load a lane,
        as for eight lanes. */
    template <typename Int>
    EMBER_AVX512 static void gatherPairs (const float* base, Int index, Float16& first, Float16& second) noexcept
    {
        alignas (64) int at[16];
        index.store (at);
        const auto pairs = [base, &at] (int a, int b) { return Float4::loadTwoPairs (base + at[a], base + at[b]); };
        // Each 128-bit quarter shuffles on its own: quarter q holds lanes 4q to 4q + 3.
        const auto low = fromQuarters (pairs (0, 1), pairs (4, 5), pairs (8, 9), pairs (12, 13));
        const auto high = fromQuarters (pairs (2, 3), pairs (6, 7), pairs (10, 11), pairs (14, 15));
        first = { _mm512_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)) };
        second = { _mm512_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)) };
    }
    EMBER_AVX512 static __m512 fromQuarters (__m128 q0, __m128 q1, __m128 q2, __m128 q3) noexcept
    {
        const auto lowHalf = _mm256_castps_pd (_mm256_set_m128 (q1, q0)),
                   highHalf = _mm256_castps_pd (_mm256_set_m128 (q3, q2));
        return _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castpd256_pd512 (lowHalf), highHalf, 1));
    }
    EMBER_AVX512 void store (float* p) const noexcept { _mm512_storeu_ps (p, v); }
    EMBER_AVX512 void storeUnaligned (float* p) const noexcept { _mm512_storeu_ps (p, v); }

    EMBER_AVX512 friend Float16 operator+ (Float16 a, Float16 b) noexcept { return { _mm512_add_ps (a.v, b.v) }; }
    EMBER_AVX512 friend Float16 operator- (Float16 a, Float16 b) noexcept { return { _mm512_sub_ps (a.v, b.v) }; }
    EMBER_AVX512 friend Float16 operator* (Float16 a, Float16 b) noexcept { return { _mm512_mul_ps (a.v, b.v) }; }
    EMBER_AVX512 friend Float16 operator/ (Float16 a, Float16 b) noexcept { return { _mm512_div_ps (a.v, b.v) }; }
    EMBER_AVX512 friend Float16 min (Float16 a, Float16 b) noexcept { return { _mm512_min_ps (a.v, b.v) }; }
    EMBER_AVX512 friend Float16 max (Float16 a, Float16 b) noexcept { return { _mm512_max_ps (a.v, b.v) }; }
    EMBER_AVX512 friend Float16 abs (Float16 a) noexcept
    {
        return { _mm512_castsi512_ps (_mm512_andnot_si512 (signBit(), _mm512_castps_si512 (a.v))) };
    }
    EMBER_AVX512 friend Float16 withSignOf (Float16 magnitude, Float16 sign) noexcept
    {
        const auto signs = _mm512_and_si512 (signBit(), _mm512_castps_si512 (sign.v));
        return { _mm512_castsi512_ps (_mm512_or_si512 (_mm512_castps_si512 (magnitude.v), signs)) };
    }
    /** Rounds towards zero. */
    EMBER_AVX512 friend Float16 truncate (Float16 a) noexcept
    {
        return { _mm512_roundscale_ps (a.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC) };
    }

    EMBER_AVX512 static __m512i signBit() noexcept { return _mm512_set1_epi32 (INT32_MIN); }
};

struct Int16
{
    __m512i v;

    EMBER_AVX512 static Int16 load (const int* p) noexcept { return { _mm512_loadu_si512 (p) }; }
    EMBER_AVX512 static Int16 broadcast (int x) noexcept { return { _mm512_set1_epi32 (x) }; }
    EMBER_AVX512 static Int16 truncated (Float16 a) noexcept { return { _mm512_cvttps_epi32 (a.v) }; }
    EMBER_AVX512 void store (int* p) const noexcept { _mm512_storeu_si512 (p, v); }

    EMBER_AVX512 friend Int16 operator+ (Int16 a, Int16 b) noexcept { return { _mm512_add_epi32 (a.v, b.v) }; }
    EMBER_AVX512 friend Int16 operator- (Int16 a, Int16 b) noexcept { return { _mm512_sub_epi32 (a.v, b.v) }; }
    EMBER_AVX512 friend Int16 operator& (Int16 a, Int16 b) noexcept { return { _mm512_and_si512 (a.v, b.v) }; }
};

template <>
struct IntLanes<Float16>
{
    using type = Int16;
};
} // namespace ember::simd
