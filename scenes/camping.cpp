// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "camping.h"

#include <string>
#include <string_view>

#include "engine.h"
#include "log.h"
#include "particles.h"
#include "scene_file.h"
#include "scene_parts.h"
#include "sprite.h"
#include "timeline.h"

namespace bm {

namespace {

const char* const kPrefix = "CAMPING";
constexpr int kBurstZ = 8;
const Bob kSway{.offset = {-1, 10}, .halfPeriod = 0.5f};
// Over the lake and the grass, clear of the girls' faces.
const Bob kSwayFromBelowLeft{.offset = {-1, 10}, .halfPeriod = 0.5f, .reach = Reach::DownLeft};
// The fingertip on the drawn middle of each target: the fishing stick, the bucket, the second
// girl's skirt, the fish in the pan.
constexpr eng::Vec2 kOnTheStick{314, 738};
constexpr eng::Vec2 kOnTheBucket{191, 282};
constexpr eng::Vec2 kOnTheSecondGirl{564, 585};
constexpr eng::Vec2 kOnTheFriedFish{490, 298};
constexpr eng::Vec2 kShineAt{317, 300};
const char* const kDone = "sounds/completion.mp3";
const char* const kFire = "sounds/fire.mp3";

FrameOptions campingOptions() {
    FrameOptions options;
    options.targetsFirst = true;  // the steps are tested before home and next
    options.rootBeforeButtons = true;
    options.rootZ = 1;
    options.touchEffect = "particles/new/ExStar1.plist";
    options.touchEffectAtEntry = AtEntry::Run;
    return options;
}

// The nested files below the root, in the order of Part, with their scene files.
struct Nested {
    const char* node;
    const char* file;
};
constexpr std::array<Nested, 7> kNested = {{{"TeacherCamp", "Teacher_Camp"},
                                            {"Kid1Camp", "Kid1_Camp"},
                                            {"Kid2Camp", "Kid2_Camp"},
                                            {"CampGrid", "CampGrid"},
                                            {"FireCamping", "FireCamping"},
                                            {"FishCamping", "FishCamping"},
                                            {"FirePump", "FirePump"}}};

// The node at `path` ("a/b/c") below `root`, or nullptr with one log line for the first part
// that is missing.
eng::Node* nodeAt(eng::Node& root, std::string_view path) {
    eng::Node* at = &root;
    while (at && !path.empty()) {
        const size_t slash = path.find('/');
        at = sceneChild(*at, kPrefix, path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at;
}

}  // namespace

GamePlaySceneCamping::GamePlaySceneCamping(Game& game)
    : SceneFrame(game, SceneId::Camping, campingOptions()), steps_(*this, kSteps) {}

std::shared_ptr<GamePlaySceneCamping> GamePlaySceneCamping::create(Game& game) {
    return makeScreen<GamePlaySceneCamping>(game);
}

eng::ScenePtr GamePlaySceneCamping::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneCamping>(sceneValues(SceneId::Camping).className, game);
}

bool GamePlaySceneCamping::init() {
    return initFrame();
}

void GamePlaySceneCamping::createEffects() {
    eng::Engine& engine = game_.engine;
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");
    addEffect(shine_, kShineAt, AtEntry::Run);
    const struct {
        std::shared_ptr<eng::ParticleSystem>* effect;
        const char* file;
    } bursts[] = {{&expN3_, "particles/expN3.plist"},
                  {&expN1_, "particles/expN1.plist"},
                  {&explosionN_, "particles/explosionN.plist"},
                  {&explosion_1_, "particles/explosion_1.plist"},
                  {&explosion1_, "particles/explosion1.plist"}};
    for (const auto& b : bursts) {
        *b.effect = eng::ParticleSystem::create(engine, b.file);
        addEffect(*b.effect, kSceneCentre, AtEntry::Run);
    }
}

void GamePlaySceneCamping::onEnter() {
    SceneFrame::onEnter();
    for (eng::ParticleSystem* e : {shine_.get(), expN3_.get(), expN1_.get(), explosionN_.get(),
                                   explosion_1_.get(), explosion1_.get()}) {
        e->setLocalZOrder(kBurstZ);
    }
}

void GamePlaySceneCamping::lookUpParts() {
    eng::Node& root = *sceneRoot();
    eng::SceneReader& scenes = game_.engine.scenes();
    for (size_t i = 0; i < kNested.size(); ++i) {
        // Every timeline runs on the root; the engine binds it to its own file's nodes.
        if (sceneChild(root, kPrefix, kNested[i].node)) {
            timelines_[i] = runOwnTimeline(scenes, &root, kNested[i].file);
        }
    }
    const char* const stick = "CentrBone/BodyBone/StickBone/";
    const struct {
        const char* name;
        std::string path;
    } lookups[] = {
        {"Kid1Camp", "Kid1Camp"},
        {"Kid2Camp", "Kid2Camp"},
        {"FishStick", std::string("Kid1Camp/") + stick + "FishStick"},
        {"FishStick1", std::string("Kid1Camp/") + stick + "FishStick1"},
        {"Fish1", std::string("Kid1Camp/") + stick + "Fish1"},
        {"FishStick2", std::string("Kid2Camp/") + stick + "FishStick2"},
        {"FishStick21", std::string("Kid2Camp/") + stick + "FishStick21"},
        {"Fish2", std::string("Kid2Camp/") + stick + "Fish2"},
        {"DummyStick", "DummyStick"},
        {"DummyFish", "DummyFish"},
        {"DummyGirl", "DummyGirl"},
        {"Oil", "CampGrid/Oil"},
        {"Salt", "CampGrid/Salt"},
        {"BlackPaper", "CampGrid/BlackPaper"},
        {"Pump", "CampGrid/Pump"},
        {"Spoon", "Spoon"},
        {"fish1", "fish1"},
        {"YellowFish", "YellowFish"},
        {"oil", "oil"},
        {"Fried1", "Fried1"},
        {"Fried2", "Fried2"},
        {"Salad1", "Salad1"},
        {"Salad2", "Salad2"},
    };
    for (const auto& l : lookups) parts_.push_back({l.name, nodeAt(root, l.path)});

    // The creation states the steps start from.
    steps_.now()
        .hide(part("FishStick2"))
        .hide(part("FishStick21"))
        .hide(part("fish1"))
        .hide(part("YellowFish"))
        .hide(part("oil"))
        .opacity(part("Fried1"), 0)
        .opacity(part("Fried2"), 0);

    taps_ = {
        {1, part("DummyStick"), [this] { firstCast(); }},
        {2, part("DummyFish"), [this] { landFirstFish(); }},
        {3, part("DummyGirl"), [this] { passStick(); }},
        {4, part("DummyStick"), [this] { secondCast(); }},
        {5, part("DummyFish"), [this] { landSecondFish(); }},
        {6, part("fish1"), [this] { firstFishToGrill(); }},
        {7, part("Oil"), [this] { oil(); }},
        {8, part("Salt"), [this] { salt(); }},
        {9, part("BlackPaper"), [this] { seasoning(); }},
        {10, part("Spoon"), [this] { spoon(); }},
        {11, part("Pump"), [this] { pumpAndLight(); }},
        {12, part("Fried1"), [this] { serveFirstFish(); }},
        {13, part("YellowFish"), [this] { secondFishToGrill(); }},
        {14, part("Oil"), [this] { oilAgain(); }},
        {15, part("Salt"), [this] { saltAgain(); }},
        {16, part("BlackPaper"), [this] { seasoningAgain(); }},
        {17, part("Fried2"), [this] { serveSecondFish(); }},
    };
}

eng::Node* GamePlaySceneCamping::part(std::string_view name) const {
    for (const Named& n : parts_)
        if (name == n.name) return n.node;
    return nullptr;
}

// The cast breathes, the table comes in, then the lake's fish jumps and the first girl's stick
// waits for a tap.
void GamePlaySceneCamping::opening() {
    steps_.on(this)
        .wait(1.0)
        .loop(timeline(Part::Girl1), "Breathing")
        .loop(timeline(Part::Girl2), "Breathing")
        .loop(timeline(Part::Teacher), "Breathing")
        .play(mainTimeline(), "TableIn")
        .wait(2.0)
        .loop(timeline(Part::JumpingFish), "FishJump")
        .ready(1)
        .point(hand(), kOnTheStick, kSwayFromBelowLeft);
}

// Every ready step under the touch fires, in step order; then home and next are still tested.
std::optional<bool> GamePlaySceneCamping::touchTargets(eng::Vec2 point) {
    steps_.tap(*this, point, taps_);
    return std::nullopt;
}

std::vector<const eng::Node*> GamePlaySceneCamping::readyTargets() const {
    return steps_.readyTargets(taps_);
}

// --- Fishing ------------------------------------------------------------------------------

// Step 1: the first girl casts; a fish bites and comes up on the line.
void GamePlaySceneCamping::firstCast() {
    steps_.now()
        .hide(hand())
        .sway(part("Fish1"), {2, 5}, 0.5f)
        .notReady(1)
        .sound("sounds/stick.mp3");
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Girl1), "Stick")
        .wait(5.0)
        .play(timeline(Part::Girl1), "FishIn")
        .sound("sounds/fish.mp3")
        .burst(expN3_)
        .sway(part("Fish1"), {3, 5}, 0.2f)
        .sound("sounds/careful.mp3")
        .wait(2.0)
        .play(timeline(Part::Girl1), "StickOut")
        .sound("sounds/stick.mp3")
        .wait(2.0)
        .ready(2)
        .wait(2.0)
        .point(hand(), kOnTheBucket, kSway);
}

