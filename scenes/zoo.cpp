// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "zoo.h"

#include <cassert>
#include <random>
#include <string>
#include <string_view>

#include "engine.h"
#include "particles.h"
#include "scene_parts.h"
#include "sprite.h"
#include "timeline.h"

namespace bm {

namespace {

// Runs a tap-through zoo visit in which a set of step flags decides what a tap may do.
// lookUpParts() finds the nodes and timelines and then builds the tap table, where a row joins a
// flag, a node and a handler. A touch goes from touchTargets() to that table, and the handler
// clears its own flag, queues timed animations and sounds, and raises the next flag at the end of
// the queue. So the visit moves from giraffe to lion to elephant without a separate state
// variable. The effects must exist before a handler runs, because the handlers fetch them through
// shine_ and burst().
const char* const kPrefix = "ZOO";
constexpr int kGlassTag = 0x676c73;  // the flying glass's sequence

// Entry i is the file behind bursts_[i], and burst() searches this list by name. A burst named in
// a food table or a handler must therefore be listed here too, and the list must stay as long as
// bursts_.
constexpr std::array<const char*, 5> kBurstFiles = {
    "particles/expN3.plist", "particles/expN1.plist", "particles/explosionN.plist",
    "particles/explosion_1.plist", "particles/explosion1.plist"};

// Each food: its node, the move that feeds it, the burst when it is eaten.
struct FoodStep {
    // The name does two jobs: it finds the food's node in the panel, and it names the panel
    // animation that loops while the food waits to be tapped.
    const char* node;
    const char* move;
    const char* burst;
};
// The order must follow the flags from kGrapes on, because entry i belongs to flag kGrapes + i.
// Entry 2, the Donet, has flag 2 + 2 = 4, which is kDonut.
constexpr std::array<FoodStep, 4> kGiraffeFoods = {{
    {"Grapes", "GrapesMove", "particles/explosion_1.plist"},
    {"Burger", "BurgerMove", "particles/expN3.plist"},
    {"Donet", "DonetMove", "particles/expN1.plist"},
    {"Cone", "ConeMove", "particles/explosionN.plist"},
}};
// Same rule as for the giraffe, counted from kJuice: entry 3 has flag 7 + 3 = 10, which is
// kStrawberry.
constexpr std::array<FoodStep, 4> kLionFoods = {{
    {"Juice", "JuiceMove", "particles/expN3.plist"},
    {"Cookies", "CookiesMove", "particles/explosion_1.plist"},
    {"Pizza", "PizzaMove", "particles/explosionN.plist"},
    {"Strawbry", "StrawbryMove", "particles/explosion1.plist"},
}};
// The spellings are those looked up in the scene, so they must match its node names. buildTaps()
// relies on the order: 0 glasses, 1 ball, 2 balloon, 3 frisbee.
constexpr std::array<const char*, 4> kToys = {"Glasses", "Ball", "Baloon", "Frisbee"};

// The balloon the elephant holds; the hand reaches down over the grass, clear of its face.
constexpr eng::Vec2 kHandAtBalloon{132, 448};
const Bob kBalloonBob{.offset = {0, 10}, .halfPeriod = 0.5f, .reach = Reach::DownLeft};

// targetsFirst works together with touchTargets(), which answers nothing for a touch that hit no
// live target and so leaves that touch to the buttons.
FrameOptions zooOptions() {
    FrameOptions options;
    options.targetsFirst = true;  // the buttons are tested after the zoo's own targets
    options.rootZ = 1;
    options.rootBeforeButtons = true;  // the buttons draw over the zoo
    options.touchEffect = "particles/new/ExStar1.plist";
    options.touchEffectAtEntry = AtEntry::Run;
    return options;
}

// The seconds an animation of the timeline lasts; 0 without one.
double seconds(const eng::Timeline* timeline, std::string_view animation) {
    // Frames divided by frames per second: an animation from frame 0 to 120 at 60 fps lasts 2 s.
    // The 0 for a missing timeline or animation makes a wait built on it end at once, so the visit
    // still goes on.
    if (!timeline) return 0;
    const eng::TimelineAnimation* a = timeline->data().animation(animation);
    return a ? (a->to - a->from) / timeline->data().fps : 0;
}

}  // namespace

// Flags count from 1 and kZooSteps equals the last of them, 18, so a new step must go before
// kFrisbee or move kZooSteps along with it.
GamePlaySceneZoo::GamePlaySceneZoo(Game& game)
    : SceneFrame(game, SceneId::Zoo, zooOptions()), steps_(*this, kZooSteps) {}

std::shared_ptr<GamePlaySceneZoo> GamePlaySceneZoo::create(Game& game) {
    return makeScreen<GamePlaySceneZoo>(game);
}

eng::ScenePtr GamePlaySceneZoo::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneZoo>(sceneValues(SceneId::Zoo).className, game);
}

