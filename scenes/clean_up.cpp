// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "clean_up.h"

#include <optional>
#include <string>

#include "engine.h"
#include "particles.h"
#include "scene_parts.h"
#include "sprite.h"
#include "timeline.h"

namespace bm {

namespace {

const char* const kPrefix = "CLEANUP";
const Bob kBob{.offset = {1, -10}, .halfPeriod = 0.5f};
// The pump's handle and the socket the wires go to stay in view.
const Bob kBobFromBelowLeft{.offset = {1, -10}, .halfPeriod = 0.5f, .reach = Reach::DownLeft};
const Bob kBobFromUpLeft{.offset = {1, -10}, .halfPeriod = 0.5f, .reach = Reach::UpLeft};

// The air pump's middle, and each wire's plug.
constexpr eng::Vec2 kPumpHand{590, 200};
constexpr eng::Vec2 kWire1Hand{262, 650};
constexpr eng::Vec2 kWire2Hand{438, 650};
constexpr eng::Vec2 kShake{2, -5};

FrameOptions cleanUpOptions() {
    FrameOptions options;
    options.touchEffect = "particles/new/ExStar1.plist";
    options.touchEffectAtEntry = AtEntry::Run;
    return options;
}

// Builds the numbered names of the scene's nodes and animations: numbered("btn", 3, "Empty") gives
// "btn3Empty".
std::string numbered(const char* stem, int n, const char* tail = "") {
    return stem + std::to_string(n) + tail;
}

}  // namespace

// One tray tool, step n of the first four.
struct GamePlaySceneCleanUp::ToolRow {
    using Effect = std::shared_ptr<eng::ParticleSystem> GamePlaySceneCleanUp::*;
    eng::Vec2 tray;    // where it lies in the tray (design px)
    float trayScale;   // its size there; at the finger it is 1
    eng::Vec2 hand;    // where the hand points while it is held: what it rubs
    const char* area;  // the part it rubs; that part's opacity is the progress
    eng::Node* GamePlaySceneCleanUp::*dragged = nullptr;  // follows the finger; null: the tool
    int change;                                           // opacity per rubbing move
    RubDone done;
    uint8_t doneOpacity = 0;
    const char* rubSound = "sounds/rubbing.mp3";  // every 20th rubbing move
    Effect puff = nullptr;  // restarted with the rub sound, stopped when let go and when done
    std::optional<eng::Vec2> puffAt{};  // where it restarts; none: where it stands
    // Once done: the sound, the burst, the last sound ("": none).
    const char* doneSound = "sounds/completion.mp3";
    Effect doneBurst;
    const char* lastSound = "";
    double doneReturn;  // seconds back to the tray once done
    double liftReturn;  // and when let go
};

// Where tools/make_bus.py draws what they rub on the bus: the spider, the dust, the mud, the
// name's band.
const std::array<GamePlaySceneCleanUp::ToolRow, 4>& GamePlaySceneCleanUp::toolRows() {
    using S = GamePlaySceneCleanUp;
    // clang-format off
    static const std::array<ToolRow, 4> rows = {{
        {.tray = {89.25f, 61.99f}, .trayScale = 0.45f, .hand = {110, 468}, .area = "Spider1",
         .change = -1, .done = below(21), .doneSound = "sounds/spider.mp3",
         .doneBurst = &S::burst1_, .lastSound = "sounds/completion.mp3", .doneReturn = 0.2,
         .liftReturn = 0.2},
        {.tray = {199.42f, 61.26f}, .trayScale = 0.5f, .hand = {264, 462}, .area = "Dust1",
         .change = -1, .done = below(21), .puff = &S::dust_, .doneBurst = &S::burst1_,
         .doneReturn = 0.2, .liftReturn = 0.5},
        {.tray = {316.8f, 58.27f}, .trayScale = 0.5f, .hand = {340, 344}, .area = "Color",
         .change = -1, .done = below(51), .puff = &S::hearts_, .puffAt = eng::Vec2{340, 344},
         .doneBurst = &S::burstN1_, .doneReturn = 0.5, .liftReturn = 0.5},
        {.tray = {440.4f, 61.17f}, .trayScale = 0.5f, .hand = {222, 404}, .area = "Text",
         .dragged = &S::brush_, .change = +1, .done = atLeast(200), .doneOpacity = 240,
         .rubSound = "sounds/paint.mp3", .puff = &S::hearts_, .puffAt = eng::Vec2{222, 404},
         .doneSound = "sounds/paint_do.mp3", .doneBurst = &S::burst4_, .doneReturn = 0.5,
         .liftReturn = 0.5},
    }};
    // clang-format on
    return rows;
}

// The header declares steps_ before tools_, so steps_ is already constructed when it is handed to
// tools_. Keep that order.
GamePlaySceneCleanUp::GamePlaySceneCleanUp(Game& game)
    : SceneFrame(game, SceneId::CleanUp, cleanUpOptions()),
      steps_(*this, kSteps),
      tools_(steps_, *this) {}

std::shared_ptr<GamePlaySceneCleanUp> GamePlaySceneCleanUp::create(Game& game) {
    return makeScreen<GamePlaySceneCleanUp>(game);
}

eng::ScenePtr GamePlaySceneCleanUp::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneCleanUp>(sceneValues(SceneId::CleanUp).className, game);
}