// Step 2: the fish goes into the bucket and lies on the board; the second girl is next at once.
void GamePlaySceneCamping::landFirstFish() {
    steps_.now()
        .hide(hand())
        .notReady(2)
        .hide(part("Fish1"))
        .show(part("YellowFish"))
        .ready(3)
        .burst(expN1_)
        .sound(kDone);
    steps_.on(this).wait(2.0).point(hand(), kOnTheSecondGirl, kSwayFromBelowLeft);
}

// Step 3: the girls swap places and the stick goes to the second girl.
void GamePlaySceneCamping::passStick() {
    steps_.now().hide(hand()).notReady(3);
    if (eng::Node* kid1 = part("Kid1Camp")) kid1->setPosition(561, 531);
    if (eng::Node* kid2 = part("Kid2Camp")) kid2->setPosition(371, 618);
    steps_.now()
        .sound(kDone)
        .show(part("FishStick2"))
        .show(part("FishStick21"))
        .hide(part("FishStick"))
        .hide(part("FishStick1"));
    steps_.on(this)
        .wait(1.0)
        .burst(explosionN_)
        .point(hand(), kOnTheStick, kSwayFromBelowLeft)
        .ready(4)
        .wait(1.0)
        .loop(timeline(Part::Girl1), "Breathing");
}

