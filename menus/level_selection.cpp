// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "level_selection.h"

#include <string>

#include "action.h"
#include "engine.h"
#include "events.h"
#include "log.h"
#include "particles.h"
#include "scene_parts.h"
#include "timeline.h"

namespace bm {

namespace {

// Runs the level map on top of the scene frame: it shows the hearts and click of a touch, finds
// the button under the finger and changes to that button's mini-game. The button table and
// buttons_ share one row index, so both must keep the same order and length. createEarlyParts must
// have made pick_ before a touch arrives, since the touch code uses it directly.
constexpr int kEffectZ = 6;

FrameOptions mapOptions() {
    FrameOptions options;
    options.pauseAtFirstFrame = true;
    options.waitBeforePopup = true;
    options.clickSound.clear();  // the map's touch makes no click; a pick does
    return options;
}

}  // namespace

const std::array<LevelButton, 6>& levelButtons() {
    static const std::array<LevelButton, 6> buttons = {{
        {"ClassRoom", SceneId::ItemCollection1, 1.0f},
        {"Departure", SceneId::CleanUp, 1.0f},
        {"FarmHouse", SceneId::FarmHouseSpa, 1.0f},
        {"TextZoo", SceneId::Zoo, 1.5f},
        {"Camping", SceneId::Camping, 1.5f},
        {"DressUp", SceneId::DressUp1, 1.5f},
    }};
    return buttons;
}

GamePlaySceneLevelSelection::GamePlaySceneLevelSelection(Game& game)
    : SceneFrame(game, SceneId::LevelSelection, mapOptions()) {}

std::shared_ptr<GamePlaySceneLevelSelection> GamePlaySceneLevelSelection::create(Game& game) {
    return makeScreen<GamePlaySceneLevelSelection>(game);
}

eng::ScenePtr GamePlaySceneLevelSelection::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneLevelSelection>(
        sceneValues(SceneId::LevelSelection).className, game);
}

bool GamePlaySceneLevelSelection::init() {
    return initFrame();
}

void GamePlaySceneLevelSelection::createEarlyParts() {
    // The hearts of a pick: in the tree from creation on, quiet until a level is picked.
    pick_ = eng::ParticleSystem::create(game_.engine, "particles/playHeart.plist");
    pick_->setPosition(kSceneCentre);
    addChild(pick_, kEffectZ);
    pick_->stopSystem();
}

void GamePlaySceneLevelSelection::lookUpParts() {
    for (size_t row = 0; row < buttons_.size(); ++row) {
        const char* name = levelButtons()[row].name;
        buttons_[row] = sceneChild(*sceneRoot(), "MENU", name);
    }
}

// One round lasts 6 s on the main timeline: "homeblink" starts at 0, 6 and 12 s, "Duck" at 2, 8
// and 14 s.
void GamePlaySceneLevelSelection::opening() {
    runAction(eng::repeatForever(eng::sequence({
        eng::call([this] { mainTimeline()->play("homeblink", false); }),
        eng::delay(2),
        eng::call([this] { mainTimeline()->play("Duck", false); }),
        eng::delay(4),
    })));
}

void GamePlaySceneLevelSelection::touchFeedback(eng::Vec2 point) {
    playEffect("sounds/selection.mp3");  // the one click of every touch
    touchEffect()->setPosition(point);
    touchEffect()->resetSystem();
    // The hearts are only moved here and kept quiet; startLevel restarts them, so they burst at
    // the finger when a button is hit.
    pick_->setPosition(point);
    pick_->stopSystem();
}

// The first row hit wins and ends the loop, so where two buttons overlap the earlier row is
// started. A button missing from the scene is null in buttons_, so the dereference needs hits to
// be false for null.
std::optional<bool> GamePlaySceneLevelSelection::touchTargets(eng::Vec2 point) {
    for (size_t row = 0; row < buttons_.size(); ++row) {
        if (hits(buttons_[row], point)) {
            startLevel(levelButtons()[row], *buttons_[row]);
            return false;
        }
    }
    return std::nullopt;
}

void GamePlaySceneLevelSelection::startLevel(const LevelButton& button, eng::Node& node) {
    node.setScale(button.pickedScale);
    pick_->resetSystem();
    // Stopped by hand because removeAll below drops the listeners, and the lift of this finger
    // would no longer be heard.
    touchEffect()->stopSystem();
    stopAllEffect();
    game_.engine.events().removeAll();
    // Comes before makeSceneFor, because making a screen reopens the gate; closing it afterwards
    // could leave the next level without touch.
    disableSceneTouch();
    // Played after stopAllEffect, which would cut it off.
    playEffect("sounds/selection.mp3");
    runScene(makeSceneFor(game_, button.level));
}

}  // namespace bm