bool GamePlaySceneZoo::init() {
    return initFrame();
}

void GamePlaySceneZoo::createEffects() {
    eng::Engine& engine = game_.engine;
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");
    addEffect(shine_, {317, 300}, AtEntry::Run);
    // The index ties the two arrays together: bursts_[i] has to come from kBurstFiles[i], or
    // burst() would hand out the wrong effect.
    for (size_t i = 0; i < bursts_.size(); ++i) {
        bursts_[i] = eng::ParticleSystem::create(engine, kBurstFiles[i]);
        addEffect(bursts_[i], kSceneCentre, AtEntry::Run);
    }
}

void GamePlaySceneZoo::onEnter() {
    SceneFrame::onEnter();
    // createEffects() must have filled shine_ and bursts_ by now, since both are used here without
    // a test.
    shine_->setLocalZOrder(8);
    for (const auto& b : bursts_) b->setLocalZOrder(8);
}

void GamePlaySceneZoo::lookUpParts() {
    eng::Node& root = *sceneRoot();
    eng::SceneReader& scenes = game_.engine.scenes();
    girl1Timeline_ = runOwnTimeline(scenes, &root, "Kid1");
    girl2Timeline_ = runOwnTimeline(scenes, &root, "Kid2");
    elephantTimeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Elephant"), "Elephant");
    giraffeTimeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Ziraf"), "Ziraf");
    lionTimeline_ = runOwnTimeline(scenes, sceneChild(root, kPrefix, "Lion"), "Lion");

    giraffePanel_ = sceneChild(root, kPrefix, "ZooZiraf");
    lionPanel_ = sceneChild(root, kPrefix, "ZooLion");
    elephantPanel_ = sceneChild(root, kPrefix, "ZooElephant");
    // Missing panels are logged; the scene then has nothing to open, but goes on.
    eng::Node empty;
    eng::Node& giraffe = giraffePanel_ ? *giraffePanel_ : empty;
    eng::Node& lion = lionPanel_ ? *lionPanel_ : empty;
    eng::Node& elephant = elephantPanel_ ? *elephantPanel_ : empty;
    giraffe1Timeline_ = runOwnTimeline(scenes, sceneChild(giraffe, kPrefix, "Ziraf1"), "Ziraf1");
    lion1Timeline_ = runOwnTimeline(scenes, sceneChild(lion, kPrefix, "Lion1"), "Lion1");
    elephant1Timeline_ =
        runOwnTimeline(scenes, sceneChild(elephant, kPrefix, "Elephant1"), "Elephant1");
    giraffePanelTimeline_ = runOwnTimeline(scenes, &root, "ZooZiraf");
    lionPanelTimeline_ = runOwnTimeline(scenes, &root, "ZooLion");
    elephantPanelTimeline_ = runOwnTimeline(scenes, &root, "ZooElephant");
    birdTimeline_ = runOwnTimeline(scenes, &root, "ZooBird");
    cloudTimeline_ = runOwnTimeline(scenes, &root, "Cloud");

    // Dummy1 to Dummy3 are the tap spots of the giraffe, the lion and the elephant, in that order.
    // Dummy4 is looked up in the elephant's panel instead and serves the balloon.
    for (size_t i = 0; i < spots_.size(); ++i)
        spots_[i] = sceneChild(root, kPrefix, "Dummy" + std::to_string(i + 1));
    // One pass serves three tables of four entries; a table of another length needs a loop of its
    // own.
    for (size_t i = 0; i < 4; ++i) {
        giraffeFoods_[i] = sceneChild(giraffe, kPrefix, kGiraffeFoods[i].node);
        lionFoods_[i] = sceneChild(lion, kPrefix, kLionFoods[i].node);
        toys_[i] = sceneChild(elephant, kPrefix, kToys[i]);
    }
    sceneChild(lion, kPrefix, "Juice1");
    sceneChild(lion, kPrefix, "Jug");
    balloonSpot_ = sceneChild(elephant, kPrefix, "Dummy4");
    ball_ = sceneChild(elephant, kPrefix, "ZooBall");
    ballTimeline_ = runOwnTimeline(scenes, ball_, "ZooBall");
    // The ball is seen only during its play: ballTapped() shows it and hides it again at the end.
    if (ball_) ball_->setVisible(false);
    for (size_t i = 0; i < glassCells_.size(); ++i)
        glassCells_[i] = sceneChild(elephant, kPrefix, "G" + std::to_string(i + 1));
    tick_ = sceneChild(elephant, kPrefix, "tick");
    // The cast gives null both for a missing node and for one that is not a sprite. chooseGlass()
    // tests both pointers before it uses them.
    flyingGlass_ = dynamic_cast<eng::Sprite*>(sceneChild(elephant, kPrefix, "selectedGlass"));
    wornGlass_ = dynamic_cast<eng::Sprite*>(sceneChild(elephant, kPrefix, "replacedGlass"));
    // These three wait hidden until a glass is chosen. The casts give the list a single element
    // type, which the loop needs to deduce it.
    for (eng::Node* n :
         {tick_, static_cast<eng::Node*>(flyingGlass_), static_cast<eng::Node*>(wornGlass_)})
        if (n) n->setVisible(false);
    // Has to come last: the rows copy the node pointers as they are now, so a part found later
    // would not reach the table.
    buildTaps();
}