// Step 4: the second girl casts and lands a bite.
void GamePlaySceneCamping::secondCast() {
    steps_.now()
        .notReady(4)
        .hide(hand())
        .sway(part("Fish2"), {2, 5}, 0.5f)
        .sound("sounds/stick.mp3");
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Girl2), "Stick")
        .wait(5.0)
        .play(timeline(Part::Girl2), "FishIn")
        .sound("sounds/fish.mp3")
        .sway(part("Fish2"), {3, 5}, 0.2f)
        .sound("sounds/careful.mp3")
        .burst(explosion_1_)
        .wait(2.0)
        .play(timeline(Part::Girl2), "StickOut")
        .sound("sounds/stick.mp3")
        .wait(2.0)
        .point(hand(), kOnTheBucket, kSway)
        .ready(5);
}

// Step 5: the second fish is landed; the stove and the grill come in.
void GamePlaySceneCamping::landSecondFish() {
    steps_.now()
        .hide(hand())
        .notReady(5)
        .hide(part("Fish2"))
        .burst(explosion1_)
        .sound(kDone)
        .show(part("fish1"));
    steps_.on(this)
        .wait(1.0)
        .wait(2.0)
        .play(timeline(Part::Stove), "StoweIn")
        .sound("sounds/drag.mp3")
        .wait(2.0)
        .hide(part("FishStick2"))
        .hide(part("FishStick21"))
        .wait(1.0)
        .burst(explosion1_)
        .sound(kDone)
        .loop(timeline(Part::Girl2), "Breathing")
        .wait(2.0)
        .play(timeline(Part::Grill), "GridIn")
        .wait(2.0)
        .sound("sounds/doYou.mp3")
        .loop(mainTimeline(), "fish1")
        .ready(6);
}

