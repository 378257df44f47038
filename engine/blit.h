// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Pixel loops for the draws SDL's software renderer spends its time in, written to give exactly
// the pixels SDL's own blitters give (the same integer steps, alpha and all) but many at a time:
// an alpha-blended copy, one tinted or faded, an opaque copy tinted, and a blended fill. All on
// 32-bit pixels with red, green and blue in bits 16, 8 and 0 (ARGB8888, or RGB888 whose top byte
// SDL writes as 0). Also the sampling of a picture at a shape it is drawn at (turned or scaled),
// as the renderer prepares such pictures, four pixels at a time. Depends on nothing; rectangles
// are clipped by the caller.
#pragma once

#include <cstdint>

namespace eng::blit {

// A run of rows: the first pixel and the bytes from a row to the next.
struct Rows {
    uint32_t* pixels;
    int pitch;
};
struct ConstRows {
    const uint32_t* pixels;
    int pitch;
};

// Straight-alpha ARGB8888 over the destination, as SDL blends a picture with no tint or fade.
void blend(Rows dst, ConstRows src, int w, int h);
// The same tinted by (r, g, b) and faded by a, as SDL blends a modulated picture. The
// destination keeps an alpha of its own (ARGB8888) or is RGB888.
void blendModulated(Rows dst, ConstRows src, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                    uint8_t a, bool dstAlpha);
// An opaque RGB888 picture tinted by (r, g, b), copied onto RGB888.
void copyModulated(Rows dst, ConstRows src, int w, int h, uint8_t r, uint8_t g, uint8_t b);
// A fill of (r, g, b) at opacity a blended over the destination, as SDL's blended fill.
void blendFill(Rows dst, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool dstAlpha);

// One row of a picture sampled at a shape it is drawn at: at each pixel centre inside the quad,
// the four nearest texels weighted bilinearly (colours weighted by their alpha), then tinted.
// Quad coordinates (s, t) and texel coordinates (u, v; texel centres at whole numbers) are given
// at the row's pixel 0 with their steps a pixel; samples are kept inside texels [x0, x1] x [y0,
// y1]. Pixels outside the quad, or with under half a unit of alpha, are left as they are.
struct RowSampler {
    const uint8_t* texels;  // blue, green, red, alpha bytes
    int pitch;
    int x0, x1, y0, y1;
    float s0, t0, ds, dt;
    float u0, v0, du, dv;
    uint8_t tint[4];  // blue, green, red, alpha
};
// Writes pixels [first, last) of `row` (blue, green, red, alpha bytes).
void sampleRow(uint8_t* row, int first, int last, const RowSampler& r);
// The same a pixel at a time, as where SSE2 is missing: what sampleRow gives exactly.
void sampleRowOneByOne(uint8_t* row, int first, int last, const RowSampler& r);

}  // namespace eng::blit
