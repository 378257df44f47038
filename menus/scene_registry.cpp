/*
 * Keeps one row of values per scene and turns a scene id into its row or into a new scene. The id
 * doubles as the index into the table, so the rows must stand in the order of the enum.
 * makeSceneFor finds the row through sceneValues and calls its factory. The chain of next buttons
 * is the nextScene column, which runs from ItemCollection1 to DressUp1 and ends there.
 */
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
// Home, centred at 885, reaches down to 831 and this button up to 823, which leaves 8 units
// between the two touch areas.
constexpr eng::Vec2 kTopLeftNext{60, 769};
constexpr eng::Vec2 kTopRightSound{580, 885};

}  // namespace

// Built on the first call and kept until the program ends, so references to rows stay valid.
// Fields are matched by position: after the three button places come hintHand, exitDialog, its
// z-order and interstitial, and swapping two of the bools would still compile.
const std::vector<SceneValues>& sceneTable() {
    using S = SceneId;
    // clang-format off
    static const std::vector<SceneValues> table = {
        {S::ItemCollection1, "GamePlaySceneItemCollection1", "Level1", kTopLeftHome,
         kTopLeftNext, kTopRightSound, false, true, 30, true, S::CleanUp,
         &GamePlaySceneItemCollection1::createScene},
        {S::CleanUp, "GamePlaySceneCleanUp", "CleanUp", kTopLeftHome, kTopLeftNext,
         kTopRightSound, true, true, 30, true, S::Departure, &GamePlaySceneCleanUp::createScene},
        {S::Departure, "GamePlaySceneDeparture", "Departure", kTopLeftHome,
         kTopLeftNext, kTopRightSound, true, true, 30, true, S::FarmHouseSpa,
         &GamePlaySceneDeparture::createScene},
        {S::FarmHouseSpa, "GamePlaySceneFarmHouseSpa", "FarmHouseSpa", kTopLeftHome,
         kTopLeftNext, kTopRightSound, true, false, 30, true, S::Camping,
         &GamePlaySceneFarmHouseSpa::createScene},
        {S::Camping, "GamePlaySceneCamping", "Camping", eng::Vec2{90, 885}, eng::Vec2{200, 885},
         eng::Vec2{580, 885}, true, false, 30, true, S::Zoo, &GamePlaySceneCamping::createScene},
        {S::Zoo, "GamePlaySceneZoo", "Zoo", eng::Vec2{90, 885}, eng::Vec2{200, 885},
         eng::Vec2{580, 885}, true, false, 30, true, S::DressUp1, &GamePlaySceneZoo::createScene},
        {S::DressUp1, "GamePlaySceneDressUp1", "DressUP", std::nullopt, std::nullopt,
         std::nullopt, false, true, 100, true, std::nullopt, &GamePlaySceneDressUp1::createScene},
        {S::LevelSelection, "GamePlaySceneLevelSelection", "SelectionScene", eng::Vec2{310, 106},
         std::nullopt, eng::Vec2{425, 106}, false, true, 30, false, std::nullopt,
         &GamePlaySceneLevelSelection::createScene},
        {S::MainMenu, "MainMenu", "", std::nullopt, std::nullopt, std::nullopt, false, false, 30,
         false, std::nullopt, &MainMenu::createScene},
    };
    // clang-format on
    return table;
}

const SceneValues& sceneValues(SceneId id) {
    const auto& table = sceneTable();
    const auto index = static_cast<size_t>(id);
    // Catches a row out of order: with Camping and Zoo swapped, index 4 would hold Zoo when
    // Camping is asked for. Without asserts the wrong row would be returned silently.
    assert(index < table.size() && table[index].id == id);
    return table[index];
}

eng::ScenePtr makeSceneFor(Game& game, SceneId id) {
    const SceneValues& values = sceneValues(id);
    assert(values.factory && "every scene has its factory");
    return values.factory(game);
}

}  // namespace bm
