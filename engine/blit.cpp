// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

namespace {

// One pixel of a sampled row: written only where it lies inside the quad and holds at least half
// a unit of alpha.
inline void samplePixel(uint8_t* row, int x, const RowSampler& r) {
    const float s = r.s0 + x * r.ds, t = r.t0 + x * r.dt;
    if (s < 0 || s >= 1 || t < 0 || t >= 1) return;
    const float fx = std::clamp(r.u0 + x * r.du, float(r.x0), float(r.x1));
    const float fy = std::clamp(r.v0 + x * r.dv, float(r.y0), float(r.y1));
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const int jx = std::min(ix + 1, r.x1), jy = std::min(iy + 1, r.y1);
    // Bilinear weights in 256ths, in whole numbers: a few times faster than floats.
    const uint32_t wx = static_cast<uint32_t>((fx - ix) * 256),
                   wy = static_cast<uint32_t>((fy - iy) * 256);
    const uint8_t* q00 = r.texels + std::ptrdiff_t(iy) * r.pitch + 4 * ix;
    const uint8_t* q01 = r.texels + std::ptrdiff_t(iy) * r.pitch + 4 * jx;
    const uint8_t* q10 = r.texels + std::ptrdiff_t(jy) * r.pitch + 4 * ix;
    const uint8_t* q11 = r.texels + std::ptrdiff_t(jy) * r.pitch + 4 * jx;
    const uint32_t a00 = q00[3], a01 = q01[3], a10 = q10[3], a11 = q11[3];
    if ((a00 | a01 | a10 | a11) == 0) return;  // see-through all round
    const auto mix = [wx, wy](uint32_t v00, uint32_t v01, uint32_t v10, uint32_t v11) {
        const uint32_t top = v00 * (256 - wx) + v01 * wx;
        const uint32_t bottom = v10 * (256 - wx) + v11 * wx;
        return top * (256 - wy) + bottom * wy;  // in 65536ths
    };
    // Coverage in 256ths of a texel's alpha; colours as alpha-weighted means, 8.8.
    uint32_t coverage, mean[3];
    if ((a00 & a01 & a10 & a11) == 255) {
        coverage = 255 * 256;
        for (int i = 0; i < 3; ++i) mean[i] = mix(q00[i], q01[i], q10[i], q11[i]) >> 8;
    } else {
        coverage = mix(a00, a01, a10, a11) >> 8;
        if (coverage < 128) return;  // under half a unit of alpha
        for (int i = 0; i < 3; ++i) {
            const uint32_t weighted =
                mix(a00 * q00[i], a01 * q01[i], a10 * q10[i], a11 * q11[i]) >> 16;
            mean[i] = std::min<uint32_t>(255 * 256, (weighted << 16) / coverage);
        }
    }
    uint8_t* o = row + 4 * x;
    for (int i = 0; i < 3; ++i) o[i] = static_cast<uint8_t>((r.tint[i] * mean[i] + 32640) / 65280);
    o[3] = static_cast<uint8_t>(std::min<uint32_t>(255, (r.tint[3] * coverage + 32640) / 65280));
}

#if defined(__SSE2__)
// Four 32-bit lanes made 16-bit, keeping each one's low half (no saturation).
inline __m128i low16s(__m128i a, __m128i b) {
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}
// Four pixels' weights (32-bit lanes) spread over their channels' 16-bit lanes: pixels 0 and 1,
// then 2 and 3.
inline void spread(__m128i w, __m128i& lo, __m128i& hi) {
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}
// Two solid pixels' channels (16-bit lanes of their four texels) mixed bilinearly and tinted,
// as samplePixel does, into 32-bit lanes: the first pixel's four channels, then the second's.
inline void mixSolid(__m128i a00, __m128i a01, __m128i a10, __m128i a11, __m128i wx, __m128i wy,
                     __m128i tint, bool white, __m128i& first, __m128i& second) {
    const __m128i k256 = _mm_set1_epi16(256);
    const __m128i iwx = _mm_sub_epi16(k256, wx), iwy = _mm_sub_epi16(k256, wy);
    // Each product of a channel and a weight, and the sums of two, fit 16 bits (at most 65280).
    const __m128i top = _mm_add_epi16(_mm_mullo_epi16(a00, iwx), _mm_mullo_epi16(a01, wx));
    const __m128i bottom = _mm_add_epi16(_mm_mullo_epi16(a10, iwx), _mm_mullo_epi16(a11, wx));
    const __m128i pl = _mm_mullo_epi16(top, iwy), ph = _mm_mulhi_epu16(top, iwy);
    const __m128i ql = _mm_mullo_epi16(bottom, wy), qh = _mm_mulhi_epu16(bottom, wy);
    const __m128i mean0 =
        _mm_srli_epi32(_mm_add_epi32(_mm_unpacklo_epi16(pl, ph), _mm_unpacklo_epi16(ql, qh)), 8);
    const __m128i mean1 =
        _mm_srli_epi32(_mm_add_epi32(_mm_unpackhi_epi16(pl, ph), _mm_unpackhi_epi16(ql, qh)), 8);
    if (white) {
        // (255 m + 32640) / 65280 is (m + 128) / 256.
        const __m128i half = _mm_set1_epi32(128);
        first = _mm_srli_epi32(_mm_add_epi32(mean0, half), 8);
        second = _mm_srli_epi32(_mm_add_epi32(mean1, half), 8);
        return;
    }
    // (tint m + 32640) / 65280 as ((tint m + 32640) / 256) / 255; the first quotient fits 16 bits.
    const __m128i m = low16s(mean0, mean1);
    const __m128i nl = _mm_mullo_epi16(m, tint), nh = _mm_mulhi_epu16(m, tint);
    const __m128i round = _mm_set1_epi32(32640);
    const __m128i n0 = _mm_srli_epi32(_mm_add_epi32(_mm_unpacklo_epi16(nl, nh), round), 8);
    const __m128i n1 = _mm_srli_epi32(_mm_add_epi32(_mm_unpackhi_epi16(nl, nh), round), 8);
    const __m128i q = div255(low16s(n0, n1));
    first = _mm_unpacklo_epi16(q, _mm_setzero_si128());
    second = _mm_unpackhi_epi16(q, _mm_setzero_si128());
}
#endif

}  // namespace