// --- Cooking ------------------------------------------------------------------------------

// Step 6: the first fish goes into the pan; the oil shines.
void GamePlaySceneCamping::firstFishToGrill() {
    steps_.now().notReady(6);
    steps_.on(this)
        .wait(0.2)
        .play(mainTimeline(), "fish1Move")
        .sound("sounds/pan.mp3")
        .wait(1.0)
        .burst(expN3_)
        .sound(kDone)
        .wait(2.0)
        .loop(timeline(Part::Grill), "Oil")
        .ready(7);
}

void GamePlaySceneCamping::grillTapped(int step) {
    if (eng::Timeline* grill = timeline(Part::Grill)) grill->stop();
    steps_.now().notReady(step);
}

// Step 7: oil is poured into the pan.
void GamePlaySceneCamping::oil() {
    grillTapped(7);
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Grill), "PourOil")
        .wait(2.0)
        .show(part("oil"))
        .wait(1.0)
        .burst(explosionN_)
        .sound(kDone)
        .wait(2.0)
        .loop(timeline(Part::Grill), "Salt")
        .ready(8);
}

// Step 8: salt, shaken twice.
void GamePlaySceneCamping::salt() {
    grillTapped(8);
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Grill), "SaltPour")
        .sound("sounds/salt.mp3")
        .wait(1.5)
        .sound("sounds/salt.mp3")
        .wait(1.0)
        .stopSounds()
        .wait(1.5)
        .burst(expN1_)
        .sound(kDone)
        .loop(timeline(Part::Grill), "BlackPaper")
        .ready(9);
}

// Step 9: black pepper; then the spoon shines.
void GamePlaySceneCamping::seasoning() {
    grillTapped(9);
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Grill), "PaperPour")
        .wait(1.0)
        .sound("sounds/salt2.mp3")
        .wait(1.5)
        .stopSounds()
        .wait(1.5)
        .burst(expN1_)
        .sound("sounds/done.mp3")
        .loop(mainTimeline(), "Spoon")
        .ready(10);
}

// Step 10: the spoon puts the salad on the fish; then the pump shines.
void GamePlaySceneCamping::spoon() {
    steps_.now().notReady(10);
    steps_.on(this)
        .wait(1.0)
        .play(mainTimeline(), "Salad1")
        .sound("sounds/doYou.mp3")
        .wait(3.0)
        .burst(explosion1_)
        .loop(timeline(Part::Grill), "Pump")
        .ready(11);
}

// Step 11: the stove is pumped and lit, the fire roars on and the first fish fries.
void GamePlaySceneCamping::pumpAndLight() {
    steps_.now().play(timeline(Part::Grill), "PumpEmpty").notReady(11);
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Pump), "PumpIn")
        .sound("sounds/drag.mp3")
        .wait(1.0)
        .loop(timeline(Part::Pump), "Pump")
        .wait(1.0)
        .sound("sounds/burner.mp3")
        .wait(2.0)
        .stopSounds()
        .loop(timeline(Part::Stove), "Fire")
        .wait(1.0)
        .then([this] { startFire(); })
        .play(timeline(Part::Pump), "PumpOut")
        .wait(1.0)
        .burst(expN1_)
        .sound(kDone)
        .hide(part("fish1"))
        .opacity(part("Fried1"), 150)
        .sound("sounds/fry.mp3")
        .wait(2.0)
        .opacity(part("Fried1"), 255)
        .hide(part("Salad1"))
        .hide(part("oil"))
        .ready(12)
        .wait(0.5)
        .burst(shine_)
        .sound(kDone)
        .point(hand(), kOnTheFriedFish, kSway);
}

