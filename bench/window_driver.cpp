// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Plays the game in a real window (under Xvfb: bench/window_bench.sh) with the game's own
// command line, and prints from the wall clock when each scene began, how long the loading
// screen lasted, and each scene's frame times. Depends on the game library; drives no input of
// its own beyond --script, and the window sizes asked for with --resize-at SECONDS:WxH (given
// before the game's options, as often as wanted), after each of which it prints the worst frame
// of the next two seconds. Memory is sampled after every loop: each scene's peak, and what the
// whole run's peak was made of; and per scene the pixels the renderer prepared per drawn frame,
// the p99 of building a frame and of SDL drawing and showing it, and the share of the output's
// pixels drawn (a frame drawn again in parts draws fewer). With --check-shown N (given first)
// every Nth frame drawn is read back from the X server and compared with what the game drew:
// the window must show every pixel of it, whichever parts were sent.
#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content_location.h"
#include "engine.h"
#include "frame_pacer.h"
#include "launch.h"
#include "options.h"
#include "renderer.h"
#include "script.h"
#include "texture.h"
#include "trace.h"
// Last: X11's macros (None, Status, ...) would clash with names above.
#include <SDL_syswm.h>
#ifdef BM_X11_CHECK
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

constexpr double kStep = 1.0 / 30;  // the engine's frame interval, checked below

// What the wall clock saw: each loop's work (from waking to sleeping) and each scene's start.
struct Recorder {
    struct Loop {
        double start = 0, end = 0;  // wall seconds
        double drawn = 0;           // when the frame was built, before it went to SDL (0: none)
        int steps = 0;
        bool drew = false;
        long shown = -1;      // index into scenes of the scene the loop's frame showed
        double game = 0;      // engine seconds after the loop's steps
        size_t prepared = 0;  // pixels the renderer prepared for the loop's frame
        size_t redrawn = 0, framePixels = 0;  // pixels drawn of the output's
        double ms() const { return (end - start) * 1000.0; }
    };
    struct SceneStart {
        std::string name;
        const eng::Scene* scene = nullptr;
        double game = 0;       // engine seconds
        double wall = 0;       // seconds since game time 0
        long created = -1;     // the loop that made it
        long firstShown = -1;  // the first loop whose frame showed it
    };
    // What the resident memory was made of when it was highest (bytes).
    struct Memory {
        size_t resident = 0;
        size_t heapUsed = 0, heapFree = 0, mapped = 0;  // malloc's view, every arena
        eng::TextureCache::Memory pictures;
        size_t prepared = 0;
        long scene = -1;
        double game = 0;
    };
    double origin = -1;  // wall time at which game time 0 stood (one step before the first loop)
    std::vector<Loop> loops;
    std::vector<SceneStart> scenes;
    std::vector<size_t> scenePeak;  // resident bytes, per scene while shown
    Memory peak;

    double since(double t) const { return t - origin; }
    long indexOf(const eng::Scene* s) const {
        for (size_t i = scenes.size(); i-- > 0;)
            if (scenes[i].scene == s) return static_cast<long>(i);
        return -1;
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = p * static_cast<double>(v.size() - 1);
    return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(at)))];
}

long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Resident bytes now: the second field of statm, in pages.
size_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Notes the memory after a loop that showed scene `shown`; the breakdown is taken only at a new
// peak (malloc's count walks every arena).
void sampleMemory(Recorder& rec, eng::Engine& engine, long shown) {
    const size_t resident = residentBytes();
    if (shown >= 0) {
        if (rec.scenePeak.size() < rec.scenes.size()) rec.scenePeak.resize(rec.scenes.size(), 0);
        rec.scenePeak[shown] = std::max(rec.scenePeak[shown], resident);
    }
    if (resident <= rec.peak.resident) return;
    const struct mallinfo2 m = mallinfo2();
    rec.peak = {.resident = resident,
                .heapUsed = m.uordblks,
                .heapFree = m.fordblks,
                .mapped = m.hblkhd,
                .pictures = engine.textures().memory(),
                .prepared = engine.renderer().preparedBytes(),
                .scene = shown,
                .game = engine.time()};
}

