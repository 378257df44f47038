// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Particle cost: one 60 fps frame of 2,000 live particles (a full pool with births and deaths
// every frame), stepped, drawn, and both, on a 640 x 960 software renderer. The draw figures
// include SDL's rasterising (the frame is flushed); the argument is the particle size in pixels.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "files.h"
#include "node.h"
#include "particles.h"
#include "renderer.h"
#include "texture.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60;
constexpr int kParticles = 2000;

// Everything a frame needs: a soft white dot on disk, the caches, the software target.
struct Bench {
    fs::path dir;
    std::unique_ptr<eng::Files> files;
    std::unique_ptr<eng::TextureCache> textures;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
    std::mt19937 rng{1};
    eng::NodePtr root = eng::Node::create();
    eng::ParticleSystemPtr effect;

    Bench(eng::EmitterMode mode, float size) {
        std::string pattern = (fs::temp_directory_path() / "bm_particles_bench_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        writeDot((dir / "dot.png").string(), 32);
        files = std::make_unique<eng::Files>(dir.string(), (dir / "writable").string());
        textures = std::make_unique<eng::TextureCache>(*files);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer = std::make_unique<eng::Renderer>(sdl);
        renderer->setView({640, 960}, {640, 960});

        eng::ParticleDef d;
        d.valid = true;
        d.maxParticles = kParticles;
        d.emissionRate = 2.5f * kParticles;  // more than the pool takes: always full
        d.life = {1.0f, 0.25f};
        d.mode = mode;
        d.angle = {90, 180};
        d.speed = {80, 40};
        d.gravity = {0, -50};
        d.radialAccel = {10, 5};
        d.tangentialAccel = {20, 10};
        d.maxRadius = {300, 100};
        d.minRadius = {20, 10};
        d.rotatePerSecond = {90, 45};
        d.sourceVariance = {200, 300};
        d.startSize = {size, size / 4};
        d.finishSize = {size / 2, size / 8};
        d.startColor = {{1, 0}, {0.8f, 0.2f}, {0.3f, 0.2f}, {1, 0}};
        d.finishColor = {{1, 0}, {0.2f, 0.1f}, {0, 0}, {0, 0}};
        d.startSpin = {0, 180};
        d.endSpin = {360, 180};
        d.texture = "dot.png";
        effect = eng::ParticleSystem::create(std::make_shared<const eng::ParticleDef>(d), *textures,
                                             rng);
        effect->setPosition(320, 480);
        root->addChild(effect);
        for (int i = 0; i < 90; ++i) effect->update(kFrame);  // past the first lives
    }
    ~Bench() {
        root.reset();
        effect.reset();
        renderer.reset();
        textures.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        files.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void draw() {
        renderer->beginFrame({0, 0, 0, 255});
        renderer->drawTree(*root);
        renderer->endFrame();
        SDL_RenderFlush(sdl);  // rasterise now, not at some later present
    }

    static void writeDot(const std::string& path, int side) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < side; ++x) {
                const float d = std::hypot(x + 0.5f - side / 2.0f, y + 0.5f - side / 2.0f);
                const float a = std::clamp(2 * (1 - d / (side / 2.0f)), 0.0f, 1.0f);
                row[x] = SDL_MapRGBA(s->format, 255, 255, 255, static_cast<Uint8>(a * 255));
            }
        }
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
    }
};

void report(benchmark::State& state, Bench& b) {
    state.counters["particles"] = static_cast<double>(b.effect->particleCount());
    state.counters["quads"] = b.renderer->lastFrame().quads;
    state.counters["drawCalls"] = b.renderer->lastFrame().drawCalls;
}

void BM_ParticlesUpdate(benchmark::State& state, eng::EmitterMode mode) {
    Bench b(mode, 16);
    for (auto _ : state) {
        b.effect->update(kFrame);
        benchmark::ClobberMemory();
    }
    report(state, b);
}

void BM_ParticlesDraw(benchmark::State& state) {
    Bench b(eng::EmitterMode::Gravity, static_cast<float>(state.range(0)));
    for (auto _ : state) b.draw();
    report(state, b);
}

// Nearly our side alone: the view squeezes the design area into one pixel, so SDL has almost
// nothing to fill and the time is building the quads plus SDL's per-triangle set-up.
void BM_ParticlesSubmit(benchmark::State& state) {
    Bench b(eng::EmitterMode::Gravity, 16);
    b.renderer->setView({1, 1}, {640, 960});
    for (auto _ : state) b.draw();
    report(state, b);
}

void BM_ParticlesFrame(benchmark::State& state) {
    Bench b(eng::EmitterMode::Gravity, static_cast<float>(state.range(0)));
    for (auto _ : state) {
        b.effect->update(kFrame);
        b.draw();
    }
    report(state, b);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ParticlesUpdate, gravity, eng::EmitterMode::Gravity)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ParticlesUpdate, radial, eng::EmitterMode::Radial)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesDraw)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesSubmit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesFrame)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