// The tap table in the zoo's fixed order; one touch may fire several rows, except that a
// glass choice ends the touch.
void GamePlaySceneZoo::buildTaps() {
    // The assignment starts the table afresh with one row and the others are appended, so their
    // order here is the order in the table.
    taps_ = {{kGiraffeSpot, spots_[0], [this] { giraffeArrives(); }}};
    // kGrapes + i works because the four food flags follow one another in ZooStep. The lambda
    // copies i, since it runs long after the loop has ended.
    for (int i = 0; i < 4; ++i)
        taps_.push_back(
            {kGrapes + i, giraffeFoods_[static_cast<size_t>(i)], [this, i] { feedGiraffe(i); }});
    taps_.push_back({kLionSpot, spots_[1], [this] { lionArrives(); }});
    for (int i = 0; i < 4; ++i)
        taps_.push_back(
            {kJuice + i, lionFoods_[static_cast<size_t>(i)], [this, i] { feedLion(i); }});
    taps_.push_back({kElephantSpot, spots_[2], [this] { elephantArrives(); }});
    taps_.push_back({kGlasses, toys_[0], [this] { glassesTapped(); }});
    // The glass rows take the point of the touch they fire on (set just before tap()).
    for (int i = 0; i < kGlassCount; ++i)
        taps_.push_back({kGlassCells, glassCells_[static_cast<size_t>(i)],
                         [this, i] { chooseGlass(i, touchPoint_); }, true});
    // By now six glass rows share the single flag kGlassCells. Choosing a glass does not clear it,
    // so the player may change the glass until the tick is tapped.
    taps_.push_back({kTick, tick_, [this] { tickTapped(); }});
    taps_.push_back({kBall, toys_[1], [this] { ballTapped(); }});
    taps_.push_back({kBalloon, toys_[2], [this] { balloonTapped(); }});
    taps_.push_back({kBalloonSpot, balloonSpot_, [this] { balloonFlies(); }});
    taps_.push_back({kFrisbee, toys_[3], [this] { frisbeeTapped(); }});
}

// The birds fly and the clouds drift; a second later the girls breathe and the animals blink,
// and 5 s after that the pointer shows the giraffe.
void GamePlaySceneZoo::opening() {
    // A sequence of its own, so its wait does not delay the one below: the clouds start 2 s after
    // the opening.
    steps_.on(this).loop(birdTimeline_, "Bird").wait(2).loop(cloudTimeline_, "CloudMove");
    // The waits add up to 1 + 3 + 2 = 6 s before the giraffe's spot becomes live.
    steps_.on(this)
        .wait(1)
        .loop(girl1Timeline_, "Breathing")
        .loop(girl2Timeline_, "Breathing")
        .loop(giraffeTimeline_, "Blink")
        .loop(lionTimeline_, "Blink")
        .loop(elephantTimeline_, "Blink")
        .wait(3)
        .wait(2)
        .loop(mainTimeline(), "Point1")
        .ready(kGiraffeSpot);
}

std::optional<bool> GamePlaySceneZoo::touchTargets(eng::Vec2 point) {
    // Must be stored before tap(), because the glass rows read touchPoint_ while tap() runs them.
    touchPoint_ = point;
    if (steps_.tap(*this, point, taps_)) return true;
    return std::nullopt;
}

