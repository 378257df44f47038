// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "launch.h"

#include <random>

#include "engine.h"
#include "trace.h"

namespace bm {

// Picks the seed, records it and starts the game. The seed is chosen before the engine exists,
// because the trace record reads it back from the engine's config.
uint32_t launchSeed(std::optional<uint32_t> given) {
    if (given) return *given;
    std::random_device entropy;
    return static_cast<uint32_t>(entropy());
}

void traceLaunch(eng::Engine& engine, bool seedGiven) {
    engine.trace().write("launch", {{"seed", engine.config().seed}, {"seedGiven", seedGiven}});
}

std::unique_ptr<GameApp> launchGame(eng::Engine& engine, GameConfig config) {
    auto app = std::make_unique<GameApp>(engine, std::move(config));
    // The result can be dropped: it is true on every path.
    app->applicationDidFinishLaunching();
    return app;
}

}  // namespace bm
