// Where the game begins: makes the application object on a ready engine and runs its launch.
// Depends on the engine and game_app.h.
#pragma once

#include <memory>

#include "game_app.h"

namespace eng {
class Engine;
}

namespace bm {

// Makes the GameApp and runs its launch sequence (the first scene runs at once). Keep it until
// the engine is destroyed: destroy the engine first.
std::unique_ptr<GameApp> launchGame(eng::Engine& engine, GameConfig config = {});

}  // namespace bm