std::vector<const eng::Node*> GamePlaySceneZoo::readyTargets() const {
    return steps_.readyTargets(taps_);
}

eng::ParticleSystem* GamePlaySceneZoo::burst(const char* file) const {
    // Compares the text and not the pointers, as equal literals need not share one address. The
    // result is still owned by bursts_.
    for (size_t i = 0; i < kBurstFiles.size(); ++i)
        if (std::string_view(kBurstFiles[i]) == file) return bursts_[i].get();
    // Catches a misspelt file name in builds with assertions; in the others the caller gets null.
    assert(false && "every burst of the zoo is one of the five");
    return nullptr;
}

// ---- the giraffe ------------------------------------------------------------------------

void GamePlaySceneZoo::giraffeArrives() {
    // now() holds what answers the tap at once, on(this) what follows with pauses. Frame 0 takes
    // the main timeline out of the Point1 loop that led here.
    steps_.now()
        .notReady(kGiraffeSpot)  // one arrival per visit: a second tap would replay it
        .burst(shine_)
        .show(giraffePanel_)
        .frame(mainTimeline(), 0)
        .sound("sounds/completion.mp3");
    // The grapes become live 2 + 2 + 2 = 6 s after the tap, when the panel is in and the giraffe
    // has been shown.
    steps_.on(this)
        .wait(2)
        .play(giraffePanelTimeline_, "GridIn")
        .wait(2)
        .loop(giraffe1Timeline_, "Blink")
        .wait(2)
        .play(giraffe1Timeline_, "Tale")
        .ready(kGrapes)
        .loop(giraffePanelTimeline_, "Grapes");
}

void GamePlaySceneZoo::feedGiraffe(int i) {
    const FoodStep& food = kGiraffeFoods[static_cast<size_t>(i)];
    // Cleared at once and not in the queue, so that a second tap during the meal cannot start it
    // again.
    steps_.now().notReady(kGrapes + i);
    StepSequence s = steps_.on(this);
    // The chewing sound is started with true and runs until stopSounds() 3 s later. That call
    // comes before the completion sound, which would otherwise be cut off with it.
    s.wait(1)
        .play(giraffePanelTimeline_, food.move)
        .wait(1)
        .loop(giraffe1Timeline_, "Face")
        .then([this] { playEffect("sounds/eat.mp3", true); })
        .wait(3)
        .stopSounds()
        .burst(burst(food.burst))
        .sound("sounds/completion.mp3")
        .wait(1)
        .loop(giraffe1Timeline_, "Tale");
    // The test keeps i + 1 inside the table. After the grapes (i = 0) the Burger loop starts and
    // kBurger goes live, 1 + 1 + 3 + 1 + 2 = 8 s after the tap.
    if (i < 3) {
        s.wait(2)
            .loop(giraffePanelTimeline_, kGiraffeFoods[static_cast<size_t>(i) + 1].node)
            .ready(kGrapes + i + 1);
    } else {
        // The last food closes the panel and hands over to the lion: the main timeline points at
        // it and its spot goes live 2 s later. The birds change to Bird2 until the elephant's
        // panel has opened.
        s.burst(shine_)
            .hide(giraffePanel_)
            .sound("sounds/done.mp3")
            .wait(2)
            .loop(mainTimeline(), "Point2")
            .ready(kLionSpot)
            .notReady(kGiraffeSpot)
            .loop(birdTimeline_, "Bird2");
    }
}

// ---- the lion ---------------------------------------------------------------------------

void GamePlaySceneZoo::lionArrives() {
    // The same pattern as the giraffe's arrival, with the juice live 6 s after the tap.
    steps_.now()
        .notReady(kLionSpot)
        .burst(shine_)
        .show(lionPanel_)
        .sound("sounds/completion.mp3")
        .frame(mainTimeline(), 0);
    steps_.on(this)
        .wait(2)
        .play(lionPanelTimeline_, "GridIn")
        .wait(2)
        .loop(lion1Timeline_, "Blink")
        .wait(2)
        .play(lion1Timeline_, "Tale")
        .ready(kJuice)
        .loop(lionPanelTimeline_, "Juice");
}