void sampleRowOneByOne(uint8_t* row, int first, int last, const RowSampler& r) {
    for (int x = first; x < last; ++x) samplePixel(row, x, r);
}

void sampleRow(uint8_t* row, int first, int last, const RowSampler& r) {
    int x = first;
#if defined(__SSE2__)
    const __m128 s0 = _mm_set1_ps(r.s0), t0 = _mm_set1_ps(r.t0);
    const __m128 ds = _mm_set1_ps(r.ds), dt = _mm_set1_ps(r.dt);
    const __m128 u0 = _mm_set1_ps(r.u0), v0 = _mm_set1_ps(r.v0);
    const __m128 du = _mm_set1_ps(r.du), dv = _mm_set1_ps(r.dv);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), k256 = _mm_set1_ps(256.0f);
    const __m128 loX = _mm_set1_ps(float(r.x0)), hiX = _mm_set1_ps(float(r.x1));
    const __m128 loY = _mm_set1_ps(float(r.y0)), hiY = _mm_set1_ps(float(r.y1));
    const __m128i lastX = _mm_set1_epi32(r.x1), lastY = _mm_set1_epi32(r.y1);
    const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const bool white = (r.tint[0] & r.tint[1] & r.tint[2] & r.tint[3]) == 255;
    const __m128i tint = _mm_set_epi16(r.tint[3], r.tint[2], r.tint[1], r.tint[0], r.tint[3],
                                       r.tint[2], r.tint[1], r.tint[0]);
    for (; x + 4 <= last; x += 4) {
        // The same float steps as samplePixel, four lanes at once: the same results.
        const __m128 xf = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), lanes));
        const __m128 s = _mm_add_ps(s0, _mm_mul_ps(xf, ds));
        const __m128 t = _mm_add_ps(t0, _mm_mul_ps(xf, dt));
        const __m128 inside = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(s, zero), _mm_cmplt_ps(s, one)),
                                         _mm_and_ps(_mm_cmpge_ps(t, zero), _mm_cmplt_ps(t, one)));
        const int in = _mm_movemask_ps(inside);
        if (in == 0) continue;
        const __m128 fx = _mm_min_ps(_mm_max_ps(_mm_add_ps(u0, _mm_mul_ps(xf, du)), loX), hiX);
        const __m128 fy = _mm_min_ps(_mm_max_ps(_mm_add_ps(v0, _mm_mul_ps(xf, dv)), loY), hiY);
        const __m128i ix = _mm_cvttps_epi32(fx), iy = _mm_cvttps_epi32(fy);
        const __m128i wx = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fx, _mm_cvtepi32_ps(ix)), k256));
        const __m128i wy = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(fy, _mm_cvtepi32_ps(iy)), k256));
        // The next texel unless at the last: min(i + 1, last) as i + (i < last).
        const __m128i jx = _mm_sub_epi32(ix, _mm_cmplt_epi32(ix, lastX));
        const __m128i jy = _mm_sub_epi32(iy, _mm_cmplt_epi32(iy, lastY));
        alignas(16) int32_t ixs[4], iys[4], jxs[4], jys[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ixs), ix);
        _mm_store_si128(reinterpret_cast<__m128i*>(iys), iy);
        _mm_store_si128(reinterpret_cast<__m128i*>(jxs), jx);
        _mm_store_si128(reinterpret_cast<__m128i*>(jys), jy);
        // Built in registers, not from small stores read back whole. Where every lane's next
        // texel is the one to its right, both come in one load.
        __m128i q00, q01, q10, q11;
        const auto at = [&r](int32_t y, int32_t x) {
            return r.texels + std::ptrdiff_t(y) * r.pitch + 4 * x;
        };
        if (_mm_movemask_epi8(_mm_cmplt_epi32(ix, lastX)) == 0xffff) {
            const auto pairs = [&](const int32_t* ys, __m128i& left, __m128i& right) {
                const auto load = [&](int i) {
                    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(ys[i], ixs[i])));
                };
                const __m128i first = _mm_unpacklo_epi32(load(0), load(1));
                const __m128i second = _mm_unpacklo_epi32(load(2), load(3));
                left = _mm_unpacklo_epi64(first, second);
                right = _mm_unpackhi_epi64(first, second);
            };
            pairs(iys, q00, q01);
            pairs(jys, q10, q11);
        } else {
            const auto texel = [&](int32_t y, int32_t x) {
                int32_t v;
                std::memcpy(&v, at(y, x), 4);
                return _mm_cvtsi32_si128(v);
            };
            const auto gather = [&](const int32_t* ys, const int32_t* xs) {
                return _mm_unpacklo_epi64(
                    _mm_unpacklo_epi32(texel(ys[0], xs[0]), texel(ys[1], xs[1])),
                    _mm_unpacklo_epi32(texel(ys[2], xs[2]), texel(ys[3], xs[3])));
            };
            q00 = gather(iys, ixs), q01 = gather(iys, jxs);
            q10 = gather(jys, ixs), q11 = gather(jys, jxs);
        }
        const __m128i any =
            _mm_and_si128(_mm_or_si128(_mm_or_si128(q00, q01), _mm_or_si128(q10, q11)), alphaBits);
        const __m128i all = _mm_and_si128(
            _mm_and_si128(_mm_and_si128(q00, q01), _mm_and_si128(q10, q11)), alphaBits);
        const __m128i solid =
            _mm_and_si128(_mm_cmpeq_epi32(all, alphaBits), _mm_castps_si128(inside));
        const int solidLanes = _mm_movemask_ps(_mm_castsi128_ps(solid));
        const int clearLanes =
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(any, _mm_setzero_si128())));
        if (solidLanes != 0) {
            __m128i wxLo, wxHi, wyLo, wyHi;
            spread(wx, wxLo, wxHi);
            spread(wy, wyLo, wyHi);
            __m128i p0, p1, p2, p3;
            mixSolid(lo16(q00), lo16(q01), lo16(q10), lo16(q11), wxLo, wyLo, tint, white, p0, p1);
            mixSolid(hi16(q00), hi16(q01), hi16(q10), hi16(q11), wxHi, wyHi, tint, white, p2, p3);
            const __m128i mixed =
                _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
            auto* out = reinterpret_cast<__m128i*>(row + 4 * x);
            _mm_storeu_si128(out, select(solid, mixed, _mm_loadu_si128(out)));
        }
        // Pixels partly see-through, one at a time (their means divide by their coverage).
        for (int partly = in & ~solidLanes & ~clearLanes; partly != 0; partly &= partly - 1)
            samplePixel(row, x + __builtin_ctz(static_cast<unsigned>(partly)), r);
    }
#endif
    for (; x < last; ++x) samplePixel(row, x, r);
}

}  // namespace eng::blit
