// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Pixel loops for the draws SDL's software renderer spends its time in, written to give exactly
// the pixels SDL's own blitters give (the same integer steps, alpha and all) but many at a time:
// an alpha-blended copy, one tinted or faded, an opaque copy tinted, and a blended fill. All on
// 32-bit pixels with red, green and blue in bits 16, 8 and 0 (ARGB8888, or RGB888 whose top byte
// SDL writes as 0). Depends on nothing; rectangles are clipped by the caller.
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

}  // namespace eng::blit
