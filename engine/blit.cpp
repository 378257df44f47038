// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "blit.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::blit {

namespace {

#if defined(__SSE2__)
// Four pixels at a time, each channel in a 16-bit lane (blue, green, red, alpha); every product
// of two channels fits one.
inline __m128i lo16(__m128i v) {
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline __m128i hi16(__m128i v) {
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
// v / 255, exactly, for v up to 65535: (v * 0x8081) >> 23.
inline __m128i div255(__m128i v) {
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
// Each pixel's alpha in all four of its lanes.
inline __m128i alphas(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff);
}
// The alpha lanes set to 255.
inline __m128i solidAlpha(__m128i v) {
    return _mm_or_si128(v, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
}
inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
// Four source and destination pixels mixed two at a time by mix(source, destination), each in
// 16-bit lanes, and packed back to bytes.
template <typename Mix>
inline __m128i mixPairs(__m128i sp, __m128i dp, Mix mix) {
    return _mm_packus_epi16(mix(lo16(sp), lo16(dp)), mix(hi16(sp), hi16(dp)));
}
#endif

// The pixels left after the runs of four, one at a time.
inline uint32_t channel(uint32_t p, int shift) {
    return (p >> shift) & 0xff;
}

inline uint32_t* rowOf(Rows r, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(r.pixels) + y * r.pitch);
}

inline const uint32_t* rowOf(ConstRows r, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(r.pixels) +
                                             y * r.pitch);
}

}  // namespace

void blend(Rows dst, ConstRows src, int w, int h) {
    for (int y = 0; y < h; ++y) {
        uint32_t* __restrict d = rowOf(dst, y);
        const uint32_t* __restrict s = rowOf(src, y);
        int x = 0;
#if defined(__SSE2__)
        const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
        const __m128i lanes255 = _mm_set1_epi16(255);
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i mixed = mixPairs(sp, dp, [&](__m128i sv, __m128i dv) {
                const __m128i a = alphas(sv);
                const __m128i fromSrc = _mm_srli_epi16(_mm_mullo_epi16(sv, solidAlpha(a)), 8);
                const __m128i fromDst =
                    _mm_srli_epi16(_mm_mullo_epi16(dv, _mm_xor_si128(a, lanes255)), 8);
                return _mm_add_epi16(fromSrc, fromDst);
            });
            const __m128i a = _mm_and_si128(sp, alphaBits);
            const __m128i clear = _mm_cmpeq_epi32(a, _mm_setzero_si128());
            const __m128i solid = _mm_cmpeq_epi32(a, alphaBits);
            const __m128i result = select(clear, dp, select(solid, sp, mixed));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), result);
        }
#endif
        for (; x < w; ++x) {
            const uint32_t sp = s[x], dp = d[x];
            const uint32_t a = sp >> 24, inv = 255 - a;
            // Each channel: its share of the picture's and of what lies under, each cut to a
            // 256th; the alpha channel takes all of the picture's alpha.
            const uint32_t b0 = ((channel(sp, 0) * a) >> 8) + ((channel(dp, 0) * inv) >> 8);
            const uint32_t g0 = ((channel(sp, 8) * a) >> 8) + ((channel(dp, 8) * inv) >> 8);
            const uint32_t r0 = ((channel(sp, 16) * a) >> 8) + ((channel(dp, 16) * inv) >> 8);
            const uint32_t a0 = ((a * 255) >> 8) + ((channel(dp, 24) * inv) >> 8);
            const uint32_t mixed = (a0 << 24) | (r0 << 16) | (g0 << 8) | b0;
            // See-through pixels leave what is under; solid ones are copied as they are.
            d[x] = a == 0 ? dp : a == 255 ? sp : mixed;
        }
    }
}

