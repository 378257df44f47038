// The brindlemoor program: command line, engine, optional script, then the game.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "content_location.h"
#include "engine.h"
#include "launch.h"
#include "options.h"
#include "script.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options = bm::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "brindlemoor: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(bm::usage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("brindlemoor %s\n", BM_VERSION);
        return 0;
    }
    std::optional<eng::Script> script;
    if (!options->scriptPath.empty()) {
        script = eng::Script::load(options->scriptPath, error);
        if (!script) {
            std::fprintf(stderr, "brindlemoor: %s\n", error.c_str());
            return 2;
        }
    }

    // Declared before the engine so that it is destroyed after it: the engine's scenes hold the
    // game's context until the engine lets them go.
    std::unique_ptr<bm::GameApp> game;
    eng::EngineConfig config;
    config.headless = options->headless;
    config.contentRoot =
        options->contentDir.empty() ? bm::defaultContentDir(argv[0]) : options->contentDir;
    config.dataDir = options->dataDir;
    config.tracePath = options->tracePath;
    config.seed = options->seed;
    config.windowClass = BM_APP_ID;
    eng::Engine engine(config);

    auto shots = options->screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    size_t nextShot = 0;
    engine.onFrame = [&] {
        using eng::kTimeEpsilon;
        if (script) script->apply(engine);
        while (nextShot < shots.size() && shots[nextShot].time <= engine.time() + kTimeEpsilon)
            engine.screenshot(shots[nextShot++].path);
        if (options->quitAfter && engine.time() >= *options->quitAfter - kTimeEpsilon) engine.end(0);
    };

    bm::GameConfig gameConfig{.hostBannerPixels = options->hostBanner};
    if (!options->configPath.empty()) gameConfig.releaseFile = options->configPath;
    game = bm::launchGame(engine, gameConfig);
    return engine.run();
}
