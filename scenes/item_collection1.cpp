// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "item_collection1.h"

#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"
#include "particles.h"
#include "scene_parts.h"
#include "sprite.h"
#include "timeline.h"

namespace bm {

namespace {

constexpr float kOpeningDelay = 1.3f;
constexpr float kFlight = 1.0f;  // from the tap to the landing sound
constexpr float kNextItemDelay = 0.6f;
const char* const kPrefix = "CLASSROOM";

// The bursts an item can restart, each made once.
constexpr std::array<const char*, 5> kBurstFiles = {
    "particles/explosion_0.plist", "particles/explosion_1.plist", "particles/explosion_2.plist",
    "particles/explosion1.plist", "particles/expN1.plist"};

FrameOptions classroomOptions() {
    FrameOptions options;
    options.touchEffect = "particles/click.plist";
    options.touchEffectAtEntry = AtEntry::Run;
    options.clickSound.clear();  // this scene's touch head plays its own two clicks
    return options;
}

// Animation names count from 1: index 0 with "Blink" gives "Item1Blink", index 9 with "Move" gives
// "Item10Move".
std::string itemAnimation(size_t index, std::string_view what) {
    return "Item" + std::to_string(index + 1) + std::string(what);
}

// Items count from 0 here, steps from 1 as the step table numbers them.
int itemStep(size_t index) {
    return static_cast<int>(index) + 1;
}

}  // namespace

// Row i belongs to item i, and pack reads it without a range check, so there must be a row for
// each item. The table is built on the first call and lives until the program ends, so references
// into it stay valid.
const std::array<PackingStep, 10>& packingSteps() {
    static const std::array<PackingStep, 10> steps = {{
        {"sounds/dragg.mp3", "sounds/drag1.mp3", "particles/explosion_0.plist"},
        {"sounds/drag.mp3", "sounds/drag4.mp3", "particles/explosion1.plist"},
        {"sounds/dragg.mp3", "sounds/drag2.mp3", "particles/explosion_2.plist"},
        {"sounds/dragg.mp3", "sounds/drag3.mp3", "particles/explosion_1.plist"},
        {"sounds/drag.mp3", "sounds/drag4.mp3", "particles/expN1.plist"},
        {"sounds/drag.mp3", "sounds/drag1.mp3", "particles/explosion_0.plist"},
        {"sounds/dragg.mp3", "sounds/drag2.mp3", "particles/explosion1.plist"},
        {"sounds/dragg.mp3", "sounds/drag3.mp3", "particles/explosion_1.plist"},
        {"sounds/drag.mp3", "sounds/drag4.mp3", "particles/expN1.plist"},
        // The last landing is the congratulation, with no completion sound.
        {"sounds/drag.mp3", "sounds/congratulation2.mp3", "particles/explosion_2.plist"},
    }};
    return steps;
}

GamePlaySceneItemCollection1::GamePlaySceneItemCollection1(Game& game)
    : SceneFrame(game, SceneId::ItemCollection1, classroomOptions()), steps_(*this, kItems) {}

std::shared_ptr<GamePlaySceneItemCollection1> GamePlaySceneItemCollection1::create(Game& game) {
    return makeScreen<GamePlaySceneItemCollection1>(game);
}

eng::ScenePtr GamePlaySceneItemCollection1::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneItemCollection1>(
        sceneValues(SceneId::ItemCollection1).className, game);
}

bool GamePlaySceneItemCollection1::init() {
    return initFrame();
}

void GamePlaySceneItemCollection1::createEffects() {
    eng::Engine& engine = game_.engine;
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");
    addEffect(shine_, kSceneCentre, AtEntry::Run);
    // The loop runs over bursts_ but reads kBurstFiles by the same index, so bursts_ must not be
    // the longer of the two. burst() relies on the matching order.
    for (size_t i = 0; i < bursts_.size(); ++i) {
        bursts_[i] = eng::ParticleSystem::create(engine, kBurstFiles[i]);
        addEffect(bursts_[i], kSceneCentre, AtEntry::Stop);
    }
    stars_ = eng::ParticleSystem::create(engine, "particles/stars.plist");
    addEffect(stars_, kSceneCentre, AtEntry::Restart);
}