void GamePlaySceneZoo::feedLion(int i) {
    const FoodStep& food = kLionFoods[static_cast<size_t>(i)];
    steps_.now().notReady(kJuice + i);
    StepSequence s = steps_.on(this);
    s.wait(1).play(lionPanelTimeline_, food.move).wait(1).loop(lion1Timeline_, "Face");
    // The juice has its own sound and one more pause, so the cookies go live after 1 + 1 + 3 + 1 +
    // 1 + 2 = 9 s, while the two foods after them take 8 s each.
    if (i == 0) {  // the juice is drunk
        s.sound("sounds/drink.mp3")
            .wait(3)
            .stopSounds()
            .wait(1)
            .burst(burst(food.burst))
            .sound("sounds/completion.mp3")
            .wait(1)
            .loop(lion1Timeline_, "Tale");
    } else {
        s.then([this] { playEffect("sounds/eat.mp3", true); }).wait(3);
        if (i < 3) {
            s.burst(burst(food.burst))
                .sound("sounds/completion.mp3")
                .wait(1)
                .stopSounds()
                .loop(lion1Timeline_, "Tale");
        } else {
            // The chewing stops before the completion sounds, so that it is heard.
            s.stopSounds()
                .burst(burst(food.burst))
                .sound("sounds/completion.mp3")
                .loop(lion1Timeline_, "Tale")
                .notReady(kLionSpot)
                .wait(2)
                .burst(shine_)
                .hide(lionPanel_)
                .sound("sounds/congratulation2.mp3")
                .wait(2)
                .loop(mainTimeline(), "Point3")
                .ready(kElephantSpot);
            // Skips the shared tail below, which for i = 3 would read entry 4 of a table of four
            // and raise kJuice + 4, the elephant's flag, a second time.
            return;
        }
    }
    // Reached for i = 0 to 2 only, so i + 1 is a valid food.
    s.wait(2)
        .loop(lionPanelTimeline_, kLionFoods[static_cast<size_t>(i) + 1].node)
        .ready(kJuice + i + 1);
}

// ---- the elephant -----------------------------------------------------------------------

void GamePlaySceneZoo::elephantArrives() {
    steps_.now()
        .burst(shine_)
        .show(elephantPanel_)
        .notReady(kElephantSpot)
        .frame(mainTimeline(), 0);
    // The glasses go live 2 + 2 + 3 = 7 s after the tap, and the birds return from Bird2 to their
    // first loop.
    steps_.on(this)
        .wait(2)
        .play(elephantPanelTimeline_, "GridIn")
        .wait(2)
        .loop(elephant1Timeline_, "Trunk")
        .wait(3)
        .loop(elephant1Timeline_, "Blink")
        .ready(kGlasses)
        .loop(elephantPanelTimeline_, "Glasses")
        .loop(birdTimeline_, "Bird");
}

// The glass grid comes in; its cells are live once it is in.
void GamePlaySceneZoo::glassesTapped() {
    steps_.now().notReady(kGlasses).frame(mainTimeline(), 0);
    // The wait is taken from the animation's own length, so a grid of another length in the scene
    // file needs no change here.
    steps_.on(this)
        .wait(2)
        .play(elephantPanelTimeline_, "GlassGridIn")
        .wait(seconds(elephantPanelTimeline_, "GlassGridIn"))
        .ready(kGlassCells);
}

// The chosen glass flies from the finger onto the elephant's face; no touch counts on the
// way. On landing it is worn, the tick pulses and a voice cheers.
void GamePlaySceneZoo::chooseGlass(int i, eng::Vec2 point) {
    // Leaves before touch is switched off, because only the landing step further down switches it
    // on again.
    if (!flyingGlass_ || !elephantPanel_) return;
    disableSceneTouch();
    // Ends the pulse of an earlier choice; the landing starts a new one, and two at once would
    // both drive the tick's scale.
    if (tick_) tick_->stopAllActions();
    // Files count from 1 and cells from 0, so cell 2 gives Glass/3.png. The steps below copy the
    // string because they run after this method has returned.
    const std::string picture = "Glass/" + std::to_string(i + 1) + ".png";
    // The touch point is in this layer's space; the glass flies in the panel's, which differs
    // once the scene is shrunk for a banner.
    flyingGlass_->setPosition(elephantPanel_->convertToNodeSpace(convertToWorldSpace(point)));
    eng::TextureCache& textures = game_.engine.textures();
    // Runs on the glass itself under its own tag, apart from the sequences that run on the layer.
    steps_.on(flyingGlass_, kGlassTag)
        .then([this, picture, &textures] { flyingGlass_->setPicture(textures, picture); })
        .show(flyingGlass_)
        .moveTo(kGlassFlight, kWornAt)
        .hide(flyingGlass_)
        .then([this, picture, &textures] {
            // Set on landing and not at the tap, so wornPicture() never names a glass still in the
            // air.
            wornPicture_ = picture;
            if (wornGlass_) {
                wornGlass_->setPicture(textures, picture);
                wornGlass_->setVisible(true);
            }
            // The counterpart of disableSceneTouch() above. A step added before this one lengthens
            // the time in which no touch counts.
            enableSceneTouch();
            if (tick_) {
                tick_->setVisible(true);
                scaleUpDown(*tick_, 0.3f, 1.1f, 1.0f);
            }
        })
        .ready(kTick)
        .burst(burst("particles/expN3.plist"))
        .sound("sounds/completion-2.mp3")
        .then([this] {
            // Both bounds are included, so the voice is one of 0.mp3 to 3.mp3.
            const int voice = std::uniform_int_distribution<int>(0, 3)(game_.engine.random());
            playEffect("sounds/" + std::to_string(voice) + ".mp3");
        });
}

