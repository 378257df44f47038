// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The engine's pixel loops give exactly what SDL's own blitters give: the same pictures (every
// alpha, solid and see-through pixels among them) blended, tinted, faded and filled both ways
// over the same random pixels, into RGB888 and ARGB8888, compared pixel for pixel; and pictures
// sampled at turned shapes four pixels at a time give what one at a time gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "blit.h"
#include "geometry.h"

namespace {

constexpr int kW = 67, kH = 23;  // not a multiple of any step the loops take

SDL_Surface* randomSurface(Uint32 format, std::mt19937& random) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
    for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kW; ++x) {
            uint32_t p = random();
            // A third of the pixels solid, a third see-through, the rest anything.
            const int kind = (x + y) % 3;
            if (kind == 0) p |= 0xff000000u;
            if (kind == 1) p &= 0x00ffffffu;
            row[x] = p;
        }
    }
    return s;
}

SDL_Surface* copyOf(SDL_Surface* s) {
    SDL_Surface* c = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, s->format->format);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(static_cast<uint8_t*>(c->pixels) + y * c->pitch,
                    static_cast<uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    return c;
}

eng::blit::Rows rows(SDL_Surface* s) {
    return {static_cast<uint32_t*>(s->pixels), s->pitch};
}
eng::blit::ConstRows constRows(SDL_Surface* s) {
    return {static_cast<const uint32_t*>(s->pixels), s->pitch};
}

// Pixels that differ, and the first of them.
std::string compare(SDL_Surface* want, SDL_Surface* got) {
    int differ = 0;
    std::string first;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t a = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(want->pixels) +
                                                            y * want->pitch + 4 * x);
            const uint32_t b = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(got->pixels) +
                                                            y * got->pitch + 4 * x);
            if (a != b && differ++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " first at (%d, %d): SDL %08x, ours %08x", x, y, a,
                              b);
                first = text;
            }
        }
    return differ == 0 ? "" : std::to_string(differ) + " pixels differ," + first;
}

}  // namespace

TEST(Blit, EachLoopGivesSDLsPixels) {
    std::mt19937 random(7);
    const struct {
        const char* name;
        Uint32 src;
        bool fill;
        SDL_BlendMode blend;
        SDL_Color mod;
    } cases[] = {
        {"blend", SDL_PIXELFORMAT_ARGB8888, false, SDL_BLENDMODE_BLEND, {255, 255, 255, 255}},
        {"blend faded", SDL_PIXELFORMAT_ARGB8888, false, SDL_BLENDMODE_BLEND, {255, 255, 255, 97}},
        {"blend tinted", SDL_PIXELFORMAT_ARGB8888, false, SDL_BLENDMODE_BLEND, {200, 31, 255, 255}},
        {"blend tinted and faded",
         SDL_PIXELFORMAT_ARGB8888,
         false,
         SDL_BLENDMODE_BLEND,
         {12, 250, 128, 3}},
        {"opaque tinted", SDL_PIXELFORMAT_RGB888, false, SDL_BLENDMODE_NONE, {180, 90, 255, 255}},
        {"fill", 0, true, SDL_BLENDMODE_BLEND, {0, 0, 0, 131}},
        {"fill coloured", 0, true, SDL_BLENDMODE_BLEND, {250, 20, 99, 200}},
        {"fill solid", 0, true, SDL_BLENDMODE_BLEND, {7, 8, 9, 255}},
    };
    for (const auto& c : cases) {
        for (Uint32 dstFormat : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
            const bool dstAlpha = dstFormat == SDL_PIXELFORMAT_ARGB8888;
            if (c.src == SDL_PIXELFORMAT_RGB888 && dstAlpha) continue;  // only onto RGB888
            SCOPED_TRACE(std::string(c.name) + (dstAlpha ? " onto ARGB8888" : " onto RGB888"));
            SDL_Surface* want = randomSurface(dstFormat, random);
            SDL_Surface* got = copyOf(want);
            if (c.fill) {
                SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(want);
                SDL_SetRenderDrawBlendMode(sdl, c.blend);
                SDL_SetRenderDrawColor(sdl, c.mod.r, c.mod.g, c.mod.b, c.mod.a);
                SDL_RenderFillRect(sdl, nullptr);
                SDL_RenderFlush(sdl);
                SDL_DestroyRenderer(sdl);
                eng::blit::blendFill(rows(got), kW, kH, c.mod.r, c.mod.g, c.mod.b, c.mod.a,
                                     dstAlpha);
            } else {
                SDL_Surface* src = randomSurface(c.src, random);
                SDL_SetSurfaceBlendMode(src, c.blend);
                SDL_SetSurfaceColorMod(src, c.mod.r, c.mod.g, c.mod.b);
                SDL_SetSurfaceAlphaMod(src, c.mod.a);
                ASSERT_EQ(SDL_BlitSurface(src, nullptr, want, nullptr), 0) << SDL_GetError();
                const bool plain =
                    c.mod.r == 255 && c.mod.g == 255 && c.mod.b == 255 && c.mod.a == 255;
                if (c.src == SDL_PIXELFORMAT_RGB888)
                    eng::blit::copyModulated(rows(got), constRows(src), kW, kH, c.mod.r, c.mod.g,
                                             c.mod.b);
                else if (plain)
                    eng::blit::blend(rows(got), constRows(src), kW, kH);
                else
                    eng::blit::blendModulated(rows(got), constRows(src), kW, kH, c.mod.r, c.mod.g,
                                              c.mod.b, c.mod.a, dstAlpha);
                SDL_FreeSurface(src);
            }
            EXPECT_EQ(compare(want, got), "");
            SDL_FreeSurface(want);
            SDL_FreeSurface(got);
        }
    }
}

