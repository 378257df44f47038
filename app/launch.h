// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Where the game begins: makes the application object on a ready engine and runs its launch,
// and picks the launch's seed. Depends on the engine and game_app.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "game_app.h"

namespace eng {
class Engine;
}

namespace bm {

// The seed for every random choice of this launch: the one given, else a fresh one from the
// system's entropy, so that no two launches ask the same.
uint32_t launchSeed(std::optional<uint32_t> given);

// Writes the launch's "launch" record (the seed, and whether it was given); call it before
// anything else writes to the trace, so that it is the first record.
void traceLaunch(eng::Engine& engine, bool seedGiven);

// Makes the GameApp and runs its launch sequence (the first scene runs at once). Keep it until
// the engine is destroyed: destroy the engine first.
std::unique_ptr<GameApp> launchGame(eng::Engine& engine, GameConfig config = {});

}  // namespace bm
