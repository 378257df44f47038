// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The game's start in a browser: the page has preloaded the content at /content and restored the
// data folder /data from IndexedDB before main runs. The engine's own paced loop runs on the
// browser's animation frames (the loop yields to the page between frames), every store write
// and photo is copied back to IndexedDB, and the browser host takes the photo as a download.
// A page opened with ?test holds the clock: the test hook steps it as a headless run does.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine.h"
#include "game_app.h"
#include "language.h"
#include "launch.h"
#include "platform/web/web_host.h"
#include "store.h"

namespace {

// Waits for animation frames until the deadline (ms, performance.now) is at most half a frame
// away.
// clang-format off
EM_ASYNC_JS(void, webWaitFrame, (double deadlineMs), {
    if (!Module.bmFirstFrame) Module.bmFirstFrame = performance.now();  // the first frame is up
    await new Promise((resolve) => {
        const tick = (now) => {
            if (now + 8 >= deadlineMs) resolve();
            else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
    });
});
// clang-format on

// Copies the data folder to IndexedDB; writes that come while a copy runs are copied after it.
// clang-format off
EM_JS(void, webSyncData, (), { Module.bmSyncData(); });
// clang-format on

// Tells the page the engine is ready (the loading bar goes) and where the test hook finds it.
// clang-format off
EM_JS(void, webStarted, (void* engine, int held), { Module.bmStarted(engine, held); });
// clang-format on

// clang-format off
EM_JS(int, webTestMode, (), { return Module.bmHeld ? 1 : 0; });
// clang-format on

// The page's ?seed=N (0 to 4294967295), for a run as reproducible as `--seed`; -1 without one.
// clang-format off
EM_JS(double, webSeed, (), {
    const text = new URLSearchParams(location.search).get("seed");
    const digits = text !== null && text.length > 0 && text.length <= 10 &&
                   text.split("").every((c) => c >= "0" && c <= "9");
    const n = digits ? Number(text) : -1;
    return n <= 4294967295 ? n : -1;
});
// clang-format on

// The browser's languages in order of preference ("de-DE:de:en-US"), as LANGUAGE lists them, or
// the page's ?lang=CODE first when it has one; written into `out` (at most `size` bytes).
// clang-format off
EM_JS(void, webLanguages, (char* out, int size), {
    const given = new URLSearchParams(location.search).get("lang");
    const list = (given ? [given] : []).concat(navigator.languages || [navigator.language || ""]);
    stringToUTF8(list.join(":"), out, size);
});
// clang-format on

}  // namespace

extern "C" void webKeepSdlGlue();

// A test's next request (seconds of game time to run; the page keeps the promise's resolver).
// clang-format off
EM_ASYNC_JS(double, webWaitTestStep, (), {
    return await new Promise((resolve) => { Module.bmTestStep = resolve; });
});
// clang-format on

// Tells the waiting test that the steps it asked for have run.
// clang-format off
EM_JS(void, webTestStepDone, (), { Module.bmTestStepDone(); });
// clang-format on

// One stepped frame's work (ms) at its engine time, kept by the page while a benchmark asks.
// clang-format off
EM_JS(void, webFrameTimed, (double time, double ms), {
    if (Module.bmFrameTimes) Module.bmFrameTimes.push([time, ms]);
});
// clang-format on

// The engine clock (seconds), for the test hook.
extern "C" EMSCRIPTEN_KEEPALIVE double bm_time(void* engine) {
    return static_cast<eng::Engine*>(engine)->time();
}

// The seconds of one game step, for the test hook.
extern "C" EMSCRIPTEN_KEEPALIVE double bm_frame_interval(void* engine) {
    return static_cast<eng::Engine*>(engine)->frameInterval();
}

// The browser's back button: the game's back key.
// The page calls in between frames: the key goes through the task queue to the next frame, so
// the game's handlers run inside the frame loop as every other input does.
extern "C" EMSCRIPTEN_KEEPALIVE void bm_back(void* engine) {
    auto* e = static_cast<eng::Engine*>(engine);
    e->tasks().post([e] { e->injectBackKey(); });
}

int main() {
    webKeepSdlGlue();
    const bool held = webTestMode() != 0;
    eng::EngineConfig config;
    config.contentRoot = "/content";
    config.dataDir = "/data";
    config.windowWidth = 640;  // the page scales the canvas; the game draws its design size
    config.windowHeight = 960;
    config.tracePath = "/tmp/trace.jsonl";
    const double pageSeed = webSeed();
    const std::optional<uint32_t> given =
        pageSeed >= 0 ? std::optional<uint32_t>(static_cast<uint32_t>(pageSeed)) : std::nullopt;
    config.seed = bm::launchSeed(given);
    config.wallClock = {
        .now = [] { return emscripten_get_now() / 1000.0; },
        .sleepUntil = [](double deadline) { webWaitFrame(deadline * 1000.0); },
    };

    // Declared before the engine so that it is destroyed after it: the engine's scenes hold the
    // game's context until the engine lets them go.
    std::unique_ptr<bm::GameApp> game;
    eng::Engine engine(config);
    bm::traceLaunch(engine, given.has_value());
    std::array<char, 256> languages{};
    webLanguages(languages.data(), static_cast<int>(languages.size()));
    bm::useLanguage(engine.files(), bm::chooseLanguage({}, [&](const char* name) {
                        return std::string_view(name) == "LANGUAGE" ? languages.data() : nullptr;
                    }));
    engine.store().setWrittenHook([] { webSyncData(); });
    bm::WebHost host(engine);
    game = std::make_unique<bm::GameApp>(engine);
    game->bridge().setHost(&host);
    game->applicationDidFinishLaunching();
    webStarted(&engine, held ? 1 : 0);
    int code = 0;
    if (held) {
        // The test steps the clock: each request runs here, on main's own stack, frames (with the
        // touches and keys the page got) as many as `--headless` would.
        while (!engine.ended()) {
            const double seconds = webWaitTestStep();
            // As Engine::advance counts them; each frame's work is timed for the benchmark.
            const auto frames = static_cast<uint64_t>(seconds / engine.frameInterval() + 0.5);
            for (uint64_t i = 0; i < frames && !engine.ended(); ++i) {
                const double start = emscripten_get_now();
                engine.stepFrame();
                webFrameTimed(engine.time(), emscripten_get_now() - start);
            }
            webTestStepDone();
        }
        code = engine.exitCode();
    } else {
        code = engine.run();
    }
    game->bridge().setHost(nullptr);
    return code;
}
