// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the scene-file reader: any bytes under a scene file's name load as a tree (at worst an
// empty stand-in) and a timeline that binds, plays each animation, goes to odd frames and draws.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files.h"
#include "fuzz_support.h"
#include "renderer.h"
#include "scene_file.h"
#include "texture.h"
#include "timeline.h"

namespace {

// A file the fuzzed one may embed ("file": "Inner"), with a timeline of its own.
constexpr std::string_view kInner = R"({"format": 1,
  "root": {"type": "sprite", "name": "Inner", "picture": "dot.png",
           "children": [{"type": "bar", "name": "Bar", "percent": 40}]},
  "timeline": {"fps": 30, "animations": [{"name": "Spin", "from": 0, "to": 10}],
               "tracks": [{"node": "", "property": "rotation",
                           "keys": [{"frame": 0, "value": 0}, {"frame": 10, "value": 90}]}]}})";

struct Fixture {
    fuzz::Scratch scratch{"scene"};
    eng::Files files{scratch.path().string(), (scratch.path() / "data").string()};
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 96, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    std::unique_ptr<eng::Renderer> renderer;

    Fixture() {
        if (!sdl) std::abort();
        scratch.write("Inner.json", kInner);
        renderer = std::make_unique<eng::Renderer>(sdl);
        renderer->setView({64, 96}, {640, 960});
    }
    void draw(eng::Node& root) {
        renderer->beginFrame({0, 0, 0, 255});
        renderer->drawTree(root);
        renderer->endFrame();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    f.scratch.write("Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    // Fresh per input: the reader keeps each parsed file, the cache each picture it warned of.
    eng::TextureCache textures(f.files);
    eng::SceneReader reader(f.files, textures);
    const eng::NodePtr root = reader.load("Fuzz");
    if (!root) fuzz::broken("a scene always loads as a node");
    const auto timeline = reader.loadTimeline("Fuzz");
    if (!timeline) fuzz::broken("a timeline always loads");
    timeline->bind(*root);
    f.draw(*root);
    size_t played = 0;
    for (const eng::TimelineAnimation& a : timeline->data().animations) {
        if (++played > 4) break;
        timeline->play(a.name, played % 2 == 0);
        for (double dt : {1.0 / 30, 0.5, 1000.0}) timeline->update(*root, dt);
        f.draw(*root);
    }
    for (double frame : {-1.0, 0.5, 1e300}) {
        timeline->gotoFrameAndPause(frame);
        timeline->update(*root, 1.0 / 30);
        if (timeline->currentFrame() < 0) fuzz::broken("a frame shown is never negative");
    }
    timeline->gotoFrameAndPlay(0, true);
    timeline->update(*root, 1000.0);
    f.draw(*root);
    return 0;
}
