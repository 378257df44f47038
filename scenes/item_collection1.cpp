#include "item_collection1.h"

#include <cassert>
#include <string>
#include <string_view>
#include <vector>

#include "action.h"
#include "engine.h"
#include "particles.h"
#include "scene_parts.h"
#include "sprite.h"
#include "timeline.h"

namespace bm {

namespace {

constexpr float kOpeningDelay = 1.3f;
constexpr float kFlight = 1.0f;      // from the tap to the landing sound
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

std::string itemAnimation(size_t index, std::string_view what) {
    return "Item" + std::to_string(index + 1) + std::string(what);
}

}  // namespace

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
    : SceneFrame(game, SceneId::ItemCollection1, classroomOptions()) {}

std::shared_ptr<GamePlaySceneItemCollection1> GamePlaySceneItemCollection1::create(Game& game) {
    return makeScreen<GamePlaySceneItemCollection1>(game);
}

eng::ScenePtr GamePlaySceneItemCollection1::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneItemCollection1>(
        sceneValues(SceneId::ItemCollection1).className, game);
}

bool GamePlaySceneItemCollection1::init() { return initFrame(); }

void GamePlaySceneItemCollection1::createEffects() {
    eng::Engine& engine = game_.engine;
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");
    addEffect(shine_, kSceneCentre, AtEntry::Run);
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
    }
}

void GamePlaySceneItemCollection1::opening() {
    runAction(eng::sequence({
        eng::delay(kOpeningDelay),
        eng::call([this] {
            playOn(teacherTimeline_, "Breathing", true);
            playOn(girl1Timeline_, "Breathing", true);
            playOn(girl2Timeline_, "Breathing", true);
            playOn(globeTimeline_, "Earth", true);
            makeReady(0);
        }),
    }));
}

void GamePlaySceneItemCollection1::touchFeedback(eng::Vec2 point) {
    playEffect("sounds/selection.mp3");
    playEffect("sounds/selection1.mp3");
    touchEffect()->setPosition(point);
    touchEffect()->resetSystem();
}

std::optional<bool> GamePlaySceneItemCollection1::touchTargets(eng::Vec2 point) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (ready_[i] && hits(items_[i], point)) pack(i);
    }
    return true;
}

void GamePlaySceneItemCollection1::makeReady(size_t index) {
    playOn(mainTimeline(), itemAnimation(index, "Blink"), true);
    ready_[index] = true;
}

void GamePlaySceneItemCollection1::pack(size_t index) {
    assert(ready_[index]);
    const PackingStep& step = packingSteps()[index];
    const bool last = index + 1 == items_.size();
    playEffect(step.tapSound);
    ready_[index] = false;
    playOn(mainTimeline(), itemAnimation(index, "Move"), false);

    std::vector<eng::FinitePtr> rest = {
        eng::delay(kFlight),
        eng::call([this, &step, last] {
            playEffect(step.landingSound);
            if (!last) playEffect("sounds/completion.mp3");
            burst(step.burst).resetSystem();
            if (last) {
                finished_ = true;
                if (eng::Sprite* next = nextButton()) shakeNodeEase(*next, 5, 0, 0.5f);
            }
        }),
    };
    if (!last) {
        rest.push_back(eng::delay(kNextItemDelay));
        rest.push_back(eng::call([this, index] { makeReady(index + 1); }));
    }
    runAction(eng::sequence(std::move(rest)));
}

eng::ParticleSystem& GamePlaySceneItemCollection1::burst(const char* file) {
    for (size_t i = 0; i < kBurstFiles.size(); ++i) {
        if (std::string_view(kBurstFiles[i]) == file) return *bursts_[i];
    }
    assert(false && "every step's burst is one of the five");
    return *bursts_[0];
}

}  // namespace bm