bool GamePlaySceneCleanUp::init() {
    return initFrame();
}

eng::Vec2 GamePlaySceneCleanUp::trayPosition(int tool) {
    return toolRows().at(size_t(tool - 1)).tray;
}
eng::Vec2 GamePlaySceneCleanUp::handPoint(int tool) {
    return toolRows().at(size_t(tool - 1)).hand;
}

void GamePlaySceneCleanUp::createEffects() {
    eng::Engine& engine = game_.engine;
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");
    dust_ = eng::ParticleSystem::create(engine, "particles/dust1.plist");
    hearts_ = eng::ParticleSystem::create(engine, "particles/particlesNew/paint_heart.plist");
    burst1_ = eng::ParticleSystem::create(engine, "particles/explosion1.plist");
    burst2_ = eng::ParticleSystem::create(engine, "particles/explosion_2.plist");
    burst4_ = eng::ParticleSystem::create(engine, "particles/explosion4.plist");
    burstN1_ = eng::ParticleSystem::create(engine, "particles/expN1.plist");
    // These stay stopped at entry and wait for a step to burst them, unlike the shine, which is
    // restarted when the scene is entered.
    for (auto* e : {&burst1_, &burst2_, &burst4_, &burstN1_, &dust_})
        addEffect(*e, kSceneCentre, AtEntry::Stop);
    addEffect(hearts_, kSceneCentre, AtEntry::Stop);
    addEffect(shine_, kSceneCentre, AtEntry::Restart);
}

void GamePlaySceneCleanUp::lookUpParts() {
    eng::Node& root = *sceneRoot();
    eng::SceneReader& scenes = game_.engine.scenes();
    eng::Node* pump = sceneChild(root, kPrefix, "AirPump");
    pumpTimeline_ = runOwnTimeline(scenes, pump, "AirPump");
    lightTimeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Light"), "Light");
    const char* shaken[] = {"Bus", "Text", "HeadLight1", "LightShadow", "Tyre"};
    for (size_t i = 0; i < shaken_.size(); ++i) shaken_[i] = sceneChild(root, kPrefix, shaken[i]);
    for (size_t i = 0; i < targets_.size(); ++i)
        targets_[i] = sceneChild(root, kPrefix, toolRows()[i].area);
    for (int n = 1; n <= 4; ++n)
        trayTools_[size_t(n - 1)] = sceneChild(root, kPrefix, numbered("btn", n));
    brush_ = sceneChild(root, kPrefix, "Brush");
    headLight_ = sceneChild(root, kPrefix, "HeadLight");
    taps_ = {sceneChild(root, kPrefix, "btn5"),
             pump,
             headLight_,
             sceneChild(root, kPrefix, "btnWire"),
             sceneChild(root, kPrefix, "btnWire1"),
             sceneChild(root, kPrefix, "btnOn")};

    // The states the game starts from, whatever the file says.
    if (eng::Node* text = targets_[3]) text->setOpacity(0);
    for (eng::Node* hidden : {brush_, shaken_[2], shaken_[3]})
        if (hidden) hidden->setVisible(false);

    addTools();
    tapTable_ = {
        {kPumpSwitch, taps_[0], [this] { pumpSwitchStep(); }},
        {kAirPump, taps_[1], [this] { airPumpStep(); }},
        {kHeadLight, taps_[2], [this] { headLightStep(); }},
        {kWire1, taps_[3], [this] { wire1Step(); }},
        {kWire2, taps_[4], [this] { wire2Step(); }},
        {kOnSwitch, taps_[5], [this] { onSwitchStep(); }},
    };
}