void GamePlaySceneZoo::tickTapped() {
    // Ends the glass choice: with both flags cleared, neither the cells nor the tick answer any
    // more. The pulse is stopped before the tick is hidden, and the worn glass stays on.
    steps_.now()
        .sound("sounds/completion.mp3")
        .notReady(kTick)
        .notReady(kGlassCells)
        .frame(elephantPanelTimeline_, 155)
        .stopActions(tick_)
        .hide(tick_);
    steps_.on(this).wait(1).loop(elephantPanelTimeline_, "Ball").ready(kBall);
}

// The ball play: 14 s from the tap until the balloon is ready.
void GamePlaySceneZoo::ballTapped() {
    // Shows the ball at the tap, though its animation starts 1 + 2 = 3 s later.
    steps_.now().loop(elephantPanelTimeline_, "Empty").notReady(kBall).show(ball_);
    steps_.on(this)
        .wait(1)
        .loop(elephant1Timeline_, "Trunk")
        .wait(2)
        .play(ballTimeline_, "Ball")
        .loop(elephant1Timeline_, "Tale")
        .wait(11)
        .burst(burst("particles/explosion_1.plist"))
        .hide(ball_)
        .sound("sounds/completion.mp3")
        .loop(elephantPanelTimeline_, "Baloon")
        .ready(kBalloon);
}

void GamePlaySceneZoo::balloonTapped() {
    // The balloon comes in first; its spot goes live after 1 + 2 = 3 s, together with the hand
    // that points at it.
    steps_.now().notReady(kBalloon);
    steps_.on(this)
        .wait(1)
        .play(elephantPanelTimeline_, "BaloonIn")
        .sound("sounds/dragg.mp3")
        .loop(birdTimeline_, "Bird2")
        .wait(2)
        .burst(burst("particles/explosion_1.plist"))
        .point(hand(), kHandAtBalloon, kBalloonBob)
        .ready(kBalloonSpot);
}

void GamePlaySceneZoo::balloonFlies() {
    // The hand goes at the tap, as its target is about to move. The frisbee is live 1 + 3 = 4 s
    // later.
    steps_.now().notReady(kBalloonSpot).hide(hand());
    steps_.on(this)
        .wait(1)
        .play(elephantPanelTimeline_, "BaloonMove")
        .then([this] { playEffect("sounds/drag.mp3", true); })
        .wait(3)
        .stopSounds()
        .burst(burst("particles/explosion_1.plist"))
        .sound("sounds/completion.mp3")
        .loop(elephantPanelTimeline_, "Frisbee")
        .ready(kFrisbee);
}

void GamePlaySceneZoo::frisbeeTapped() {
    // The last step raises no flag. The panel closes after 1 + 2 + 2 + 2 = 7 s, and a second later
    // finished_ is set and the next button starts to sway.
    steps_.now().notReady(kFrisbee);
    steps_.on(this)
        .wait(1)
        .play(elephantPanelTimeline_, "FrisbeeMove")
        .then([this] { playEffect("sounds/bulb.mp3", true); })
        .wait(2)
        .play(elephant1Timeline_, "Trunk1")
        .wait(2)
        .stopSounds()
        .burst(shine_)
        .sound("sounds/done.mp3")
        .wait(2)
        .hide(elephantPanel_)
        .sound("sounds/congratulation2.mp3")
        .wait(1)
        .then([this] { finished_ = true; })
        .sway(nextButton(), {5, 0}, 0.5f);
}

}  // namespace bm
