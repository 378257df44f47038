// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Frames drawn again only where they changed look exactly like frames drawn whole: the trip
// played headless (tests/scripts/trip_play.txt) with a frame drawn at every step, and every few
// frames sent (in parts or whole) the output is read, the same quads drawn again whole by SDL
// over a fresh clear, and the two compared pixel for pixel. The engine draws many quads with its
// own pixel loops, pictures SDL scaled for them among them, so this checks those against SDL's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../engine/sdl_draw.h"
#include "harness.h"
#include "renderer.h"
#include "scene.h"
#include "script.h"

namespace {

std::vector<uint8_t> readOutput(SDL_Renderer* sdl, int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    EXPECT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4), 0);
    return px;
}

// The last frame's quads drawn over a black clear, as a frame drawn whole sends them.
void drawWhole(SDL_Renderer* sdl, const std::vector<eng::Renderer::SentQuad>& quads) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    bmtest::drawBySdl(sdl, quads);
}

}  // namespace

TEST(RedrawnInParts, EveryFrameOfTheTripEqualsTheSameFrameDrawnWhole) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/trip_play.txt", error);
    ASSERT_TRUE(script) << error;
    bmtest::Harness h;
    h.launch();
    eng::Engine& engine = h.engine();
    engine.onFrame = [&] {
        script->apply(engine);
        engine.requestDraw();
    };
    eng::Renderer& r = engine.renderer();
    SDL_Renderer* sdl = r.sdl();
    const int w = static_cast<int>(r.framePixels().width);
    const int hgt = static_cast<int>(r.framePixels().height);
    const double end = script->commands().back().time + 2;
    constexpr int kEvery = 7;            // frames sent between two checks
    std::map<std::string, int> checked;  // frames compared, per scene
    int sent = 0;
    long direct = 0, quads = 0;  // quads drawn by the engine's own loops, of all sent
    long scaledChecked = 0;      // of those in frames compared, pictures scaled for them
    size_t pixelsInParts = 0, pixelsWhole = 0;
    while (h.now() < end) {
        h.frames(1);
        const auto stats = r.lastFrame();
        if (!stats.submitted) continue;
        pixelsWhole += size_t(w) * hgt;
        pixelsInParts += stats.redrawnPixels;
        direct += stats.direct;
        quads += stats.quads - stats.hidden;
        if (++sent % kEvery != 0) continue;
        const std::string scene = engine.shownScene() ? engine.shownScene()->name() : "none";
        const std::vector<uint8_t> parts = readOutput(sdl, w, hgt);
        drawWhole(sdl, r.lastQuads());
        const std::vector<uint8_t> whole = readOutput(sdl, w, hgt);
        ASSERT_EQ(parts.size(), whole.size());
        size_t differ = 0, first = parts.size();
        for (size_t i = 0; i < parts.size(); i += 4)
            if (std::memcmp(&parts[i], &whole[i], 4) != 0) {
                ++differ;
                if (first == parts.size()) first = i / 4;
            }
        ASSERT_EQ(differ, 0u) << scene << " at " << h.now() << " s: " << differ
                              << " pixels differ, the first at (" << first % w << ", " << first / w
                              << ")";
        if (stats.redrawnRects > 0) ++checked[scene];
        scaledChecked += stats.scaled;
    }
    // Each scene of the trip had frames drawn in parts, and they saved most of the drawing.
    for (const char* scene : {"MainMenu", "GamePlaySceneItemCollection1", "GamePlaySceneCleanUp",
                              "GamePlaySceneDeparture", "GamePlaySceneFarmHouseSpa",
                              "GamePlaySceneCamping", "GamePlaySceneZoo", "GamePlaySceneDressUp1"})
        EXPECT_GT(checked[scene], 5) << scene;
    EXPECT_LT(pixelsInParts * 2, pixelsWhole) << "frames drawn in parts drew over half the pixels";
    // Many were whole-pixel copies and fills the engine's own loops drew: they drew as SDL does.
    EXPECT_GT(direct * 4, quads) << direct << " of " << quads << " drawn by the engine's loops";
    // Among them pictures shown at another size, scaled as SDL scales them, then copied.
    EXPECT_GT(scaledChecked, 20);
}