// The four rubbing tasks, one RubStep a row of the tool table.
void GamePlaySceneCleanUp::addTools() {
    eng::Timeline* main = mainTimeline();
    for (int n = 1; n <= 4; ++n) {
        const ToolRow& row = toolRows()[size_t(n - 1)];
        eng::Node* tray = trayTool(n);
        // The brush is a part of its own that the tray's pot hands over while it paints.
        const bool ownPart = row.dragged != nullptr;
        eng::Node* part = ownPart ? this->*row.dragged : nullptr;
        const std::shared_ptr<eng::ParticleSystem>* puff = row.puff ? &(this->*row.puff) : nullptr;
        const std::shared_ptr<eng::ParticleSystem>& doneBurst = this->*row.doneBurst;

        RubStep step;
        step.step = n;
        step.tapped = tray;
        step.dragged = ownPart ? part : tray;
        step.area = target(n);
        step.layer = target(n);
        step.change = row.change;
        step.done = row.done;
        step.doneOpacity = row.doneOpacity;
        step.rubSound = row.rubSound;
        if (puff) {
            step.rubExtra = [this, puff, &row] {
                if (row.puffAt) {
                    steps_.now().burstAt(*puff, *row.puffAt);
                } else {
                    steps_.now().burst(*puff);
                }
            };
        }
        step.pickedUp = [this, n, tray, ownPart, main] {
            if (ownPart) steps_.now().show(tray);
            steps_.now().play(main, numbered("btn", n, "Empty")).point(hand(), handPoint(n), kBob);
        };
        step.following = [this, tray, ownPart, part] {
            if (ownPart) {
                steps_.now().hide(tray).show(part);
            } else {
                steps_.now().scale(tray, 1.0f);
            }
            steps_.now().hide(hand());
        };
        step.finished = [this, &row, tray, ownPart, part, puff, &doneBurst] {
            if (puff) steps_.now().stopEffect(*puff);
            steps_.now().sound(row.doneSound).burst(doneBurst);
            if (*row.lastSound) steps_.now().sound(row.lastSound);
            if (ownPart) steps_.now().hide(part).show(tray);
        };
        step.followUpOn = tray;
        step.followUp = [n, tray, ownPart, part, &row, main](StepSequence& s) {
            s.moveTo(row.doneReturn, row.tray).wait(0.2);
            if (ownPart) {
                s.hide(part);
            } else {
                s.scale(tray, row.trayScale);
            }
            s.loop(main, numbered("btn", n + 1)).ready(n + 1);
        };
        step.lifted = [this, tray, ownPart, part, puff] {
            if (puff) steps_.now().stopEffect(*puff);
            if (ownPart) steps_.now().show(tray).hide(part);
            steps_.now().show(hand());
        };
        step.returnOn = tray;
        step.rest = row.tray;
        step.returnSeconds = row.liftReturn;
        step.cue = [n, tray, ownPart, &row, main](StepSequence& s) {
            s.wait(0.2);
            if (!ownPart) s.scale(tray, row.trayScale);
            s.loop(main, numbered("btn", n));
        };
        tools_.add(std::move(step));
    }
}

// The bus drives in; then the first tool lights up.
void GamePlaySceneCleanUp::opening() {
    // The waits add up to 5 s before step 1 becomes ready, which keeps the first tool out of play
    // while the bus arrives.
    steps_.on(this)
        .play(mainTimeline(), "grid")
        .wait(2.0)
        .play(mainTimeline(), "MoveIn")
        .wait(3.0)
        .loop(mainTimeline(), "btn1")
        .ready(1);
}

std::optional<bool> GamePlaySceneCleanUp::touchTargets(eng::Vec2 point) {
    if (tools_.touchBegan(point)) return true;
    steps_.tap(*this, point, tapTable_);
    return true;
}

std::vector<const eng::Node*> GamePlaySceneCleanUp::readyTargets() const {
    std::vector<const eng::Node*> out = steps_.readyTargets(tapTable_);
    for (const eng::Node* area : tools_.readyAreas()) out.push_back(area);
    return out;
}

void GamePlaySceneCleanUp::touchMoved(eng::Vec2 point) {
    tools_.touchMoved(point);
}

void GamePlaySceneCleanUp::touchEnded(eng::Vec2) {
    tools_.touchEnded();
}