double mb(size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void printReport(const Recorder& rec, const char* rendererName, eng::Size frame) {
    std::printf("renderer: %s, frame %.0f x %.0f pixels\n", rendererName, frame.width,
                frame.height);
    std::printf("%-30s %8s %8s %9s %9s %9s\n", "scene", "game s", "wall s", "wall-game",
                "switch ms", "worst ms");
    for (const auto& s : rec.scenes) {
        std::printf("%-30s %8.3f %8.3f %+7.0fms", s.name.c_str(), s.game, s.wall,
                    (s.wall - s.game) * 1000.0);
        if (s.created >= 0 && s.firstShown >= 0) {
            // The switch: the loop that made the scene and the one that first showed it; the
            // worst frame from making it to a frame after it showed.
            const double sw = rec.loops[s.created].ms() + rec.loops[s.firstShown].ms();
            double worst = 0;
            for (long i = s.created; i <= std::min<long>(s.firstShown + 1, rec.loops.size() - 1);
                 ++i)
                worst = std::max(worst, rec.loops[i].ms());
            std::printf(" %9.1f %9.1f", sw, worst);
        }
        std::printf("\n");
    }
    for (size_t i = 0; i + 1 < rec.scenes.size(); ++i) {
        if (rec.scenes[i].name != "Splash") continue;
        const auto& a = rec.scenes[i];
        const auto& b = rec.scenes[i + 1];
        std::printf(
            "loading screen: %.3f s of wall time for %.3f s of game time (%+.0f ms; a frame is "
            "%.0f ms)\n",
            b.wall - a.wall, b.game - a.game, ((b.wall - a.wall) - (b.game - a.game)) * 1000.0,
            kStep * 1000.0);
    }
    std::printf("%-30s %6s %6s %8s %8s %8s %7s %7s %9s %8s %8s %7s\n", "frames while shown",
                "loops", "drawn", "p50 ms", "p99 ms", "worst ms", "at s", "peak MB", "prep Kpx",
                "build99", "show99", "redrawn");
    std::vector<double> all;
    for (size_t s = 0; s < rec.scenes.size(); ++s) {
        std::vector<double> work, build, show;
        int drawn = 0;
        size_t prepared = 0, redrawn = 0, frame = 0;
        const Recorder::Loop* worst = nullptr;
        for (const auto& l : rec.loops) {
            if (l.shown != static_cast<long>(s)) continue;
            work.push_back(l.ms());
            drawn += l.drew;
            prepared += l.prepared;
            redrawn += l.redrawn;
            frame += l.drew ? l.framePixels : 0;
            if (l.drawn > 0) {
                build.push_back((l.drawn - l.start) * 1000.0);
                show.push_back((l.end - l.drawn) * 1000.0);
            }
            if (!worst || l.ms() > worst->ms()) worst = &l;
        }
        if (work.empty()) continue;
        all.insert(all.end(), work.begin(), work.end());
        std::printf(
            "%-30s %6zu %6d %8.2f %8.2f %8.2f %7.3f %7.1f %9.1f %8.2f %8.2f %6.0f%%\n",
            rec.scenes[s].name.c_str(), work.size(), drawn, percentile(work, 0.5),
            percentile(work, 0.99), worst->ms(), worst->game,
            s < rec.scenePeak.size() ? mb(rec.scenePeak[s]) : 0.0,
            drawn > 0 ? static_cast<double>(prepared) / drawn / 1000.0 : 0.0,
            percentile(build, 0.99), percentile(show, 0.99),
            frame > 0 ? 100.0 * static_cast<double>(redrawn) / static_cast<double>(frame) : 0.0);
    }
    // Where a loop's time goes: stepping and building the frame, then SDL drawing and showing it.
    std::vector<double> build, show;
    for (const auto& l : rec.loops) {
        if (l.drawn <= 0) continue;
        build.push_back((l.drawn - l.start) * 1000.0);
        show.push_back((l.end - l.drawn) * 1000.0);
    }
    if (!build.empty())
        std::printf(
            "drawn loops: steps and building p50 %.2f p99 %.2f ms; SDL drawing and showing p50 "
            "%.2f p99 %.2f ms\n",
            percentile(build, 0.5), percentile(build, 0.99), percentile(show, 0.5),
            percentile(show, 0.99));
    if (!all.empty())
        std::printf("%-30s %6zu %6s %8.2f %8.2f %8.2f\n", "every frame", all.size(), "",
                    percentile(all, 0.5), percentile(all, 0.99),
                    *std::max_element(all.begin(), all.end()));
    std::printf("peak resident memory: %.1f MB\n", static_cast<double>(peakRssKb()) / 1024.0);
    const Recorder::Memory& p = rec.peak;
    if (p.scene >= 0)
        std::printf(
            "highest sample: %.1f MB in %s at %.3f s: malloc in use %.1f (of it mapped %.1f), "
            "free kept %.1f; pictures uploaded %.1f (%zu), let go %.1f, decoded ahead %.1f; "
            "prepared %.1f\n",
            mb(p.resident), rec.scenes[p.scene].name.c_str(), p.game, mb(p.heapUsed + p.mapped),
            mb(p.mapped), mb(p.heapFree), mb(p.pictures.uploaded), p.pictures.uploads,
            mb(p.pictures.letGo), mb(p.pictures.decodedAhead), mb(p.prepared));
}

// One line a quad of the last frame sent: its pixel box, its picture's size and the texels it
// shows (none for a fill), its blend mode and colour; "1:1" when drawn a texel a pixel upright.
void describeQuads(const eng::Renderer& renderer) {
    for (const auto& q : renderer.lastQuads()) {
        float x0 = q.vertices[0].position.x, x1 = x0, y0 = q.vertices[0].position.y, y1 = y0;
        float u0 = q.vertices[0].tex_coord.x, u1 = u0, v0 = q.vertices[0].tex_coord.y, v1 = v0;
        for (int i = 1; i < 4; ++i) {
            const SDL_Vertex& v = q.vertices[i];
            x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
            u0 = std::min(u0, v.tex_coord.x), u1 = std::max(u1, v.tex_coord.x);
            v0 = std::min(v0, v.tex_coord.y), v1 = std::max(v1, v.tex_coord.y);
        }
        int w = 0, h = 0;
        if (q.texture) SDL_QueryTexture(q.texture, nullptr, nullptr, &w, &h);
        const bool upright = q.vertices[0].position.y == q.vertices[1].position.y;
        const bool oneToOne = q.texture && upright && std::abs((u1 - u0) * w - (x1 - x0)) < 0.01f &&
                              std::abs((v1 - v0) * h - (y1 - y0)) < 0.01f;
        const SDL_Color c = q.vertices[0].color;
        std::fprintf(stderr,
                     "  quad %7.1f %7.1f %7.1f %7.1f  picture %4d x %-4d texels %6.1f x %-6.1f "
                     "blend %d colour %d %d %d %d%s%s\n",
                     x0, y0, x1, y1, w, h, (u1 - u0) * w, (v1 - v0) * h, q.blend, c.r, c.g, c.b,
                     c.a, upright ? "" : " turned", oneToOne ? " 1:1" : "");
    }
}

}  // namespace