// Pictures sampled at turned and scaled shapes four pixels at a time give exactly the pixels
// of the one-at-a-time sampling: solid, see-through and partly see-through texels, tinted and
// faded, a part of the picture clamped, rows over garbage left as they are outside the shape.
TEST(Blit, SampledRowsMatchTheOneByOneSampling) {
    std::mt19937 random(11);
    constexpr int kTw = 41, kTh = 29;
    std::vector<uint8_t> texels(size_t(kTw) * kTh * 4);
    for (int y = 0; y < kTh; ++y)
        for (int x = 0; x < kTw; ++x) {
            uint8_t* p = &texels[(size_t(y) * kTw + x) * 4];
            for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(random());
            // Patches: solid, see-through, partly see-through, and some of any alpha.
            const int kind = (x / 6 + y / 5) % 4;
            p[3] = kind == 0 ? 255 : kind == 1 ? 0 : kind == 2 ? 1 + random() % 254 : random();
        }
    const uint8_t tints[][4] = {
        {255, 255, 255, 255}, {255, 255, 255, 97}, {31, 200, 255, 255}, {128, 250, 12, 3}};
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), size(4.0f, 90.0f);
    int compared = 0, drawn = 0;
    for (int shape = 0; shape < 400; ++shape) {
        const float a = shape % 5 == 0 ? 0.0f : angle(random), w = size(random), h = size(random);
        const eng::Vec2 e1{w * std::cos(a), w * std::sin(a)}, e3{-h * std::sin(a), h * std::cos(a)};
        const float det = e1.x * e3.y - e1.y * e3.x;
        const float originX = std::max({0.0f, -e1.x, -e3.x, -e1.x - e3.x}) + 0.3f;
        const float originY = std::max({0.0f, -e1.y, -e3.y, -e1.y - e3.y}) + 0.6f;
        const int rowW = static_cast<int>(std::abs(e1.x) + std::abs(e3.x)) + 3;
        // The whole picture, or a part of it (samples clamped inside that part).
        const bool part = shape % 3 == 1;
        const int x0 = part ? 5 : 0, x1 = part ? 30 : kTw - 1, y0 = part ? 3 : 0,
                  y1 = part ? 20 : kTh - 1;
        const float uw = float(x1 + 1 - x0), vh = float(y1 + 1 - y0);
        eng::blit::RowSampler r{.texels = texels.data(),
                                .pitch = kTw * 4,
                                .x0 = x0,
                                .x1 = x1,
                                .y0 = y0,
                                .y1 = y1,
                                .s0 = 0,
                                .t0 = 0,
                                .ds = e3.y / det,
                                .dt = -e1.y / det,
                                .u0 = 0,
                                .v0 = 0,
                                .du = e3.y / det * uw,
                                .dv = -e1.y / det * vh,
                                .tint = {}};
        std::copy(std::begin(tints[shape % 4]), std::end(tints[shape % 4]), r.tint);
        const int rows = static_cast<int>(std::abs(e1.y) + std::abs(e3.y)) + 3;
        for (int y = 0; y < rows; ++y) {
            const float px = 0.5f - originX, py = y + 0.5f - originY;
            r.s0 = (px * e3.y - py * e3.x) / det, r.t0 = (e1.x * py - e1.y * px) / det;
            r.u0 = x0 + r.s0 * uw - 0.5f, r.v0 = y0 + r.t0 * vh - 0.5f;
            std::vector<uint8_t> want(size_t(rowW) * 4), got;
            for (auto& b : want) b = y % 2 ? static_cast<uint8_t>(random()) : 0;
            got = want;
            const std::vector<uint8_t> before = want;
            const int first = y % 7, last = rowW - (y % 3);
            eng::blit::sampleRowOneByOne(want.data(), first, last, r);
            eng::blit::sampleRow(got.data(), first, last, r);
            ASSERT_EQ(want, got) << "shape " << shape << " row " << y;
            ++compared;
            drawn += want != before;
        }
    }
    EXPECT_GT(drawn, compared / 2);  // most rows cross the shape
}