// Step 5: the switch brings the air pump, and the hand points at it.
void GamePlaySceneCleanUp::pumpSwitchStep() {
    steps_.now().notReady(kPumpSwitch).play(mainTimeline(), "btn5Empty");
    steps_.on(taps_[0])
        .wait(1.0)
        .play(mainTimeline(), "Pump")
        .wait(0.8)
        .sound("sounds/drag.mp3")
        .wait(2.0)
        .point(hand(), kPumpHand, kBobFromBelowLeft)
        .ready(kAirPump);
}

// Step 6: the pump works five strokes, the tyre swells, the pump goes and the headlight blinks.
void GamePlaySceneCleanUp::airPumpStep() {
    steps_.now().hide(hand()).notReady(kAirPump);
    StepSequence s = steps_.on(taps_[1]);
    s.wait(2.0).loop(pumpTimeline_, "Airpump").sound("sounds/pump.mp3");
    // With the stroke above this makes five, 1 s apart. Counting the waits alone, they sound 2, 3,
    // 4, 5 and 6 s after the tap, and the headlight becomes ready at 11.5 s.
    for (int i = 0; i < 4; ++i) s.wait(1.0).sound("sounds/pump.mp3");
    s.play(mainTimeline(), "Tyre")
        .wait(2.0)
        .play(pumpTimeline_, "Empty")
        .sound("sounds/completion.mp3")
        .wait(2.0)
        .play(mainTimeline(), "PumpOut")
        .wait(0.5)
        .sound("sounds/drag.mp3")
        .play(mainTimeline(), "btn")
        .wait(1.0)
        .loop(mainTimeline(), "btn6")
        .ready(kHeadLight);
}

// Step 7: the headlight opens large and its old bulb pops out; the hand points at wire 1.
void GamePlaySceneCleanUp::headLightStep() {
    steps_.now().burst(burst1_).notReady(kHeadLight).play(mainTimeline(), "btn6Empty");
    steps_.on(taps_[2])
        .play(mainTimeline(), "Light")
        .sound("sounds/bulb2.mp3")
        .wait(0.5)
        .point(hand(), kWire1Hand, kBobFromUpLeft)
        .ready(kWire1);
}

// Step 8: wire 1 goes to the socket; the hand points at wire 2.
void GamePlaySceneCleanUp::wire1Step() {
    steps_.now().hide(hand()).notReady(kWire1);
    steps_.on(taps_[3])
        .play(lightTimeline_, "ani1")
        .sound("sounds/dragg.mp3")
        .wait(0.5)
        .point(hand(), kWire2Hand, kBob)
        .ready(kWire2);
}

// Step 9: wire 2 joins the first; the on-switch glows.
void GamePlaySceneCleanUp::wire2Step() {
    steps_.now().hide(hand()).notReady(kWire2);
    steps_.on(taps_[4])
        .play(lightTimeline_, "ani2")
        .sound("sounds/drag.mp3")
        .loop(lightTimeline_, "ani3")
        .ready(kOnSwitch);
}

// Step 10: the new bulb lights, the headlight shines on the bus and the engine shakes it for
// 2 s; each shaken part is put back where it stood, then the next button sways.
void GamePlaySceneCleanUp::onSwitchStep() {
    steps_.now().notReady(kOnSwitch).hide(headLight_).play(lightTimeline_, "LightEmpty");
    StepSequence s = steps_.on(taps_[5]);
    s.play(lightTimeline_, "bulb")
        .sound("sounds/bulb.mp3")
        .wait(2.0)
        .play(mainTimeline(), "bulbOut")
        .burst(burst2_)
        .sound("sounds/completion.mp3")
        .wait(1.0)
        .sound("sounds/clean.mp3")
        .show(shaken_[2])
        .show(shaken_[3])
        .then([this] {
            // Positions are read when the sequence gets here, just before the shaking, and not
            // when the sequence is built. A part missing from the scene is skipped.
            for (size_t i = 0; i < shaken_.size(); ++i)
                if (shaken_[i]) shakenAt_[i] = shaken_[i]->position();
        });
    for (eng::Node* node : shaken_) s.sway(node, kShake, 0.5f);
    s.wait(2.0);
    for (eng::Node* node : shaken_) s.stopActions(node);
    // Stopping the sway can leave a part off its place, so the saved position is put back. This
    // has to follow the stop, or the running sway would move the part again.
    s.then([this] {
         for (size_t i = 0; i < shaken_.size(); ++i)
             if (shaken_[i]) shaken_[i]->setPosition(shakenAt_[i]);
     })
        .wait(1.0)
        .sway(nextButton(), {10, -1}, 0.5f)
        .then([this] { finished_ = true; });
}

}  // namespace bm
