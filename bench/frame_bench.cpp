// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The engine's draw of real frames against the floor: the whole trip played headless (the trip
// script, simulated clock), and in every scene three frames are taken: its start (a second in),
// its busiest moment (the most quads) and its end (the last frame before the next scene). Each
// is drawn again by the engine (the scene's tree through the renderer and SDL) and, from the
// quads it sent, as the floor: every quad a picture prepared at its drawn size and angle, copied
// unscaled, quads wholly under a later opaque one left out. Prints engine ms, floor ms and their
// ratio per frame. Depends on the tests' harness. Usage: frame_bench [repeats, default 40]
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "renderer.h"
#include "scene.h"
#include "script.h"

namespace {

using Clock = std::chrono::steady_clock;

// A frame to take: which scene, at which engine frame, and why.
struct Moment {
    std::string scene;
    uint64_t frame;
    const char* what;
};

// Plays the trip, calling `each` after every drawn frame with the shown scene's name.
template <typename Each>
void playTrip(const eng::Script& script, Each each) {
    eng::Script play = script;
    bmtest::Harness h;
    h.launch();
    h.engine().onFrame = [&] { play.apply(h.engine()); };
    const double end = script.commands().back().time + 2;
    while (h.now() < end) {
        h.frames(1);
        const eng::Scene* shown = h.engine().shownScene();
        if (shown) each(h, shown->name());
    }
}

double medianMs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One quad of the floor: its picture prepared at the drawn size, where it goes, how it mixes.
struct Prepared {
    SDL_Texture* texture = nullptr;  // nullptr: an upright fill
    SDL_Rect at{};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Color fill{};
};

struct Box {
    float x0, y0, x1, y1;
    bool holds(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

// The floor's quads: each quad drawn once into a picture of its box (its own colour and
// opacity baked in), so that drawing the frame is only unscaled copies.
std::vector<Prepared> prepareFloor(SDL_Renderer* target,
                                   const std::vector<eng::Renderer::SentQuad>& quads) {
    std::vector<Prepared> out;
    std::vector<Box> covers;  // opaque upright boxes drawn later
    std::vector<bool> hidden(quads.size(), false);
    for (size_t i = quads.size(); i-- > 0;) {
        const SDL_Vertex* v = quads[i].vertices;
        float lx = v[0].position.x, hx = lx, ly = v[0].position.y, hy = ly;
        bool upright = true;
        for (int k = 1; k < 4; ++k) {
            lx = std::min(lx, v[k].position.x), hx = std::max(hx, v[k].position.x);
            ly = std::min(ly, v[k].position.y), hy = std::max(hy, v[k].position.y);
        }
        for (int k = 0; k < 4; ++k)
            upright = upright && (v[k].position.x == lx || v[k].position.x == hx) &&
                      (v[k].position.y == ly || v[k].position.y == hy);
        const Box outer{std::floor(lx), std::floor(ly), std::ceil(hx), std::ceil(hy)};
        if (std::any_of(covers.begin(), covers.end(),
                        [&](const Box& b) { return b.holds(outer); })) {
            hidden[i] = true;
            continue;
        }
        const bool opaque =
            quads[i].blend == SDL_BLENDMODE_NONE || (!quads[i].texture && v[0].color.a == 255);
        if (upright && opaque)
            covers.push_back({std::ceil(lx), std::ceil(ly), std::floor(hx), std::floor(hy)});
    }
    for (size_t i = 0; i < quads.size(); ++i) {
        if (hidden[i]) continue;
        const auto& q = quads[i];
        const SDL_Vertex* v = q.vertices;
        float lx = v[0].position.x, hx = lx, ly = v[0].position.y, hy = ly;
        for (int k = 1; k < 4; ++k) {
            lx = std::min(lx, v[k].position.x), hx = std::max(hx, v[k].position.x);
            ly = std::min(ly, v[k].position.y), hy = std::max(hy, v[k].position.y);
        }
        Prepared p;
        const int x = static_cast<int>(std::floor(lx)), y = static_cast<int>(std::floor(ly));
        const int w = std::max(1, static_cast<int>(std::ceil(hx)) - x);
        const int h = std::max(1, static_cast<int>(std::ceil(hy)) - y);
        p.at = {x, y, w, h};  // fills keep their box: SDL cuts them itself
        p.blend = static_cast<SDL_BlendMode>(q.blend);
        if (!q.texture) {
            p.fill = v[0].color;
            out.push_back(p);
            continue;
        }
        // Drawn once on the target, cleared see-through, replacing what is under it (its colour
        // and opacity baked in), moved so that its box (cut to the screen) starts at the corner;
        // read back as its picture. The frame is drawn afresh after this anyway.
        int tw = 0, th = 0;
        SDL_GetRendererOutputSize(target, &tw, &th);
        const int cx = std::clamp(x, 0, tw), cy = std::clamp(y, 0, th);
        const int cw = std::clamp(x + w, 0, tw) - cx, ch = std::clamp(y + h, 0, th) - cy;
        if (cw <= 0 || ch <= 0) continue;
        p.at = {cx, cy, cw, ch};
        SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(target, 0, 0, 0, 0);
        SDL_RenderClear(target);
        SDL_Vertex local[4];
        for (int k = 0; k < 4; ++k) {
            local[k] = v[k];
            local[k].position.x -= float(cx);
            local[k].position.y -= float(cy);
        }
        SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_NONE);
        const int indices[6] = {0, 1, 3, 1, 2, 3};
        SDL_RenderGeometry(target, q.texture, local, 4, indices, 6);
        SDL_RenderFlush(target);
        SDL_SetTextureBlendMode(q.texture, SDL_BLENDMODE_BLEND);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, cw, ch, 32, SDL_PIXELFORMAT_ARGB8888);
        const SDL_Rect area{0, 0, cw, ch};
        SDL_RenderReadPixels(target, &area, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
        p.texture = SDL_CreateTextureFromSurface(target, s);
        SDL_FreeSurface(s);
        if (p.blend == SDL_BLENDMODE_NONE) {
            // A turned opaque quad leaves its box's corners see-through.
            const bool upright = std::all_of(v, v + 4, [&](const SDL_Vertex& c) {
                return (c.position.x == lx || c.position.x == hx) &&
                       (c.position.y == ly || c.position.y == hy);
            });
            if (!upright) p.blend = SDL_BLENDMODE_BLEND;
        }
        SDL_SetTextureBlendMode(p.texture, p.blend);
        out.push_back(p);
    }
    return out;
}

void drawFloor(SDL_Renderer* target, const std::vector<Prepared>& quads) {
    SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
    SDL_RenderClear(target);
    for (const Prepared& p : quads) {
        if (p.texture) {
            SDL_RenderCopy(target, p.texture, nullptr, &p.at);
        } else {
            SDL_SetRenderDrawBlendMode(target, p.blend);
            SDL_SetRenderDrawColor(target, p.fill.r, p.fill.g, p.fill.b, p.fill.a);
            SDL_RenderFillRect(target, &p.at);
        }
    }
    SDL_RenderFlush(target);
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    std::string error;
    const std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_SCRIPTS) + "/trip_play.txt", error);
    if (!script) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        return 2;
    }
    // First play: where each scene starts and ends, and its busiest frame.
    std::vector<Moment> moments;
    {
        struct Seen {
            std::string name;
            uint64_t first = 0, last = 0, busiest = 0;
            int most = -1;
        };
        std::vector<Seen> seen;
        playTrip(*script, [&](bmtest::Harness& h, const std::string& name) {
            const uint64_t frame = h.engine().frames();
            if (seen.empty() || seen.back().name != name)
                seen.push_back({name, frame, frame, frame});
            Seen& s = seen.back();
            s.last = frame;
            const auto stats = h.engine().renderer().lastFrame();
            if (stats.submitted && stats.quads > s.most) s.most = stats.quads, s.busiest = frame;
        });
        for (const Seen& s : seen) {
            if (s.last - s.first < 60) continue;  // a scene passed through on the way
            moments.push_back({s.name, s.first + 30, "start"});
            moments.push_back({s.name, s.busiest, "busy"});
            moments.push_back({s.name, s.last, "end"});
        }
        std::stable_sort(moments.begin(), moments.end(),
                         [](const Moment& a, const Moment& b) { return a.frame < b.frame; });
    }
    // Second play: the same frames again (the play is the same frame for frame), measured.
    std::printf("%-28s %-6s %6s %6s %10s %10s %7s\n", "scene", "frame", "quads", "sent",
                "engine ms", "floor ms", "ratio");
    size_t next = 0;
    double worst = 0;
    playTrip(*script, [&](bmtest::Harness& h, const std::string&) {
        while (next < moments.size() && moments[next].frame == h.engine().frames()) {
            const Moment& m = moments[next++];
            eng::Engine& engine = h.engine();
            eng::Renderer& r = engine.renderer();
            SDL_Renderer* sdl = r.sdl();
            eng::Scene* shown = engine.shownScene();
            const auto drawEngine = [&] {
                r.invalidate();
                r.beginFrame({0, 0, 0, 255});
                r.drawTree(*shown);
                r.endFrame();
                SDL_RenderFlush(sdl);
            };
            drawEngine();  // the frame as the engine sends it, and its prepared pictures made
            drawEngine();
            const int asked = r.lastFrame().quads;
            std::vector<double> engineMs, floorMs;
            for (int i = 0; i < repeats; ++i) {
                const auto t0 = Clock::now();
                drawEngine();
                engineMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            const auto sent = r.lastQuads();
            const std::vector<Prepared> floor = prepareFloor(sdl, sent);
            for (int i = 0; i < repeats; ++i) {
                const auto t0 = Clock::now();
                drawFloor(sdl, floor);
                floorMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            for (const Prepared& p : floor)
                if (p.texture) SDL_DestroyTexture(p.texture);
            r.invalidate();  // the target was drawn over: the next frame is sent whole
            const double e = medianMs(engineMs), f = medianMs(floorMs);
            worst = std::max(worst, e / f);
            std::printf("%-28s %-6s %6d %6zu %10.3f %10.3f %6.2fx\n", m.scene.c_str(), m.what,
                        asked, sent.size(), e, f, e / f);
        }
    });
    std::printf("worst ratio: %.2fx (median of %d draws each)\n", worst, repeats);
    return 0;
}
