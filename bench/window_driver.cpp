// Plays the game in a real window (under Xvfb: bench/window_bench.sh) with the game's own
// command line, and prints from the wall clock when each scene began, how long the loading
// screen lasted, and each scene's frame times. Depends on the game library; drives no input of
// its own beyond --script.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"
#include "frame_pacer.h"
#include "content_location.h"
#include "launch.h"
#include "options.h"
#include "script.h"
#include "trace.h"

namespace {

// What the wall clock saw: each loop's work (from waking to sleeping) and each scene's start.
struct Recorder {
    struct Loop {
        double start = 0, end = 0;
        size_t scene = 0;  // index into scenes
    };
    struct SceneStart {
        std::string name;
        double game = 0;  // engine seconds
        double wall = 0;  // seconds since the first loop
    };
    double origin = -1;  // wall time at which game time 0 stood (one step before the first loop)
    std::vector<Loop> loops;
    std::vector<SceneStart> scenes;

    double since(double t) const { return t - origin; }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void printReport(const Recorder& rec) {
    std::printf("%-32s %9s %9s %9s\n", "scene", "game s", "wall s", "wall-game");
    for (const auto& s : rec.scenes)
        std::printf("%-32s %9.3f %9.3f %+8.0fms\n", s.name.c_str(), s.game, s.wall,
                    (s.wall - s.game) * 1000.0);
    for (size_t i = 0; i + 1 < rec.scenes.size(); ++i) {
        if (rec.scenes[i].name != "Splash") continue;
        const auto& a = rec.scenes[i];
        const auto& b = rec.scenes[i + 1];
        std::printf("loading screen: %.3f s of wall time for %.3f s of game time (%+.0f ms; a frame is %.0f ms)\n",
                    b.wall - a.wall, b.game - a.game, ((b.wall - a.wall) - (b.game - a.game)) * 1000.0,
                    1000.0 / 30.0);
    }
    std::printf("%-32s %6s %8s %8s %8s\n", "frame work per scene", "loops", "p50 ms", "p99 ms",
                "worst ms");
    for (size_t s = 0; s < rec.scenes.size(); ++s) {
        std::vector<double> work;
        for (const auto& l : rec.loops)
            if (l.scene == s) work.push_back((l.end - l.start) * 1000.0);
        if (work.empty()) continue;
        std::printf("%-32s %6zu %8.2f %8.2f %8.2f\n", rec.scenes[s].name.c_str(), work.size(),
                    percentile(work, 0.5), percentile(work, 0.99),
                    *std::max_element(work.begin(), work.end()));
    }
}

}  // namespace

int main(int argc, char** argv) {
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
    const double kStep = 1.0 / 30;  // the engine's frame interval, checked below
    const eng::WallClock steady = eng::steadyWallClock();
    std::unique_ptr<bm::GameApp> game;
    eng::EngineConfig config;
    config.headless = options->headless;  // headless too: paced on the wall clock below
    config.contentRoot =
        options->contentDir.empty() ? bm::defaultContentDir(argv[0]) : options->contentDir;
    config.dataDir = options->dataDir;
    config.tracePath = options->tracePath;
    config.seed = options->seed;
    config.keepTrace = true;  // the scene records are read below
    config.wallClock = {
        [&] {
            const double t = steady.now();
            if (rec.origin < 0) rec.origin = t - kStep;
            rec.loops.push_back({t, t, rec.scenes.empty() ? 0 : rec.scenes.size() - 1});
            return t;
        },
        [&](double deadline) {
            rec.loops.back().end = steady.now();
            steady.sleepUntil(deadline);
        },
    };
    eng::Engine engine(config);
    if (engine.frameInterval() != kStep) {
        std::fprintf(stderr, "window_driver: the engine's step is not 1/30 s\n");
        return 2;
    }

    // A scene is noticed at the start of the step after the one that began it (or in the same
    // loop): its wall time is that loop's start, within one frame.
    size_t traceSeen = 0;
    auto noteScenes = [&] {
        const auto& records = engine.trace().records();
        for (; traceSeen < records.size(); ++traceSeen) {
            if (records[traceSeen].event != "scene") continue;
            const double wall = rec.loops.empty() ? 0 : rec.since(rec.loops.back().start);
            rec.scenes.push_back({records[traceSeen].fields.at("name"), records[traceSeen].time, wall});
            if (!rec.loops.empty()) rec.loops.back().scene = rec.scenes.size() - 1;
        }
    };
    engine.onFrame = [&] {
        noteScenes();
        if (script) script->apply(engine);
        if (options->quitAfter && engine.time() >= *options->quitAfter - eng::kTimeEpsilon)
            engine.end(0);
    };

    bm::GameConfig gameConfig{.hostBannerPixels = options->hostBanner};
    if (!options->configPath.empty()) gameConfig.releaseFile = options->configPath;
    game = bm::launchGame(engine, gameConfig);
    noteScenes();
    const int code = engine.run();
    noteScenes();
    printReport(rec);
    return code;
}
