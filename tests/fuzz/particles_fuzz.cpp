// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the particle property-list reader and the effect it defines: any text is refused with a
// reason, or gives a definition whose effect runs and draws for a while within its pool.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "particles.h"
#include "plist.h"
#include "renderer.h"
#include "texture.h"

namespace {

// A small software canvas mapped to the whole design area, as the headless game draws.
struct Canvas {
    Canvas() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 96, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!sdl) std::abort();
        renderer = std::make_unique<eng::Renderer>(sdl);
        renderer->setView({64, 96}, {640, 960});
        texture = std::make_shared<eng::Texture>("spark.png", "", eng::Size{16, 16}, 2.0f, true);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::Renderer> renderer;
    eng::TexturePtr texture;  // the placeholder: drawn without any file
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Canvas canvas;
    const eng::PlistResult parsed =
        eng::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.value) {
        if (parsed.error.empty() || parsed.errorLine < 1) fuzz::broken("a refusal says where");
        return 0;
    }
    std::string error;
    auto def = eng::readParticleDef(*parsed.value, error);
    if (!def) {
        if (error.empty()) fuzz::broken("a refused definition says why");
        return 0;
    }
    if (def->maxParticles < 0 || def->maxParticles > 100000) fuzz::broken("the pool is bounded");
    std::mt19937 rng(7);
    auto shared = std::make_shared<const eng::ParticleDef>(std::move(*def));
    auto system = std::make_shared<eng::ParticleSystem>(shared, canvas.texture, rng);
    system->setPosition({320, 480});
    for (double dt : {1.0 / 30, 1.0 / 30, 0.5, 1.0 / 30, 3.0}) {
        system->update(dt);
        if (system->particleCount() > static_cast<size_t>(shared->maxParticles))
            fuzz::broken("never more particles than the pool");
        canvas.renderer->beginFrame({0, 0, 0, 255});
        canvas.renderer->drawTree(*system);
        canvas.renderer->endFrame();
    }
    return 0;
}
