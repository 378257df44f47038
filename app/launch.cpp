/*
 * Builds the app on the heap and hands it back once its launch has run.
 */
#include "launch.h"

#include "engine.h"

namespace bm {

std::unique_ptr<GameApp> launchGame(eng::Engine& engine, GameConfig config) {
    auto app = std::make_unique<GameApp>(engine, std::move(config));
    app->applicationDidFinishLaunching();
    return app;
}

}  // namespace bm