// A window size to take at a time of the game.
struct Resize {
    double at = 0;  // engine seconds
    int w = 0, h = 0;
};

// What the X server showed of the window against the window surface the game drew on.
struct ShownCheck {
    int every = 0;  // 0: no check
    long frames = 0, checked = 0, differing = 0, unread = 0;

    void after(SDL_Window* window) {
        if (every <= 0 || ++frames % every != 0) return;
#ifdef BM_X11_CHECK
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
            surface->format->BytesPerPixel != 4) {
            ++unread;
            return;
        }
        XImage* shown = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0,
                                  static_cast<unsigned>(surface->w),
                                  static_cast<unsigned>(surface->h), AllPlanes, ZPixmap);
        if (!shown || shown->bits_per_pixel != 32) {
            if (shown) XDestroyImage(shown);
            ++unread;
            return;
        }
        ++checked;
        for (int y = 0; y < surface->h; ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
            const auto* b =
                reinterpret_cast<const uint32_t*>(shown->data + y * shown->bytes_per_line);
            bool same = true;
            for (int x = 0; x < surface->w && same; ++x) same = ((a[x] ^ b[x]) & 0xffffff) == 0;
            if (!same) {
                ++differing;
                break;
            }
        }
        XDestroyImage(shown);
#else
        (void)window;
        ++unread;
