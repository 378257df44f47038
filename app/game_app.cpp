// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "game_app.h"

#include <cassert>

#include "engine.h"
#include "files.h"
#include "policy.h"
#include "promo/promotion.h"
#include "renderer.h"
#include "store.h"
#include "trace.h"

namespace bm {

void addContentSearchPaths(eng::Engine& engine) {
    for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
        engine.files().addSearchPath(path);
}

GameApp::GameApp(eng::Engine& engine, GameConfig config)
    : engine_(engine),
      release_(loadReleaseConfig(engine.files(), config.releaseFile)),
      bridge_(engine, config.viewPixels),
      host_(engine, bridge_,
            {.bannerPixels = config.hostBannerPixels, .picturesDir = config.picturesDir}),
      game_{engine, bridge_, release_} {
    bridge_.setHost(&host_);
    engine_.onBackground = [this] { applicationDidEnterBackground(); };
    engine_.onForeground = [this] { applicationWillEnterForeground(); };
    if (config.hostBannerPixels > 0)
        engine_.drawOverlay = [this](eng::Renderer& renderer) { host_.drawBanner(renderer); };
}

GameApp::~GameApp() {
    Promotion::release(game_);
}

bool GameApp::applicationDidFinishLaunching() {
    // The engine has made its window (or off-screen target) already and always shows the
    // 640 x 960 design area as large as fits, its proportions kept; it has no statistics overlay
    // to turn off.
    assert(engine_.designSize() == (eng::Size{640, 960}));
    engine_.setFrameInterval(1.0 / 30.0);
    addContentSearchPaths(engine_);
    eng::Store& store = engine_.store();
    store.setBool("justOnce", true);
    // Policy's creation writes the launch defaults; the scene is shown last.
    eng::ScenePtr first = Policy::createScene(game_);
    store.setBool("isAdLoaded", false);
    bridge_.SendMessageWithParams("loadAdMobBanner");
    store.setBool("downloadBigBanner", false);
    Promotion::getInstance(game_).callForLinks();
    engine_.trace().debug("app delegate");
    engine_.runWithScene(std::move(first));
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine_.pause();
}

void GameApp::applicationWillEnterForeground() {
    engine_.resume();
}

}  // namespace bm
