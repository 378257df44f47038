// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "departure.h"

#include "engine.h"
#include "particles.h"
#include "scene_parts.h"
#include "sprite.h"
#include "timeline.h"

namespace bm {

namespace {

const char* const kPrefix = "DEPARTURE";
const char* const kTapClick = "sounds/selection.mp3";  // the frame's click of every touch
const Bob kBob{.offset = {1, -10}, .halfPeriod = 0.5f};
// The bus's middle at the stop, and its door (where tools/make_bus.py parks it).
constexpr eng::Vec2 kBusHand{300, 390};
constexpr eng::Vec2 kDoorHand{392, 380};

FrameOptions departureOptions() {
    FrameOptions options;
    options.silentHome = true;
    options.touchEffect = "particles/new/ExStar1.plist";
    options.touchEffectAtEntry = AtEntry::Run;
    return options;
}

}  // namespace

GamePlaySceneDeparture::GamePlaySceneDeparture(Game& game)
    : SceneFrame(game, SceneId::Departure, departureOptions()), steps_(*this, 2) {}

std::shared_ptr<GamePlaySceneDeparture> GamePlaySceneDeparture::create(Game& game) {
    return makeScreen<GamePlaySceneDeparture>(game);
}

eng::ScenePtr GamePlaySceneDeparture::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneDeparture>(sceneValues(SceneId::Departure).className, game);
}

bool GamePlaySceneDeparture::init() {
    return initFrame();
}

eng::Vec2 GamePlaySceneDeparture::busHand() {
    return kBusHand;
}
eng::Vec2 GamePlaySceneDeparture::doorHand() {
    return kDoorHand;
}

void GamePlaySceneDeparture::createEffects() {
    eng::Engine& engine = game_.engine;
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");
    stars_ = eng::ParticleSystem::create(engine, "particles/stars.plist");
    doorBurst_ = eng::ParticleSystem::create(engine, "particles/explosion_1.plist");
    boardingBurst_ = eng::ParticleSystem::create(engine, "particles/explosion_2.plist");
    addEffect(shine_, kSceneCentre, AtEntry::Run);
    for (auto* e : {&stars_, &doorBurst_, &boardingBurst_})
        addEffect(*e, kSceneCentre, AtEntry::Stop);
}

void GamePlaySceneDeparture::lookUpParts() {
    eng::Node& root = *sceneRoot();
    eng::SceneReader& scenes = game_.engine.scenes();
    sky_ = sceneChild(root, kPrefix, "Sky");
    bus_ = sceneChild(root, kPrefix, "Bus");
    busTimeline_ = runOwnTimeline(scenes, bus_, "Bus");
    birdTimeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Bird1"), "Bird1");
    cloudTimeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Cloud"), "Cloud");
    if (sky_) pool_ = sceneChild(*sky_, kPrefix, "Pool");
    poolTimeline_ = runOwnTimeline(scenes, pool_, "Pool");
}

// The bus drives up (the bus reacts from "BusIn" on); the bird and the clouds move all along.
void GamePlaySceneDeparture::opening() {
    steps_.on(this, kOpeningTag)
        .play(mainTimeline(), "Wait")
        .wait(2.0)
        .play(mainTimeline(), "BusIn")
        .ready(kBus)
        .sound("sounds/completion.mp3")
        .wait(1.0)
        .loop(poolTimeline_, "Pool")
        .wait(2.0)
        .point(hand(), kBusHand, kBob);
    steps_.on(this).loop(birdTimeline_, "Bird1").loop(cloudTimeline_, "CloudMove").wait(8.0);
}

std::optional<bool> GamePlaySceneDeparture::touchTargets(eng::Vec2 point) {
    if (steps_.ready(kBus) && hits(bus_, point)) {
        board();
    } else if (steps_.ready(kDoor) && hits(bus_, point)) {
        shutDoor();
    }
    return true;
}

std::vector<const eng::Node*> GamePlaySceneDeparture::readyTargets() const {
    if (steps_.ready(kBus) || steps_.ready(kDoor)) return {bus_};
    return {};
}

// The first tap: the cast boards under the changing sky; after 23 s the door may be shut.
// Only the opening's first sequence is stopped, so the banner wait and the interstitial's
// request on this layer go on.
void GamePlaySceneDeparture::board() {
    steps_.now().notReady(kBus).hide(hand());
    if (eng::Timeline* main = mainTimeline()) main->stop();
    GuidedSteps::stop(this, kOpeningTag);
    // The opening's sounds stop; the tap's click is heard after them.
    steps_.now().stopSounds().sound(kTapClick);
    steps_.on(sky_)
        .play(mainTimeline(), "Sky")
        .loop(busTimeline_, "Blink")
        .burst(stars_)
        .wait(kBoarding)
        .play(busTimeline_, "Empty")
        .notReady(kBus)
        .sound("sounds/completion.mp3")
        .wait(1.0)
        .burst(boardingBurst_)
        .ready(kDoor)
        .point(hand(), kDoorHand, kBob);
}

// The second tap shuts the door; the congratulation, and the next button sways.
void GamePlaySceneDeparture::shutDoor() {
    steps_.now().hide(hand()).notReady(kDoor).stopSounds().sound(kTapClick);
    if (busTimeline_) busTimeline_->stop();
    steps_.now().burst(doorBurst_);
    steps_.on(bus_)
        .wait(0.0)
        .play(busTimeline_, "Door")
        .sound("sounds/completion.mp3")
        .wait(1.0)
        .sound("sounds/congratulation2.mp3")
        .notReady(kDoor)
        .sway(nextButton(), {10, -1}, 0.5f)
        .then([this] { finished_ = true; });
}

}  // namespace bm
