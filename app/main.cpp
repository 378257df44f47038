// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The brindlemoor program: command line, engine, optional script, then the game.
#include <SDL.h>
#include <signal.h>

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
#include "trace.h"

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

// SIGTERM and SIGINT, blocked in every thread (threads made later inherit the mask) so that
// they wait, pending, for the frame loop to see them rather than killing the run mid-write.
sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// The ending signal waiting for the run, taken off the queue, or 0 when there is none.
int takeEndSignal(const sigset_t& set) {
    const timespec now{};
    const int signal = sigtimedwait(&set, nullptr, &now);
    return signal > 0 ? signal : 0;
}

// Why no window can open here (no display), or nothing when one can. Without a display SDL
// falls back to drawing off screen, which would run a game nobody sees.
std::optional<std::string> displayProblem() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("SDL_VIDEODRIVER")) return std::nullopt;  // chosen by hand: the engine says if it fails
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "none";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (name == "offscreen" || name == "dummy" || name == "none")
        return "no window system answers; SDL would draw with its " + name + " driver";
    return std::nullopt;
}

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BM_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(BM_ADDRESS_SANITIZER)
// A window run loads libdbus through SDL (screen saver, input method). At exit the leak checker
// finds one block of 1032 bytes that libdbus allocated for itself and nothing frees: SDL 2.26
// never shuts the library down, and the game has no handle on it. That block is the library's,
// not ours; only leaks inside libdbus are suppressed, so that a sanitizer run of the program in
// a window ends with the game's own exit code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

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
        std::fputs(bm::versionText(BM_VERSION).c_str(), stdout);
        return 0;
    }
    const sigset_t ending = endSignals();
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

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
    if (!options->headless) {
        if (const auto problem = displayProblem()) {
            std::fprintf(stderr,
                         "brindlemoor: no display to open the window on (%s); use --headless\n",
                         problem->c_str());
            return 2;
        }
    }

    // Declared before the engine so that it is destroyed after it: the engine's scenes hold the
    // game's context until the engine lets them go.
    std::unique_ptr<bm::GameApp> game;
    eng::EngineConfig config;
    config.headless = options->headless;
    config.contentRoot = contentDir;
    config.dataDir = options->dataDir;
    config.tracePath = options->tracePath;
    config.seed = bm::launchSeed(options->seed);
    config.windowClass = BM_APP_ID;
    eng::Engine engine(config);
    bm::traceLaunch(engine, options->seed.has_value());
    engine.trace().setVerbose(options->verbose);

    auto shots = options->screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    size_t nextShot = 0;
    engine.onFrame = [&] {
        using eng::kTimeEpsilon;
        if (const int signal = takeEndSignal(ending)) {
            // Ends like a closed window: the store is written as the engine goes.
            engine.trace().write("signal", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
            engine.end(0);
            return;
        }
        if (script) script->apply(engine);
        while (nextShot < shots.size() && shots[nextShot].time <= engine.time() + kTimeEpsilon)
            engine.screenshot(shots[nextShot++].path);
        if (options->quitAfter && engine.time() >= *options->quitAfter - kTimeEpsilon)
            engine.end(0);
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