void blendModulated(Rows dst, ConstRows src, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a, bool dstAlpha) {
    const uint32_t mr = r, mg = g, mb = b, ma = a;
    const uint32_t keepAlpha = dstAlpha ? 0xffffffffu : 0x00ffffffu;
    for (int y = 0; y < h; ++y) {
        uint32_t* __restrict d = rowOf(dst, y);
        const uint32_t* __restrict s = rowOf(src, y);
        int x = 0;
#if defined(__SSE2__)
        const __m128i mod = _mm_set_epi16(a, r, g, b, a, r, g, b);
        const __m128i lanes255 = _mm_set1_epi16(255);
        const __m128i keep = _mm_set1_epi32(static_cast<int>(keepAlpha));
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i mixed = mixPairs(sp, dp, [&](__m128i sv, __m128i dv) {
                // Tinted and faded, then premultiplied (the alpha lane keeps its alpha).
                const __m128i t = div255(_mm_mullo_epi16(sv, mod));
                const __m128i sa = alphas(t);
                const __m128i pre = div255(_mm_mullo_epi16(t, solidAlpha(sa)));
                const __m128i under = div255(_mm_mullo_epi16(_mm_sub_epi16(lanes255, sa), dv));
                return _mm_add_epi16(pre, under);
            });
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(mixed, keep));
        }
#endif
        for (; x < w; ++x) {
            const uint32_t sp = s[x], dp = d[x];
            const uint32_t sa = channel(sp, 24) * ma / 255;
            uint32_t sr = channel(sp, 16) * mr / 255;
            uint32_t sg = channel(sp, 8) * mg / 255;
            uint32_t sb = channel(sp, 0) * mb / 255;
            // Straight alpha made premultiplied, unless solid (255 * v / 255 is v anyway).
            sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
            const uint32_t inv = 255 - sa;
            const uint32_t or_ = sr + inv * channel(dp, 16) / 255;
            const uint32_t og = sg + inv * channel(dp, 8) / 255;
            const uint32_t ob = sb + inv * channel(dp, 0) / 255;
            const uint32_t oa = sa + inv * channel(dp, 24) / 255;
            d[x] = ((oa << 24) | (or_ << 16) | (og << 8) | ob) & keepAlpha;
        }
    }
}

void copyModulated(Rows dst, ConstRows src, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t mr = r, mg = g, mb = b;
    for (int y = 0; y < h; ++y) {
        uint32_t* __restrict d = rowOf(dst, y);
        const uint32_t* __restrict s = rowOf(src, y);
        int x = 0;
#if defined(__SSE2__)
        const __m128i mod = _mm_set_epi16(0, r, g, b, 0, r, g, b);  // RGB888 keeps no alpha
        for (; x + 4 <= w; x += 4) {
            const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i lo = div255(_mm_mullo_epi16(lo16(sp), mod));
            const __m128i hi = div255(_mm_mullo_epi16(hi16(sp), mod));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < w; ++x) {
            const uint32_t sp = s[x];
            d[x] = ((channel(sp, 16) * mr / 255) << 16) | ((channel(sp, 8) * mg / 255) << 8) |
                   (channel(sp, 0) * mb / 255);
        }
    }
}

void blendFill(Rows dst, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool dstAlpha) {
    const uint32_t pa = a, inv = 255 - pa;
    const uint32_t pr = r * pa / 255, pg = g * pa / 255, pb = b * pa / 255;
    const uint32_t keepAlpha = dstAlpha ? 0xffffffffu : 0x00ffffffu;
    for (int y = 0; y < h; ++y) {
        uint32_t* __restrict d = rowOf(dst, y);
        int x = 0;
#if defined(__SSE2__)
        const __m128i under = _mm_set1_epi16(static_cast<short>(inv));
        const __m128i over = _mm_set_epi16(short(pa), short(pr), short(pg), short(pb), short(pa),
                                           short(pr), short(pg), short(pb));
        const __m128i keep = _mm_set1_epi32(static_cast<int>(keepAlpha));
        for (; x + 4 <= w; x += 4) {
            const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            const __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(lo16(dp), under)), over);
            const __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(hi16(dp), under)), over);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
        }
#endif
        for (; x < w; ++x) {
            const uint32_t dp = d[x];
            const uint32_t or_ = inv * channel(dp, 16) / 255 + pr;
            const uint32_t og = inv * channel(dp, 8) / 255 + pg;
            const uint32_t ob = inv * channel(dp, 0) / 255 + pb;
            const uint32_t oa = inv * channel(dp, 24) / 255 + pa;
            d[x] = ((oa << 24) | (or_ << 16) | (og << 8) | ob) & keepAlpha;
        }
    }
}

}  // namespace eng::blit