// Step 12: the first fried fish is served; the second fish shines.
void GamePlaySceneCamping::serveFirstFish() {
    steps_.now().hide(hand()).notReady(12);
    steps_.on(this)
        .play(mainTimeline(), "Fried1")
        .wait(1.0)
        .burst(explosion_1_)
        .sound(kDone)
        .loop(mainTimeline(), "YellowFish")
        .ready(13);
}

// Step 13: the second fish goes into the pan on the burning fire.
void GamePlaySceneCamping::secondFishToGrill() {
    steps_.now().notReady(13);
    steps_.on(this)
        .wait(0.2)
        .play(mainTimeline(), "YellowFishMove")
        .sound(kDone)
        .wait(1.0)
        .burst(expN1_)
        .loop(timeline(Part::Grill), "Oil")
        .ready(14);
}

// Step 14: oil again.
void GamePlaySceneCamping::oilAgain() {
    grillTapped(14);
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Grill), "PourOil")
        .wait(2.0)
        .show(part("oil"))
        .wait(2.0)
        .burst(explosion1_)
        .sound(kDone)
        .show(part("oil"))
        .wait(1.0)
        .loop(timeline(Part::Grill), "Salt")
        .ready(15);
}

// Step 15: salt again.
void GamePlaySceneCamping::saltAgain() {
    grillTapped(15);
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Grill), "SaltPour")
        .sound("sounds/salt.mp3")
        .wait(1.5)
        .sound("sounds/salt.mp3")
        .wait(1.0)
        .burst(explosion_1_)
        .loop(timeline(Part::Grill), "BlackPaper")
        .ready(16);
}

// Step 16: pepper again, the salad on top, and the second fish fries. Stopping the sounds
// stops the fire too, so it is started again at once.
void GamePlaySceneCamping::seasoningAgain() {
    grillTapped(16);
    steps_.on(this)
        .wait(1.0)
        .play(timeline(Part::Grill), "PaperPour")
        .then([this] {
            if (eng::Node* salad = part("Salad2")) salad->setLocalZOrder(5);
        })
        .wait(1.0)
        .sound("sounds/salt2.mp3")
        .wait(1.5)
        .stopSounds()
        .then([this] { startFire(); })
        .burst(expN1_)
        .sound(kDone)
        .play(mainTimeline(), "Salad2")
        .wait(6.0)
        .hide(part("YellowFish"))
        .opacity(part("Fried2"), 150)
        .wait(1.0)
        .opacity(part("Fried2"), 255)
        .hide(part("Salad2"))
        .hide(part("oil"))
        .sound("sounds/fry.mp3")
        .wait(3.0)
        .point(hand(), kOnTheFriedFish, kSway)
        .ready(17)
        .sound(kDone);
}

// Step 17: the second fish is served, the grill goes away and the next button sways.
void GamePlaySceneCamping::serveSecondFish() {
    steps_.now().hide(hand()).notReady(17);
    steps_.on(this)
        .wait(2.0)
        .play(mainTimeline(), "Fried2")
        .sound(kDone)
        .wait(1.0)
        .burst(shine_)
        .wait(2.0)
        .play(timeline(Part::Grill), "GridOut")
        .burst(explosion_1_)
        .sound("sounds/congratulation2.mp3")
        .sway(nextButton(), {5, 0}, 0.5f)
        .then([this] { finished_ = true; });
}

void GamePlaySceneCamping::startFire() {
    playEffect(kFire, true);
}

}  // namespace bm