#endif
    }
};

int main(int argc, char** argv) {
    std::vector<Resize> resizes;
    ShownCheck check;
    if (argc > 2 && std::string(argv[1]) == "--check-shown") {
        check.every = std::atoi(argv[2]);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    while (argc > 2 && std::string(argv[1]) == "--resize-at") {
        Resize r;
        if (std::sscanf(argv[2], "%lf:%dx%d", &r.at, &r.w, &r.h) != 3 || r.w <= 0 || r.h <= 0) {
            std::fprintf(stderr, "window_driver: --resize-at takes SECONDS:WxH, not '%s'\n",
                         argv[2]);
            return 2;
        }
        resizes.push_back(r);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    std::string error;
    const auto options = bm::parseOptions(argc, argv, error);
    if (!options || options->help || options->version) {
        std::fprintf(stderr, "window_driver: %s\nusage: window_driver [brindlemoor options]\n",
                     options ? "takes the game's options" : error.c_str());
        return 2;
    }
    std::optional<eng::Script> script;
    if (!options->scriptPath.empty()) {
        script = eng::Script::load(options->scriptPath, error);
        if (!script) {
            std::fprintf(stderr, "window_driver: %s\n", error.c_str());
            return 2;
        }
    }

    Recorder rec;
    // BM_SLOW_FRAMES=MS: each loop longer than that is described on stderr.
    const double slowFrames =
        std::getenv("BM_SLOW_FRAMES") ? std::atof(std::getenv("BM_SLOW_FRAMES")) : 0;
    // BM_SLOW_QUADS=1 with it: each of those frames' quads too.
    const bool slowQuads = std::getenv("BM_SLOW_QUADS") != nullptr;
    const eng::WallClock steady = eng::steadyWallClock();
    std::unique_ptr<bm::GameApp> game;
    eng::EngineConfig config;
    config.headless = options->headless;  // headless too: paced on the wall clock below
    config.contentRoot =
        options->contentDir.empty() ? bm::defaultContentDir(argv[0]) : options->contentDir;
    config.dataDir = options->dataDir;
    config.tracePath = options->tracePath;
    config.keepTrace = true;                  // scenes are read from the trace records
    config.seed = options->seed.value_or(0);  // the same run every time: figures compare
    eng::Engine* running = nullptr;
    uint64_t stepsBefore = 0, drawnBefore = 0;
    std::function<void()> noteScenes;  // set once the engine exists
    config.wallClock = {
        [&] {
            const double t = steady.now();
            if (rec.origin < 0) rec.origin = t - kStep;
            rec.loops.push_back({.start = t, .end = t});
            stepsBefore = running->frames();
            drawnBefore = running->framesDrawn();
            return t;
        },
        [&](double deadline) {
            noteScenes();  // a scene made in this loop's last step belongs to this loop
            Recorder::Loop& loop = rec.loops.back();
            loop.end = steady.now();
            loop.steps = static_cast<int>(running->frames() - stepsBefore);
            loop.drew = running->framesDrawn() != drawnBefore;
            if (loop.drew) {
                const auto stats = running->renderer().lastFrame();
                const eng::Size frame = running->renderer().framePixels();
                loop.prepared = stats.preparedPixels;
                loop.redrawn = stats.redrawnPixels;
                loop.framePixels =
                    static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
            }
            loop.shown = rec.indexOf(running->shownScene());
            loop.game = running->time();
            if (loop.steps > 0 && loop.shown >= 0 && rec.scenes[loop.shown].firstShown < 0)
                rec.scenes[loop.shown].firstShown = static_cast<long>(rec.loops.size() - 1);
            if (slowFrames > 0 && loop.ms() > slowFrames) {
                const auto stats = running->renderer().lastFrame();
                std::fprintf(
                    stderr,
                    "slow %.3f s %s: %.2f ms, %d steps, built %.2f shown %.2f; %d quads, "
                    "%d calls, %d drawn by our loops, %d rects, %zu px drawn, %zu px prepared\n",
                    loop.game, loop.shown >= 0 ? rec.scenes[loop.shown].name.c_str() : "-",
                    loop.ms(), loop.steps,
                    loop.drawn > 0 ? (loop.drawn - loop.start) * 1000.0 : 0.0,
                    loop.drawn > 0 ? (loop.end - loop.drawn) * 1000.0 : 0.0,
                    loop.drew ? stats.quads : 0, loop.drew ? stats.drawCalls : 0,
                    loop.drew ? stats.direct : 0, loop.drew ? stats.redrawnRects : 0,
                    loop.drew ? loop.redrawn : 0, loop.drew ? loop.prepared : 0);
                if (loop.drew && slowQuads) describeQuads(running->renderer());
            }
            sampleMemory(rec, *running, loop.shown);  // after the loop's end: not in its time
            if (loop.drew) check.after(SDL_RenderGetWindow(running->renderer().sdl()));
            steady.sleepUntil(deadline);
        },
    };
    eng::Engine engine(config);
    running = &engine;
    if (engine.frameInterval() != kStep) {
        std::fprintf(stderr, "window_driver: the engine's step is not 1/30 s\n");
        return 2;
    }

    // Scenes are noticed after each step and loop: the wall time is that loop's start.
    size_t traceSeen = 0;
    noteScenes = [&] {
        const auto& records = engine.trace().records();
        for (; traceSeen < records.size(); ++traceSeen) {
            if (records[traceSeen].event != "scene") continue;
            const bool looping = !rec.loops.empty();
            rec.scenes.push_back(
                {.name = records[traceSeen].fields.at("name"),
                 .scene = engine.runningScene(),
                 .game = records[traceSeen].time,
                 .wall = looping ? rec.since(rec.loops.back().start) : 0,
                 .created = looping ? static_cast<long>(rec.loops.size() - 1) : -1});
        }
    };
    size_t nextResize = 0;
    std::vector<long> resizedIn;  // the loop of each resize
    engine.onFrame = [&] {
        noteScenes();
        if (nextResize < resizes.size() &&
            engine.time() >= resizes[nextResize].at - eng::kTimeEpsilon) {
            SDL_SetWindowSize(SDL_RenderGetWindow(engine.renderer().sdl()), resizes[nextResize].w,
                              resizes[nextResize].h);
            resizedIn.push_back(static_cast<long>(rec.loops.size()) - 1);
            ++nextResize;
        }
        if (script) script->apply(engine);
        if (options->quitAfter && engine.time() >= *options->quitAfter - eng::kTimeEpsilon)
            engine.end(0);
    };
    bm::GameConfig gameConfig{.hostBannerPixels = options->hostBanner};
    if (!options->configPath.empty()) gameConfig.releaseFile = options->configPath;
    game = bm::launchGame(engine, gameConfig);
    // The frame is built when the overlay is drawn (the game's own overlay comes first).
    engine.drawOverlay = [&, inner = engine.drawOverlay](eng::Renderer& r) {
        if (inner) inner(r);
        if (!rec.loops.empty()) rec.loops.back().drawn = steady.now();
    };
    noteScenes();
    const int code = engine.run();
    noteScenes();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(engine.renderer().sdl(), &info);
    printReport(rec, info.name ? info.name : "?", engine.frameSize());
    if (check.every > 0)
        std::printf("shown frames checked: %ld, differing from what was drawn: %ld, unread: %ld\n",
                    check.checked, check.differing, check.unread);
    for (size_t i = 0; i < resizedIn.size(); ++i) {
        // The window system answers a frame or two later: two seconds of loops from the ask.
        double worst = 0, until = rec.loops[resizedIn[i]].start + 2;
        for (size_t l = resizedIn[i]; l < rec.loops.size() && rec.loops[l].start < until; ++l)
            worst = std::max(worst, rec.loops[l].ms());
        std::printf("resized at %.1f s to %d x %d: worst frame of the next 2 s %.2f ms\n",
                    resizes[i].at, resizes[i].w, resizes[i].h, worst);
    }
    return code;
}
