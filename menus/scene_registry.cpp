// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "scene_registry.h"

#include <cassert>

#include "menus/level_selection.h"
#include "menus/main_menu.h"
#include "scenes/camping.h"
#include "scenes/clean_up.h"
#include "scenes/departure.h"
#include "scenes/dress_up1.h"
#include "scenes/farm_house_spa.h"
#include "scenes/item_collection1.h"
#include "scenes/zoo.h"

namespace bm {

namespace {

// The top-left pair and the sound toggle of the first scenes: the buttons wholly on screen, their
// touch areas (the drawn buttons, 102 x 108) apart from each other.
constexpr eng::Vec2 kTopLeftHome{60, 885};
// With centred buttons of 102 x 108, home covers y 831 to 939 and next covers 715 to 823, which
// leaves a gap of 8 units. Moving either one closer by more than that makes the touch areas
// overlap.
constexpr eng::Vec2 kTopLeftNext{60, 769};
constexpr eng::Vec2 kTopRightSound{580, 885};

}  // namespace

// Built once, on the first call, and kept until the program ends, so references to its rows may be
// stored, as SceneFrame does. The rows must stand in the order of SceneId, because sceneValues
// uses the id as the index; a new scene needs its enum entry and its row at the same position. A
// row with a next position also needs a nextScene, or goNext has nowhere to lead. The chain runs
// from ItemCollection1 to DressUp1, which has neither, and the level selection and the main menu
// stand outside it.
const std::vector<SceneValues>& sceneTable() {
    using S = SceneId;
    // clang-format off
    static const std::vector<SceneValues> table = {
        {.id = S::ItemCollection1, .className = "GamePlaySceneItemCollection1",
         .sceneFile = "Level1", .home = kTopLeftHome, .next = kTopLeftNext,
         .sound = kTopRightSound, .hintHand = false, .exitDialog = true, .exitDialogZ = 30,
         .interstitial = true, .nextScene = S::CleanUp,
         .factory = &GamePlaySceneItemCollection1::createScene},
        {.id = S::CleanUp, .className = "GamePlaySceneCleanUp", .sceneFile = "CleanUp",
         .home = kTopLeftHome, .next = kTopLeftNext, .sound = kTopRightSound, .hintHand = true,
         .exitDialog = true, .exitDialogZ = 30, .interstitial = true, .nextScene = S::Departure,
         .factory = &GamePlaySceneCleanUp::createScene},
        {.id = S::Departure, .className = "GamePlaySceneDeparture", .sceneFile = "Departure",
         .home = kTopLeftHome, .next = kTopLeftNext, .sound = kTopRightSound, .hintHand = true,
         .exitDialog = true, .exitDialogZ = 30, .interstitial = true,
         .nextScene = S::FarmHouseSpa, .factory = &GamePlaySceneDeparture::createScene},
        {.id = S::FarmHouseSpa, .className = "GamePlaySceneFarmHouseSpa",
         .sceneFile = "FarmHouseSpa", .home = kTopLeftHome, .next = kTopLeftNext,
         .sound = kTopRightSound, .hintHand = true, .exitDialog = false, .exitDialogZ = 30,
         .interstitial = true, .nextScene = S::Camping,
         .factory = &GamePlaySceneFarmHouseSpa::createScene},
        {.id = S::Camping, .className = "GamePlaySceneCamping", .sceneFile = "Camping",
         .home = eng::Vec2{90, 885}, .next = eng::Vec2{200, 885}, .sound = eng::Vec2{580, 885},
         .hintHand = true, .exitDialog = false, .exitDialogZ = 30, .interstitial = true,
         .nextScene = S::Zoo, .factory = &GamePlaySceneCamping::createScene},
        {.id = S::Zoo, .className = "GamePlaySceneZoo", .sceneFile = "Zoo",
         .home = eng::Vec2{90, 885}, .next = eng::Vec2{200, 885}, .sound = eng::Vec2{580, 885},
         .hintHand = true, .exitDialog = false, .exitDialogZ = 30, .interstitial = true,
         .nextScene = S::DressUp1, .factory = &GamePlaySceneZoo::createScene},
        {.id = S::DressUp1, .className = "GamePlaySceneDressUp1", .sceneFile = "DressUP",
         .home = std::nullopt, .next = std::nullopt, .sound = std::nullopt, .hintHand = false,
         .exitDialog = true, .exitDialogZ = 100, .interstitial = true,
         .nextScene = std::nullopt, .factory = &GamePlaySceneDressUp1::createScene},
        {.id = S::LevelSelection, .className = "GamePlaySceneLevelSelection",
         .sceneFile = "SelectionScene", .home = eng::Vec2{310, 106}, .next = std::nullopt,
         .sound = eng::Vec2{425, 106}, .hintHand = false, .exitDialog = true, .exitDialogZ = 30,
         .interstitial = false, .nextScene = std::nullopt,
         .factory = &GamePlaySceneLevelSelection::createScene},
        {.id = S::MainMenu, .className = "MainMenu", .sceneFile = "", .home = std::nullopt,
         .next = std::nullopt, .sound = std::nullopt, .hintHand = false, .exitDialog = false,
         .exitDialogZ = 30, .interstitial = false, .nextScene = std::nullopt,
         .factory = &MainMenu::createScene},
    };
    // clang-format on
    return table;
}

const SceneValues& sceneValues(SceneId id) {
    const auto& table = sceneTable();
    // The enum counts from 0 without gaps, so SceneId::Zoo becomes 5 and picks the sixth row.
    const auto index = static_cast<size_t>(id);
    // Checks that the id has a row and that the row sits in its place, which catches a table out
    // of step with the enum. Builds with NDEBUG skip both checks, so the order has to be kept by
    // whoever edits the table.
    assert(index < table.size() && table[index].id == id);
    return table[index];
}

// Only makes the scene; the caller hands it to runScene, as SceneFrame::leaveTo does after it has
// removed the old listeners and stopped the old actions.
eng::ScenePtr makeSceneFor(Game& game, SceneId id) {
    const SceneValues& values = sceneValues(id);
    // A row that leaves out .factory still compiles and holds a null pointer, which the call below
    // would jump through.
    assert(values.factory && "every scene has its factory");
    return values.factory(game);
}

}  // namespace bm
