// The brindlemoor program: command line, engine, optional script, then the game.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "content_location.h"
#include "engine.h"
#include "language.h"
#include "launch.h"
#include "options.h"
#include "script.h"

namespace {

// The scene file the launch shows first: a content folder without it holds no game.
constexpr const char* kContentMarker = "scenes/loadingSc.json";

// Why this folder cannot be the game's content, or nothing when it can.
std::optional<std::string> contentProblem(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(dir, ec)) return "content folder '" + dir + "' not found";
    if (!fs::is_directory(dir, ec)) return "content '" + dir + "' is not a folder";
    if (fs::is_empty(dir, ec)) return "content folder '" + dir + "' is empty";
    if (!fs::is_regular_file(fs::path(dir) / kContentMarker, ec))
        return "content folder '" + dir + "' holds no game content (no " + kContentMarker + ")";
    return std::nullopt;
}

}  // namespace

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

    const std::string contentDir =
        options->contentDir.empty() ? bm::defaultContentDir(argv[0]) : options->contentDir;
    if (const auto problem = contentProblem(contentDir)) {
        std::fprintf(stderr, "brindlemoor: %s\n", problem->c_str());
        return 2;
    }

    // Declared before the engine so that it is destroyed after it: the engine's scenes hold the
    // game's context until the engine lets them go.
    std::unique_ptr<bm::GameApp> game;
    eng::EngineConfig config;
    config.headless = options->headless;
    config.contentRoot = contentDir;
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

    bm::useLanguage(engine.files(), bm::chooseLanguage(options->lang, [](const char* name) {
                        return static_cast<const char*>(std::getenv(name));
                    }));

    bm::GameConfig gameConfig{.hostBannerPixels = options->hostBanner};
    // Like --data-dir, a relative --config is the working folder's, not the content's.
    if (!options->configPath.empty()) {
        std::error_code ec;
        const auto full = std::filesystem::absolute(options->configPath, ec);
        gameConfig.releaseFile = ec ? options->configPath : full.string();
    }
    game = bm::launchGame(engine, gameConfig);
    return engine.run();
}