void GamePlaySceneItemCollection1::lookUpParts() {
    eng::Node& root = *sceneRoot();
    eng::SceneReader& scenes = game_.engine.scenes();
    globeTimeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Earth"), "Earth");
    girl1Timeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Kid1"), "Kid1");
    girl2Timeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Kid2"), "Kid2");
    teacherTimeline_ =
        runOwnTimeline(scenes, sceneChild(root, kPrefix, "Teacher"), "level1Teacher");
    for (size_t i = 0; i < items_.size(); ++i) {
        items_[i] = sceneChild(root, kPrefix, "Item" + std::to_string(i + 1));
        // The index is captured by value because the loop variable is gone when the tap comes.
        // Item 0 is the node "Item1" and answers to step 1.
        taps_.push_back({static_cast<int>(i + 1), items_[i], [this, i] { pack(i); }});
    }
}

// The cast breathes, the globe turns, and item 1 lights up.
void GamePlaySceneItemCollection1::opening() {
    // No step is ready during the first 1.3 s, so an early tap on an item packs nothing.
    steps_.on(this)
        .wait(kOpeningDelay)
        .loop(teacherTimeline_, "Breathing")
        .loop(girl1Timeline_, "Breathing")
        .loop(girl2Timeline_, "Breathing")
        .loop(globeTimeline_, "Earth")
        .then([this] { makeReady(0); });
}

void GamePlaySceneItemCollection1::touchFeedback(eng::Vec2 point) {
    // One click per tap: the click, then the burst where the finger is.
    playEffect("sounds/selection.mp3");
    touchEffect()->setPosition(point);
    touchEffect()->resetSystem();
}

std::optional<bool> GamePlaySceneItemCollection1::touchTargets(eng::Vec2 point) {
    // The result is dropped on purpose of the return below: a touch that hits no live item is
    // claimed just like one that does.
    steps_.tap(*this, point, taps_);
    return true;
}

void GamePlaySceneItemCollection1::makeReady(size_t index) {
    steps_.now().loop(mainTimeline(), itemAnimation(index, "Blink")).ready(itemStep(index));
}

// The tap on the live item: it flies into the bag, lands with its sound and burst, and the
// next item lights up; the tenth lands with the congratulation and the next button sways.
void GamePlaySceneItemCollection1::pack(size_t index) {
    const PackingStep& step = packingSteps()[index];
    // The scene owns the burst in bursts_, so the plain pointer is enough for the sequence that
    // uses it a second later.
    eng::ParticleSystem* landing = &burst(step.burst);
    // The step closes before the flight begins, so tapping the moving item again does not pack it
    // twice.
    steps_.now()
        .sound(step.tapSound)
        .notReady(itemStep(index))
        .play(mainTimeline(), itemAnimation(index, "Move"));
    // Indexes 0 to 8 take this branch: landing at 1.0 s, next item lit at 1.6 s. Index 9 has no
    // successor and ends the game instead.
    if (index + 1 < items_.size()) {
        steps_.on(this)
            .wait(kFlight)
            .sound(step.landingSound)
            .sound("sounds/completion.mp3")
            .burst(landing)
            .wait(kNextItemDelay)
            .then([this, index] { makeReady(index + 1); });
    } else {
        steps_.on(this)
            .wait(kFlight)
            .sound(step.landingSound)
            .burst(landing)
            .then([this] { finished_ = true; })
            .sway(nextButton(), {5, 0}, 0.5f);
    }
}

// Finds the burst by comparing text, so the table may repeat a file and share one particle system;
// items 1 and 6 both restart explosion_0. A name outside the list fails the assert, or gives the
// first burst where asserts are disabled.
eng::ParticleSystem& GamePlaySceneItemCollection1::burst(const char* file) {
    for (size_t i = 0; i < kBurstFiles.size(); ++i) {
        if (std::string_view(kBurstFiles[i]) == file) return *bursts_[i];
    }
    assert(false && "every step's burst is one of the five");
    return *bursts_[0];
}

}  // namespace bm
