// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The game's scenes by id: the values the frame builds each scene with, the chain of next
// buttons, and one factory per scene, all in one table (scene_registry.cpp). Depends on the
// engine's scene and game.h only; the frame, the map and the menu make scenes through it and
// include no scene of their own. It will not build or enter anything itself.
#pragma once

#include <optional>
#include <vector>

#include "game.h"
#include "geometry.h"
#include "scene.h"

namespace bm {

// Every scene the game makes through the table: the mini-games in the order of the trip, the map
// and the menu.
enum class SceneId {
    ItemCollection1,
    CleanUp,
    Departure,
    FarmHouseSpa,
    Camping,
    Zoo,
    DressUp1,
    LevelSelection,
    MainMenu,
};

// Makes a new scene, ready for runScene.
using SceneFactory = eng::ScenePtr (*)(Game& game);

// One row of the table: what the frame builds for the scene and where it leads.
struct SceneValues {
    SceneId id;
    const char* className;          // the scene's class, and the name of its scene and layer
    const char* sceneFile;          // its scene file ("" for the main menu)
    std::optional<eng::Vec2> home;  // design units; none: the scene has buttons of its own
    std::optional<eng::Vec2> next;
    std::optional<eng::Vec2> sound;  // the sound toggle
    bool hintHand;
    bool exitDialog;
    int exitDialogZ;                   // z-order of the exit-dialog object when there is one
    bool interstitial;                 // an interstitial is asked for at entry
    std::optional<SceneId> nextScene;  // where the next button leads
    SceneFactory factory;              // makes the scene
};

// The values of a scene (every SceneId has a row).
const SceneValues& sceneValues(SceneId id);
// The rows of all scenes, in SceneId order.
const std::vector<SceneValues>& sceneTable();

// A new scene of `id`, ready for runScene.
eng::ScenePtr makeSceneFor(Game& game, SceneId id);

}  // namespace bm
