// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// One frame of 1,000 moving, fading sprites, turning or upright, on a 640 x 960 software target:
// stepping their actions, drawing the tree, and the same quads sent straight to
// SDL_RenderGeometry as SDL likes them (the 1-3 diagonal it blits, no blending at full opacity):
// the floor our renderer is measured against (goal: draw / raw <= 1.15).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "action.h"
#include "renderer.h"
#include "sprite.h"
#include "texture.h"

using namespace eng;

namespace {

constexpr int kSprites = 1000;
constexpr int kWidth = 640, kHeight = 960;
constexpr Color4B kClear{20, 30, 40, 255};

// The target, one 32 x 32 pixel picture (16 x 16 design) and a scene of sprites running actions.
struct World {
    std::filesystem::path dir;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> renderer;
    TexturePtr texture;
    NodePtr root;
    std::vector<Sprite*> sprites;

    // `turning`: sprites rotate (SDL's triangle filler); else they stay upright (its blit).
    explicit World(int textures = 1, bool turning = true) {
        dir = std::filesystem::temp_directory_path() / ("render_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<Renderer>(sdl);
        renderer->setView({kWidth, kHeight}, {kWidth, kHeight});

        std::vector<TexturePtr> pictures;
        for (int t = 0; t < textures; ++t) pictures.push_back(makePicture(t));
        texture = pictures[0];

        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(20, kWidth - 20), y(20, kHeight - 20);
        root = Node::create();
        for (int i = 0; i < kSprites; ++i) {
            auto s = Sprite::create(pictures[i % textures]);
            s->setPosition(x(random), y(random));
            s->runAction(repeatForever(sequence({moveBy(1.0, {12, 6}), moveBy(1.0, {-12, -6})})));
            if (turning) {
                s->setRotation(static_cast<float>(i % 360));
                s->runAction(repeatForever(rotateBy(2.0, 360)));
            }
            s->runAction(repeatForever(sequence({fadeTo(0.5, 160), fadeTo(0.5, 255)})));
            sprites.push_back(s.get());
            root->addChild(s);
        }
    }
    ~World() {
        root.reset();
        texture.reset();
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    TexturePtr makePicture(int index) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
        // A gradient: a picture of one colour would be drawn as a fill, not sampled.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                    SDL_MapRGBA(s->format, 200, static_cast<Uint8>(120 + 30 * index),
                                static_cast<Uint8>(8 * x), 255);
        const std::string path = (dir / ("sprite" + std::to_string(index) + ".png")).string();
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        return std::make_shared<Texture>("sprite", path, Size{32, 32}, 2.0f, false);
    }

    void update(double dt) {
        for (Sprite* s : sprites) s->stepFrame(dt);
    }
    void draw() {
        renderer->invalidate();  // the same frame each time: send it anyway, it is what we time
        renderer->beginFrame(kClear);
        renderer->drawTree(*root);
        renderer->endFrame();
        SDL_RenderFlush(sdl);
    }

    // The quads of the current frame, as the raw loop sends them (one call per run of one
    // texture and blend mode).
    struct Run {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Run> rawQuads() {
        std::vector<DrawItem> items;
        root->collect(items, Affine::identity(), Color4B{}, true);
        const Affine view{1, 0, 0, -1, 0, kHeight};
        std::vector<Run> runs;
        for (const DrawItem& item : items) {
            auto* s = dynamic_cast<Sprite*>(item.node);
            if (!s) continue;
            SDL_Texture* t = s->texture()->sdlTexture(sdl);
            const SDL_BlendMode blend = item.color.a == 255 && s->texture()->isOpaque()
                                            ? SDL_BLENDMODE_NONE
                                            : SDL_BLENDMODE_BLEND;
            if (runs.empty() || runs.back().texture != t || runs.back().blend != blend)
                runs.push_back({t, blend, {}, {}});
            Run& run = runs.back();
            const Affine m = view * item.world;
            const Size sz = s->contentSize();
            const Vec2 corners[4] = {m.apply(Vec2{0, 0}), m.apply(Vec2{sz.width, 0}),
                                     m.apply(Vec2{sz.width, sz.height}),
                                     m.apply(Vec2{0, sz.height})};
            const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            const SDL_Color c{item.color.r, item.color.g, item.color.b, item.color.a};
            const int base = static_cast<int>(run.vertices.size());
            for (int i = 0; i < 4; ++i)
                run.vertices.push_back({{corners[i].x, corners[i].y}, c, uv[i]});
            for (int i : {0, 1, 3, 1, 2, 3}) run.indices.push_back(base + i);
        }
        return runs;
    }
    void drawRaw(const std::vector<Run>& runs) {
        SDL_SetRenderDrawColor(sdl, kClear.r, kClear.g, kClear.b, kClear.a);
        SDL_RenderClear(sdl);
        for (const Run& r : runs) {
            SDL_SetTextureBlendMode(r.texture, r.blend);
            SDL_RenderGeometry(sdl, r.texture, r.vertices.data(),
                               static_cast<int>(r.vertices.size()), r.indices.data(),
                               static_cast<int>(r.indices.size()));
            SDL_RenderFlush(sdl);  // the blend mode is read when drawn
        }
        for (const Run& r : runs) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    }
};

void BM_Update1000Sprites(benchmark::State& state) {
    World world;
    for (auto _ : state) world.update(1.0 / 30);
}
BENCHMARK(BM_Update1000Sprites)->Unit(benchmark::kMicrosecond);

void BM_Draw1000Sprites(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    world.update(0.25);
    world.draw();  // uploads the texture
    for (auto _ : state) world.draw();
    state.counters["drawCalls"] = world.renderer->lastFrame().drawCalls;
    state.counters["quads"] = world.renderer->lastFrame().quads;
}
BENCHMARK(BM_Draw1000Sprites)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_RawGeometry1000Sprites(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    world.update(0.25);
    world.draw();
    const auto runs = world.rawQuads();
    for (auto _ : state) world.drawRaw(runs);
    state.counters["drawCalls"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_RawGeometry1000Sprites)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// Both in turns on the same frame, so drift of the machine hits them alike. Arguments: textures,
// and whether the sprites turn.
void BM_DrawOverRaw(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    World world(static_cast<int>(state.range(0)), state.range(1) != 0);
    world.update(0.25);
    world.draw();
    const auto runs = world.rawQuads();
    Clock::duration ours{}, raw{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        world.draw();
        const auto t1 = Clock::now();
        world.drawRaw(runs);
        raw += Clock::now() - t1;
        ours += t1 - t0;
    }
    state.counters["ratio"] =
        std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(raw).count();
}
BENCHMARK(BM_DrawOverRaw)
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Args({4, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
