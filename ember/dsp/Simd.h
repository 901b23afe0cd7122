#pragma once

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define EMBER_SSE2 1
#else
 #define EMBER_SSE2 0
#endif

#include <cmath>
#include <utility>

// Eight-lane kernels need GCC or Clang on x86-64, which can build them for AVX2 beside the rest.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
 #define EMBER_EIGHT_LANES 1
#else
 #define EMBER_EIGHT_LANES 0
#endif
// Sixteen-lane kernels (AVX-512F) need the same.
#define EMBER_SIXTEEN_LANES EMBER_EIGHT_LANES

namespace ember::simd
{
/** The lanes the core may use, narrowest first: a processor that runs some runs all before them. */
enum class Lanes
{
    four,   // SSE2, every x86-64 processor
    eight,  // AVX2 with FMA
    sixteen // AVX-512F
};

/** The most lanes the build has and the processor (and its operating system) runs, within the
    cap below. */
Lanes widestLanes() noexcept;

/** For benchmarks and tests only: cores prepared from now on use at most these lanes, so a
    processor with wide ones also measures what narrower processors run. */
void capLanes (Lanes widest) noexcept;

/** Four floats processed together: SSE2 where the machine has it, plain loops elsewhere.
    Loads and stores expect 16-byte aligned memory. */
struct Float4
{
    static constexpr int width = 4;

#if EMBER_SSE2
    __m128 v;

    static Float4 load (const float* p) noexcept { return { _mm_load_ps (p) }; }
    static Float4 loadUnaligned (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    /** base[index[lane]] into first and the float after it into second: one 8-byte load a lane. */
    template <typename Int>
    static void gatherPairs (const float* base, Int index, Float4& first, Float4& second) noexcept
    {
        alignas (16) int at[4];
        index.store (at);
        const auto pairs01 = loadTwoPairs (base + at[0], base + at[1]),
                   pairs23 = loadTwoPairs (base + at[2], base + at[3]);
        first = { _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0)) };
        second = { _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1)) };
    }
    /** p[0], p[1], q[0], q[1]. */
    static __m128 loadTwoPairs (const float* p, const float* q) noexcept
    {
        return _mm_loadh_pi (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))),
                             reinterpret_cast<const __m64*> (q));
    }
    void store (float* p) const noexcept { _mm_store_ps (p, v); }
    void storeUnaligned (float* p) const noexcept { _mm_storeu_ps (p, v); }

    /** Rows become columns. */
    friend void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
    {
        _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v);
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    friend Float4 min (Float4 a, Float4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
    friend Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }

    /** The magnitudes, and the sign bits to give them back. */
    friend Float4 abs (Float4 a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    friend Float4 withSignOf (Float4 magnitude, Float4 sign) noexcept
    {
        return { _mm_or_ps (magnitude.v, _mm_and_ps (_mm_set1_ps (-0.0f), sign.v)) };
    }

    /** Rounds towards zero. */
    friend Float4 truncate (Float4 a) noexcept { return { _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v)) }; }

#else
    float v[4];

    static Float4 load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    static Float4 loadUnaligned (const float* p) noexcept { return load (p); }
    static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
    template <typename Int>
    static void gatherPairs (const float* base, Int index, Float4& first, Float4& second) noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            first.v[i] = base[index.v[i]];
            second.v[i] = base[index.v[i] + 1];
        }
    }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    void storeUnaligned (float* p) const noexcept { store (p); }

    friend void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
    {
        Float4* rows[4] { &a, &b, &c, &d };
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                std::swap (rows[i]->v[j], rows[j]->v[i]);
    }

    template <typename Op>
    static Float4 map (Float4 a, Float4 b, Op op) noexcept
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }
    friend Float4 operator+ (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x + y; });
    }
    friend Float4 operator- (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x - y; });
    }
    friend Float4 operator* (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x * y; });
    }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x / y; });
    }
    friend Float4 min (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x < y ? x : y; });
    }
    friend Float4 max (Float4 a, Float4 b) noexcept
    {
        return map (a, b, [] (float x, float y) { return x > y ? x : y; });
    }
    friend Float4 abs (Float4 a) noexcept
    {
        return map (a, a, [] (float x, float) { return std::fabs (x); });
    }
    friend Float4 withSignOf (Float4 m, Float4 s) noexcept
    {
        return map (m, s, [] (float x, float y) { return std::copysign (x, y); });
    }
    friend Float4 truncate (Float4 a) noexcept
    {
        return map (a, a, [] (float x, float) { return std::trunc (x); });
    }
#endif
};

/** Four 32-bit integers, for computing four delay-line indices at once. */
struct Int4
{
#if EMBER_SSE2
    __m128i v;

    static Int4 load (const int* p) noexcept { return { _mm_load_si128 (reinterpret_cast<const __m128i*> (p)) }; }
    static Int4 broadcast (int x) noexcept { return { _mm_set1_epi32 (x) }; }
    static Int4 truncated (Float4 a) noexcept { return { _mm_cvttps_epi32 (a.v) }; }
    void store (int* p) const noexcept { _mm_store_si128 (reinterpret_cast<__m128i*> (p), v); }

    friend Int4 operator+ (Int4 a, Int4 b) noexcept { return { _mm_add_epi32 (a.v, b.v) }; }
    friend Int4 operator- (Int4 a, Int4 b) noexcept { return { _mm_sub_epi32 (a.v, b.v) }; }
    friend Int4 operator& (Int4 a, Int4 b) noexcept { return { _mm_and_si128 (a.v, b.v) }; }
#else
    int v[4];

    static Int4 load (const int* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    static Int4 broadcast (int x) noexcept { return { { x, x, x, x } }; }
    static Int4 truncated (Float4 a) noexcept { return { { (int) a.v[0], (int) a.v[1], (int) a.v[2], (int) a.v[3] } }; }
    void store (int* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }

    template <typename Op>
    static Int4 map (Int4 a, Int4 b, Op op) noexcept
    {
        Int4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }
    friend Int4 operator+ (Int4 a, Int4 b) noexcept
    {
        return map (a, b, [] (int x, int y) { return x + y; });
    }
    friend Int4 operator- (Int4 a, Int4 b) noexcept
    {
        return map (a, b, [] (int x, int y) { return x - y; });
    }
    friend Int4 operator& (Int4 a, Int4 b) noexcept
    {
        return map (a, b, [] (int x, int y) { return x & y; });
    }
#endif
};

/** The integer lanes that go with a float lane type. */
template <typename V>
struct IntLanes;

template <>
struct IntLanes<Float4>
{
    using type = Int4;
};
} // namespace ember::simd
