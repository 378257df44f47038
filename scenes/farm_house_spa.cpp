// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "farm_house_spa.h"

#include <cassert>
#include <string>
#include <string_view>
#include <tuple>

#include "engine.h"
#include "menu.h"
#include "particles.h"
#include "scene_parts.h"
#include "sprite.h"
#include "timeline.h"

namespace bm {

namespace {

// Runs the treatment as a chain of numbered steps, in which finishing one step marks the following
// one ready. Tap steps go from touchTargets() through the tap table to a handler, which plays a
// timed sequence; rubbing steps are described to tools_, which is fed the moves and lifts and
// works on a layer's opacity until a limit is met. Both kinds share steps_ and the frame's main
// timeline. createEffects() has to run before lookUpParts(), because the rubbing steps fetch their
// bursts while they are being registered, and both have to run before opening().
const char* const kPrefix = "SPA";

// Where the tools go back to on the table, and where the hint hand points.
constexpr eng::Vec2 kSkinRemoverRest{467.39f, 99.21f};
// Serves as the resting place after a completed rub and after an early lift, in both towel steps.
constexpr eng::Vec2 kTowelRest{268.08f, 94.3f};
constexpr eng::Vec2 kCombRest{424.58f, 174.77f};
constexpr eng::Vec2 kFaceSoapRest{93.24f, 123.84f};
constexpr eng::Vec2 kHandAtGirl1{172, 531};  // the star on her shirt
constexpr eng::Vec2 kHandAtGirl2{104, 381};  // the middle of her dress
// The one bubble effect is created at this spot, so the hair step can start it without a position;
// the face step moves it to the spot below.
constexpr eng::Vec2 kBubblesOnHair{380, 725};
constexpr eng::Vec2 kBubblesOnFace{380, 590};
constexpr eng::Vec2 kShineAt{410, 200};

// The hand's bob at a girl (eased) and on a skin mark (even, a little smaller).
// At a girl the hand reaches down, so her face stays in view.
constexpr Bob kGirlBob{.offset = {-1, 10}, .halfPeriod = 0.5f, .reach = Reach::DownRight};
constexpr Bob kMarkBob{.offset = {-1, 10}, .halfPeriod = 0.5f, .eased = false, .scale = 0.9f};

// createEffects() fills bursts_ in this order and effect() uses the same index for both, so the
// two must stay parallel. A file named by a step has to be listed here.
constexpr std::array<const char*, 8> kBurstFiles = {
    "particles/explosion.plist",  "particles/explosion_1.plist", "particles/explosion_2.plist",
    "particles/explosion1.plist", "particles/explosion4.plist",  "particles/explosionN.plist",
    "particles/expN1.plist",      "particles/expN3.plist"};

// targetsFirst goes with touchTargets(), which counts on being asked before the home and next
// buttons are tested.
FrameOptions spaOptions() {
    FrameOptions options;
    options.targetsFirst = true;
    options.pauseAtFirstFrame = true;
    options.rootZ = 1;
    options.rootBeforeButtons = true;
    options.touchEffect = "particles/new/ExStar1.plist";
    options.touchEffectAtEntry = AtEntry::Run;
    options.clickSound = "sounds/selection.mp3";
    return options;
}

}  // namespace

// tools_ is built from steps_, so steps_ has to stay declared before tools_ in the class: members
// are constructed in declaration order, whatever order is written here.
GamePlaySceneFarmHouseSpa::GamePlaySceneFarmHouseSpa(Game& game)
    : SceneFrame(game, SceneId::FarmHouseSpa, spaOptions()),
      steps_(*this, kSteps),
      tools_(steps_, *this, RubTools::Counting::Shared) {}

std::shared_ptr<GamePlaySceneFarmHouseSpa> GamePlaySceneFarmHouseSpa::create(Game& game) {
    return makeScreen<GamePlaySceneFarmHouseSpa>(game);
}

eng::ScenePtr GamePlaySceneFarmHouseSpa::createScene(Game& game) {
    return makeScreenScene<GamePlaySceneFarmHouseSpa>(sceneValues(SceneId::FarmHouseSpa).className,
                                                      game);
}

bool GamePlaySceneFarmHouseSpa::init() {
    return initFrame();
}

void GamePlaySceneFarmHouseSpa::createEffects() {
    eng::Engine& engine = game_.engine;
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");
    // The shine is used three times from this same spot: when each girl comes up to the table and
    // when the treatment ends.
    addEffect(shine_, kShineAt, AtEntry::Stop);
    for (const char* file : kBurstFiles) {
        // Pushed in file order, one for each entry, so that bursts_[i] belongs to kBurstFiles[i].
        bursts_.push_back(eng::ParticleSystem::create(engine, file));
        addEffect(bursts_.back(), kSceneCentre, AtEntry::Stop);
    }
    bubbles_ = eng::ParticleSystem::create(engine, "particles/bubble.plist");
    addEffect(bubbles_, kBubblesOnHair, AtEntry::Stop);
}

// Finds the burst whose file name has the same text, in a linear search over the eight names.
// bursts_ must already be filled, since the result is read by index.
std::shared_ptr<eng::ParticleSystem> GamePlaySceneFarmHouseSpa::effect(const char* file) const {
    for (size_t i = 0; i < kBurstFiles.size(); ++i) {
        // The string_view makes this compare characters; two plain const char* would compare
        // addresses. It also means file must not be null.
        if (std::string_view(kBurstFiles[i]) == file) return bursts_[i];
    }
    // With asserts compiled out, an unknown name falls through to the first burst.
    assert(false && "every burst of the steps is one of the eight");
    return bursts_[0];
}

eng::Node* GamePlaySceneFarmHouseSpa::part(std::string_view name) const {
    // Gives null before the scene root exists as well as for an unknown name.
    return sceneRoot() ? sceneRoot()->getChildByName(name) : nullptr;
}

eng::Node* GamePlaySceneFarmHouseSpa::girl1Layer(std::string_view path) const {
    return layer1(path);
}

eng::Node* GamePlaySceneFarmHouseSpa::girl2Layer(std::string_view path) const {
    return layer2(path);
}

// Prefixes the bones that lead to the face, so "HairsBone/HairSoap" is sought as
// "CentrBone/FaceBone/HairsBone/HairSoap". Until lookUpParts() has set kid1_ the answer is null,
// so layers must not be fetched earlier.
eng::Node* GamePlaySceneFarmHouseSpa::layer1(std::string_view path) const {
    // The path is copied into a std::string because a string_view cannot be added to a literal
    // with +.
    return kid1_ ? kid1_->findByPath("CentrBone/FaceBone/" + std::string(path)) : nullptr;
}

// Works as layer1() does, on the second girl's close-up, and depends on kid2_ in the same way.
eng::Node* GamePlaySceneFarmHouseSpa::layer2(std::string_view path) const {
    return kid2_ ? kid2_->findByPath("CentrBone/FaceBone/" + std::string(path)) : nullptr;
}

// The order inside matters: the close-ups are found first, then their layers are reset, then the
// rubbing steps are registered with those layers, and last the tap table is built from the
// registered steps.
void GamePlaySceneFarmHouseSpa::lookUpParts() {
    eng::Node& root = *sceneRoot();
    eng::SceneReader& scenes = game_.engine.scenes();
    // Every named part is looked up once here, so a missing one is logged at creation.
    for (const char* name :
         {"Girl1",        "Girl2",       "eyeRemover",  "skinRemover",   "soap",
          "shower",       "towel",       "towel1",      "comb",          "comb1",
          "HairDummy",    "skinDummy_0", "skinDummy_1", "skinDummy",     "dummyTowel",
          "LinesRemover", "DummySoap",   "Soap_1",      "pimpleRemover", "DummyFace"}) {
        sceneChild(root, kPrefix, name);
    }
    handdown_ = sceneChild(root, kPrefix, "handdown");
    // The part that is tapped and dragged in step 8 is a child of the hand scene, not of the root,
    // so part() is not used for it.
    if (handdown_) handdown1_ = sceneChild(*handdown_, kPrefix, "handdown1");
    handTimeline_ = runOwnTimeline(scenes, handdown_, "handdown");
    poolTimeline_ =
        runOwnTimeline(scenes, sceneChild(root, kPrefix, "FarmHousePool"), "FarmHousePool");
    // Each tuple carries the address of a timeline member, so the assignment in the loop body
    // fills girl1InPool_ and then girl2InPool_. A missing girl passes a null node on instead of
    // being searched for her kit.
    for (auto [girl, kit, timeline] :
         {std::tuple{"Girl1", "Kid1", &girl1InPool_}, std::tuple{"Girl2", "Kid2", &girl2InPool_}}) {
        eng::Node* inPool = part(girl);
        *timeline =
            runOwnTimeline(scenes, inPool ? sceneChild(*inPool, kPrefix, "Kid") : nullptr, kit);
    }
    kid1_ = sceneChild(root, kPrefix, "Kid1Spa");
    kid1Timeline_ = runOwnTimeline(scenes, kid1_, "Kid1Spa");
    kid2_ = sceneChild(root, kPrefix, "Kid2Spa");
    kid2Timeline_ = runOwnTimeline(scenes, kid2_, "Kid2Spa");

    // The creation states: both close-ups and the tools in use hidden, every mark and layer
    // as it is before the treatment.
    auto now = steps_.now();
    // towel1 and comb1 are the twins held during a rub. Picking a tool up hides the one on the
    // table and shows its twin, so exactly one of each pair should be visible from the start.
    now.hide(kid1_).hide(kid2_).hide(part("towel1")).hide(part("comb1"));
    for (const char* mark : {"skin_0", "skin_1", "skin", "HairsBone/RoughHair"}) {
        now.opacity(layer1(mark), 255);
    }
    // Foam is built up by rubbing and therefore starts at 0, unlike the marks above, which are
    // rubbed down from 255. The drops stay at 0 until the shower step raises them.
    now.opacity(layer1("HairsBone/HairSoap"), 0).opacity(layer1("drops"), 0);
    now.show(layer1("HairsBone/dust_1")).show(layer1("HairsBone/dust_2"));
    for (const char* mark : {"pimple", "pimple_0", "pimple_1", "pimple_2", "Lines1", "Lines2",
                             "dust", "dust_20", "dust_21"}) {
        now.opacity(layer2(mark), 255);
    }
    // FaceDrops is raised to 255 when the face soap is finished, and the second towel step then
    // rubs it away.
    now.opacity(layer2("FaceDrops"), 0).opacity(layer2("BubblesBone/bubble_0"), 0);

    // Comes after kid1_ and kid2_ are set, because the steps keep the layer pointers they are
    // given here, and before the table below, whose tapRow() entries ask for steps added by this
    // call.
    addRubbingSteps();
    // The tap table, in the order the steps are tested.
    taps_ = {
        {1, part("Girl1"), [this] { pickFirstGirl(); }},
        {2, part("eyeRemover"), [this] { eyebrow(2); }, true},
        {3, part("eyeRemover"), [this] { eyebrow(3); }, true},
        tools_.tapRow(4),
        tools_.tapRow(5),
        tools_.tapRow(6),
        {7, part("soap"), [this] { soapOnHair(); }},
        tools_.tapRow(8),
        {9, part("shower"), [this] { showerHair(); }},
        tools_.tapRow(10),
        tools_.tapRow(11),
        {12, part("Girl2"), [this] { pickSecondGirl(); }},
        {13, part("LinesRemover"), [this] { faceLine(13); }},
        {14, part("LinesRemover"), [this] { faceLine(14); }},
        tools_.tapRow(15),
        {16, part("shower"), [this] { showerFace(); }},
        tools_.tapRow(17),
        {18, part("pimpleRemover"), [this] { pimple(18); }},
        {19, part("pimpleRemover"), [this] { pimple(19); }},
        {20, part("pimpleRemover"), [this] { pimple(20); }},
        {21, part("pimpleRemover"), [this] { pimple(21); }},
    };
}

// The pool ripples, the first girl shines, and 2 s later the hand points at her.
void GamePlaySceneFarmHouseSpa::opening() {
    // These three loops run on timelines of their own, so they can go on while the main timeline
    // changes from step to step.
    steps_.now()
        .loop(poolTimeline_, "Pool")
        .loop(girl1InPool_, "Breathing")
        .loop(girl2InPool_, "Breathing");
    // Step 1 is ready 0.2 s after the opening; the hand follows at 0.2 + 2.0 = 2.2 s.
    steps_.on(this)
        .wait(0.2)
        .loop(mainTimeline(), "Blinking")
        .ready(1)
        .wait(2.0)
        .point(hand(), kHandAtGirl1, kGirlBob);
}

std::optional<bool> GamePlaySceneFarmHouseSpa::touchTargets(eng::Vec2 point) {
    // A step that fires claims the touch, so home and next under a tool left lying on them
    // are not tested.
    if (steps_.tap(*this, point, taps_)) return true;
    // No step fired, so the touch is left for the frame to test against its other targets.
    return std::nullopt;
}

std::vector<const eng::Node*> GamePlaySceneFarmHouseSpa::readyTargets() const {
    std::vector<const eng::Node*> out = steps_.readyTargets(taps_);
    // A rubbing step involves two places, the tool to pick up and the area to rub it over, so the
    // areas are added to the tap targets.
    for (const eng::Node* area : tools_.readyAreas()) out.push_back(area);
    return out;
}

// Only the rubbing tools follow a moving finger; tap steps are decided when the touch begins.
void GamePlaySceneFarmHouseSpa::touchMoved(eng::Vec2 point) {
    tools_.touchMoved(point);
}

void GamePlaySceneFarmHouseSpa::touchEnded(eng::Vec2) {
    tools_.touchEnded();
}

// Step 1: the first girl comes up to the table; the tweezers shine.
void GamePlaySceneFarmHouseSpa::pickFirstGirl() {
    // What must answer the tap at once goes into now(); the sequence below carries the delayed
    // part. Step 2 becomes ready at 0.2 + 2.0 + 1.0 = 3.2 s.
    steps_.now()
        .sound("sounds/completion.mp3")
        .burst(touchEffect())
        .hide(hand())
        .frame(mainTimeline(), 0)
        .hide(part("Girl1"))
        .notReady(1);
    steps_.on(this)
        .wait(0.2)
        .show(kid1_)
        .burst(shine_)
        .play(mainTimeline(), "TableIn")
        .wait(2.0)
        .loop(kid1Timeline_, "Breathing")
        .wait(1.0)
        .loop(mainTimeline(), "btn1")
        .ready(2);
}

// Steps 2 and 3: the tweezers pluck one eyebrow each.
void GamePlaySceneFarmHouseSpa::eyebrow(int step) {
    // The step is closed at once, before its first wait, so a second tap during the animation
    // cannot start it again. The other tap handlers do the same.
    steps_.now().notReady(step);
    if (step == 2) {
        // The brow is hidden at 1.0 + 0.5 + 0.3 = 1.8 s, timed to the running move, so a change to
        // the animation's length needs these waits changed too. Step 3 is ready at 4.6 s.
        steps_.on(part("eyeRemover"))
            .wait(1.0)
            .play(mainTimeline(), "eyeRemoverMove")
            .wait(0.5)
            .sound("sounds/dragg.mp3")
            .wait(0.3)
            .hide(layer1("EyeBrosBone/eyeBro"))
            .burst(effect("particles/explosion_1.plist"))
            .wait(0.8)
            .wait(2.0)
            .loop(mainTimeline(), "btn1")
            .ready(3);
    } else {
        // The brow goes at 1.8 s here as well, but step 4 is ready sooner, at 3.8 s, and the main
        // timeline changes to the loop that belongs to the skin marks.
        steps_.on(part("eyeRemover"))
            .wait(1.0)
            .play(mainTimeline(), "eyeRemoverMove2")
            .wait(0.6)
            .sound("sounds/dragg.mp3")
            .wait(0.2)
            .hide(layer1("EyeBrosBone/eyeBro_1"))
            .burst(effect("particles/explosion_2.plist"))
            .sound("sounds/exp3.mp3")
            .wait(2.0)
            .ready(4)
            .loop(mainTimeline(), "btn2");
    }
}

// Step 7: the bottle pours soap on the hair, six drops, then the soaping hand shines.
void GamePlaySceneFarmHouseSpa::soapOnHair() {
    steps_.now().notReady(7);
    // Held in a variable so that the loop can append to the same sequence.
    StepSequence s = steps_.on(this);
    // The first drop sounds at 2.2 s. The loop adds five more, one second apart, up to 7.2 s, and
    // step 8 is ready at 8.2 s.
    s.wait(0.2).play(mainTimeline(), "soapMove").wait(2.0).sound("sounds/drop.mp3");
    for (int i = 0; i < 5; ++i) s.wait(1.0).sound("sounds/drop.mp3");
    s.wait(1.0)
        .sound("sounds/completion.mp3")
        .burst(effect("particles/explosion4.plist"))
        .loop(handTimeline_, "handdown")
        .ready(8);
}

// Step 9: the shower rinses the foam off and leaves drops on the hair.
void GamePlaySceneFarmHouseSpa::showerHair() {
    // Step 8 leaves this layer at 255, from where the rinse takes it down in jumps: 150 at 2.5 s,
    // 50 at 5.0 s and 0 at 6.2 s.
    eng::Node* foam = layer1("HairsBone/HairSoap");
    steps_.now().notReady(9);
    // The drops appear at 5.0 s while some foam is still visible, and they are the layer that
    // towel step 10 wipes. That step is ready at 7.2 s, when the foam has gone.
    steps_.on(part("shower"))
        .play(mainTimeline(), "showerMove")
        .wait(1.5)
        .sound("sounds/shower.mp3")
        .wait(1.0)
        .opacity(foam, 150)
        .sound("sounds/shower.mp3")
        .wait(2.5)
        .opacity(foam, 50)
        .opacity(layer1("drops"), 255)
        .sound("sounds/completion.mp3")
        .burst(effect("particles/explosionN.plist"))
        .wait(1.2)
        .opacity(foam, 0)
        .sound("sounds/exp5.mp3")
        .wait(1.0)
        .loop(mainTimeline(), "btn4")
        .ready(10);
}

// Step 12: the second girl comes up to the table; the line remover shines.
void GamePlaySceneFarmHouseSpa::pickSecondGirl() {
    // The swap from the pool figure to the close-up happens at once here, whereas the first girl's
    // close-up waits 0.2 s.
    steps_.now()
        .hide(hand())
        .notReady(12)
        .hide(part("Girl2"))
        .show(kid2_)
        .burst(shine_)
        .sound("sounds/completion.mp3");
    steps_.on(kid2_)
        .wait(1.0)
        .play(mainTimeline(), "TableIn_2")
        .wait(1.0)
        .loop(kid2Timeline_, "Breathing")
        .wait(2.0)
        .loop(mainTimeline(), "blink1")
        .ready(13);
}

// Steps 13 and 14: the sponge wipes one face line each away.
void GamePlaySceneFarmHouseSpa::faceLine(int step) {
    // Both branches fade a line through 240 and 150 to 0, but with different waits: the first line
    // is gone at 3.0 s, the second at 2.4 s.
    steps_.now().notReady(step);
    if (step == 13) {
        eng::Node* line = layer2("Lines1");
        steps_.on(part("LinesRemover"))
            .wait(1.0)
            .play(mainTimeline(), "LinesRemove1")
            .opacity(line, 240)
            .wait(1.0)
            .opacity(line, 150)
            .sound("sounds/selection.mp3")
            .burst(effect("particles/expN1.plist"))
            .wait(1.0)
            .opacity(line, 0)
            .loop(mainTimeline(), "blink1")
            .ready(14);
    } else {
        eng::Node* line = layer2("Lines2");
        steps_.on(part("LinesRemover"))
            .wait(1.0)
            .play(mainTimeline(), "LinesRemove2")
            .opacity(line, 240)
            .wait(1.2)
            .opacity(line, 150)
            .sound("sounds/selection.mp3")
            .burst(effect("particles/expN3.plist"))
            .wait(0.2)
            .opacity(line, 0)
            .sound("sounds/exp6.mp3")
            .wait(1.0)
            .loop(mainTimeline(), "blink2")
            .ready(15);
    }
}

// Step 16: the shower rinses the face foam and leaves drops on the face.
void GamePlaySceneFarmHouseSpa::showerFace() {
    // Starts at 255 from step 15 and is rinsed to 150 at 3.0 s, 50 at 5.5 s and 0 at 6.7 s. Step
    // 17 is ready at 6.9 s.
    eng::Node* foam = layer2("BubblesBone/bubble_0");
    steps_.now().notReady(16);
    steps_.on(part("shower"))
        .play(mainTimeline(), "showerMove2")
        .wait(1.5)
        .sound("sounds/shower.mp3")
        .wait(1.5)
        .opacity(foam, 150)
        .sound("sounds/shower.mp3")
        .wait(2.5)
        .opacity(foam, 50)
        .opacity(layer2("FaceDrops"), 255)
        .sound("sounds/completion.mp3")
        .burst(effect("particles/explosion.plist"))
        .wait(1.2)
        .opacity(foam, 0)
        .wait(0.2)
        .loop(mainTimeline(), "blink5")
        .ready(17);
}

// Steps 18 to 21: the cream takes one pimple each; after the last the girl goes back to the
// pool and the next button sways.
void GamePlaySceneFarmHouseSpa::pimple(int step) {
    // One row holds everything in which the four pimple steps differ.
    struct Pimple {
        const char* layer;
        const char* animation;
        const char* sound;
        const char* burst;
    };
    // The last row has no burst, because step 21 ends with the shine instead.
    static constexpr std::array<Pimple, 4> kPimples = {{
        {"pimple", "Pimple1", "sounds/exp3.mp3", "particles/explosion4.plist"},
        {"pimple_0", "Pimple2", "sounds/completion.mp3", "particles/explosion1.plist"},
        {"pimple_1", "Pimple3", "sounds/completion.mp3", "particles/explosionN.plist"},
        {"pimple_2", "Pimple4", "sounds/completion.mp3", nullptr},
    }};
    // Step 18 maps to row 0 and step 21 to row 3; at() throws for a step outside that range.
    const Pimple& p = kPimples.at(static_cast<size_t>(step - 18));
    eng::Node* spot = layer2(p.layer);
    // Sounds still playing from the step before are cut, so they do not run into this one.
    steps_.now().stopSounds().notReady(step);
    StepSequence s = steps_.on(part("pimpleRemover"));
    s.wait(0.5)
        .play(mainTimeline(), p.animation)
        .wait(1.0)
        .opacity(spot, 100)
        .sound("sounds/pimple.mp3")
        .wait(0.5)
        .opacity(spot, 0)
        .sound(p.sound);
    // The test also keeps the null burst of the last row away from effect(), which cannot take
    // one. For steps 18 to 20 the next step is ready at 0.5 + 1.0 + 0.5 + 2.0 = 4.0 s.
    if (step < 21) {
        s.burst(effect(p.burst)).wait(2.0).loop(mainTimeline(), "blink3").ready(step + 1);
        return;
    }
    // The girl leaves the table at 3.0 s and is swapped for her pool figure at 4.0 s, when
    // finished_ is set too. No further step is made ready; the next button starts to sway at 5.0
    // s.
    s.wait(1.0)
        .play(mainTimeline(), "TableOut_2")
        .sound("sounds/exp6.mp3")
        .wait(1.0)
        .hide(kid2_)
        .show(part("Girl2"))
        .sound("sounds/congratulation2.mp3")
        .burst(shine_)
        .then([this] { finished_ = true; })
        .wait(1.0)
        .sway(nextButton(), {8, -1}, 0.5f);
}

// Registers one of steps 4 to 6, which share the remover and differ in the area, the layer to fade
// and the place the hand points at. Each change takes 5 off the opacity, so a mark going from 255
// passes 25 after 46 changes and is done at 20 after 47.
void GamePlaySceneFarmHouseSpa::addSkinMark(int step, eng::Node* area, eng::Node* layer,
                                            eng::Vec2 mark,
                                            const std::shared_ptr<eng::ParticleSystem>& burst) {
    // Step 6 is the last mark, after which the soap bottle is prompted instead of the remover.
    const bool last = step == 6;
    tools_.add({
        .step = step,
        .tapped = part("skinRemover"),
        .area = area,
        .layer = layer,
        .change = -5,
        .done = below(21),
        .rubSound = "sounds/rubbing.mp3",
        .pickedUp =
            [this, mark] { steps_.now().frame(mainTimeline(), 190).point(hand(), mark, kMarkBob); },
        .following = [this] { steps_.now().hide(hand()); },
        .finished =
            [this, last, burst] {
                // The lambda holds its own copy of the shared pointer, so the burst remains valid
                // after addSkinMark() has returned.
                steps_.now().sound(last ? "sounds/exp4.mp3" : "sounds/completion.mp3").burst(burst);
            },
        .followUp =
            [this, step, last](StepSequence& s) {
                s.moveTo(0.2, kSkinRemoverRest);
                if (last) {
                    // Step 7 is ready as soon as the remover is back, and the prompt changes 0.2 s
                    // later.
                    s.ready(7).wait(0.2).loop(mainTimeline(), "btn6");
                } else {
                    s.wait(0.2).ready(step + 1).loop(mainTimeline(), "btn2");
                }
            },
        // The remover stays where it was let go and the hand shows the mark again; let go on
        // the sound toggle, which takes every touch there, it goes back to the table.
        .lifted =
            [this] {
                // btn2 is the loop that prompts steps 4 to 6, so an early lift brings back the
                // prompt that was showing before the pick-up. The cues of the other tools follow
                // the same rule with their own loops.
                steps_.now().show(hand()).loop(mainTimeline(), "btn2");
                eng::Node* remover = part("skinRemover");
                if (RubTools::overlaps(remover, soundToggle())) {
                    steps_.on(remover, RubTools::kToolTag).moveTo(0.2, kSkinRemoverRest);
                }
            },
    });
}

// The rubbing steps, in the order a move and a lift visit them.
void GamePlaySceneFarmHouseSpa::addRubbingSteps() {
    addSkinMark(4, part("skinDummy_0"), layer1("skin_0"), {486.49f, 475.34f},
                effect("particles/explosion1.plist"));
    addSkinMark(5, part("skinDummy_1"), layer1("skin_1"), {401.66f, 500},
                effect("particles/explosion4.plist"));
    addSkinMark(6, part("skinDummy"), layer1("skin"), {330.2f, 455.76f},
                effect("particles/explosionN.plist"));

    // Read at creation, while the glove still lies in its original place; once it has been
    // dragged, its position no longer tells where it belongs. A missing glove gives the zero
    // position, used only as a plain value.
    const eng::Vec2 handRest = handdown1_ ? handdown1_->position() : eng::Vec2{};
    tools_.add({
        .step = 8,
        .tapped = handdown1_,
        .area = part("HairDummy"),
        .layer = layer1("HairsBone/HairSoap"),
        .change = +1,
        .done = atLeast(200),
        .doneOpacity = 255,
        .rubSound = "sounds/soap.mp3",
        .rubExtra = [this] { steps_.now().burst(bubbles_); },
        .pickedUp = [this] { steps_.now().frame(handTimeline_, 20); },
        .finished =
            [this, handRest] {
                // The bubbles are restarted by rubExtra during the rub, so they have to be stopped
                // here. The dust is hidden in the same moment, when the foam covers the hair.
                steps_.now()
                    .stopEffect(bubbles_)
                    .sound("sounds/completion.mp3")
                    .burst(effect("particles/expN1.plist"))
                    .hide(layer1("HairsBone/dust_1"))
                    .hide(layer1("HairsBone/dust_2"));
                // The glove goes back to the table rather than hang over the hair.
                steps_.on(handdown1_, RubTools::kToolTag).moveTo(0.2, handRest);
            },
        .followUpOn = layer1("HairsBone/HairSoap"),
        // The shower is ready only once the foam is done, so a rinse cannot be undone.
        .followUp =
            [this](StepSequence& s) {
                // The hand's timeline is put back to frame 0, since the pick-up left it at frame
                // 20.
                s.frame(handTimeline_, 0).loop(mainTimeline(), "btn5").ready(9);
            },
        // Let go on the sound toggle, the glove goes back to the table as the remover does.
        .lifted =
            [this, handRest] {
                if (RubTools::overlaps(handdown1_, soundToggle())) {
                    steps_.on(handdown1_, RubTools::kToolTag).moveTo(0.2, handRest);
                }
            },
        .returnOn = handdown_,
        .cue =
            [this](StepSequence& s) {
                // After an early lift the timeline first plays on from frame 20, where the pick-up
                // had set it, and returns to its prompting loop 0.5 s later.
                s.playFrom(handTimeline_, 20).wait(0.5).loop(handTimeline_, "handdown");
            },
    });

    // Builds the two towel steps, 10 and 17, which differ in the drops they wipe, the burst, the
    // follow-up and the loop to return to after an early lift. The drops start at 255 and lose 1
    // with each change, so this takes far more rubbing than a skin mark.
    auto towelStep = [this](int step, eng::Node* drops, const char* burst, StepScript done,
                            const char* cueOnLift) {
        tools_.add({
            .step = step,
            .tapped = part("towel"),
            .dragged = part("towel1"),
            .area = part("dummyTowel"),
            .layer = drops,
            .change = -1,
            .done = below(21),
            .rubSound = "sounds/towel.mp3",
            .pickedUp = [this] { steps_.now().hide(part("towel")).show(part("towel1")); },
            .finished =
                [this, burst, step] {
                    // Both branches have the same two effects and differ only in their order.
                    if (step == 10) {
                        steps_.now().sound("sounds/completion.mp3").burst(effect(burst));
                    } else {
                        steps_.now().burst(effect(burst)).sound("sounds/completion.mp3");
                    }
                },
            .followUp = std::move(done),
            .rest = kTowelRest,
            .cue =
                [this, cueOnLift](StepSequence& s) {
                    // An early lift has to undo the swap made at the pick-up, or the table would
                    // stay empty and the tapped towel could not be seen.
                    s.hide(part("towel1")).show(part("towel")).loop(mainTimeline(), cueOnLift);
                },
        });
    };
    towelStep(
        10, layer1("drops"), "particles/explosion.plist",
        [this](StepSequence& s) {
            // The held towel moves home before the pair is swapped, so the exchange takes place at
            // the resting spot and does not show as a jump.
            s.moveTo(0.2, kTowelRest)
                .show(part("towel"))
                .hide(part("towel1"))
                .loop(mainTimeline(), "btn3")
                .ready(11);
        },
        "btn4");

    tools_.add({
        .step = 11,
        .tapped = part("comb"),  // the comb on show; its twin is the one held
        .dragged = part("comb1"),
        .area = part("HairDummy"),
        .layer = layer1("HairsBone/RoughHair"),
        .change = -2,
        .done = below(21),
        .rubSound = "sounds/comb.mp3",
        .pickedUp = [this] { steps_.now().hide(part("comb")).show(part("comb1")); },
        .finished =
            [this] {
                steps_.now().burst(effect("particles/expN1.plist")).sound("sounds/exp6.mp3");
            },
        // The first girl goes back to the pool and the hand points at the second.
        .followUp =
            [this](StepSequence& s) {
                // The comb goes home first, then the girl leaves: her close-up is swapped for the
                // pool figure at 0.2 + 1.0 + 1.0 = 2.2 s, and step 12 is ready at 4.2 s together
                // with the pointing hand.
                s.moveTo(0.2, kCombRest)
                    .play(mainTimeline(), "empty")
                    .hide(part("comb1"))
                    .show(part("comb"))
                    .wait(1.0)
                    .play(mainTimeline(), "TableOut")
                    .wait(1.0)
                    .hide(kid1_)
                    .show(part("Girl1"))
                    .burst(effect("particles/explosion_2.plist"))
                    .sound("sounds/completion.mp3")
                    .wait(2.0)
                    .point(hand(), kHandAtGirl2, kGirlBob)
                    .ready(12);
            },
        .rest = kCombRest,
        .cue =
            [this](StepSequence& s) {
                // btn3 is the loop that the towel step ended on, so the comb is prompted again as
                // before the pick-up.
                s.hide(part("comb1")).show(part("comb")).loop(mainTimeline(), "btn3");
            },
    });

    // The foam rises by 1 with each change from 0 and counts as done at 220; doneOpacity then
    // makes it fully opaque, which gives the shower step its starting value of 255.
    tools_.add({
        .step = 15,
        .tapped = part("DummySoap"),
        .dragged = part("Soap_1"),
        .area = part("DummyFace"),
        .layer = layer2("BubblesBone/bubble_0"),
        .change = +1,
        .done = atLeast(220),
        .doneOpacity = 255,
        .rubSound = "sounds/soap.mp3",
        .rubExtra = [this] { steps_.now().burstAt(bubbles_, kBubblesOnFace); },
        .pickedUp = [this] { steps_.now().play(mainTimeline(), "emptySoap"); },
        .finished =
            [this] {
                // The three dust layers are cleared under the finished foam, so the rinse in step
                // 16 uncovers a face without them.
                steps_.now()
                    .stopEffect(bubbles_)
                    .sound("sounds/completion.mp3")
                    .burst(effect("particles/explosion4.plist"))
                    .opacity(layer2("dust"), 0)
                    .opacity(layer2("dust_21"), 0)
                    .opacity(layer2("dust_20"), 0)
                    .opacity(layer2("FaceDrops"), 255);
            },
        .followUp =
            [this](StepSequence& s) {
                // The soap is back at its resting place at 0.4 s, and only then are the shower's
                // prompt and step 16 started.
                s.wait(0.2).moveTo(0.2, kFaceSoapRest).loop(mainTimeline(), "blink4").ready(16);
            },
        .rest = kFaceSoapRest,
        .cue = [this](StepSequence& s) { s.loop(mainTimeline(), "blink2"); },
    });

    // Uses the same towel pair again, on the face drops. blink5 is the loop the face shower ended
    // on, as btn4 is for the hair.
    towelStep(
        17, layer2("FaceDrops"), "particles/explosion_2.plist",
        [this](StepSequence& s) {
            // Has the same swap at the resting spot as step 10, with 0.2 s more before the cream
            // is prompted and step 18 is ready.
            s.moveTo(0.2, kTowelRest)
                .show(part("towel"))
                .hide(part("towel1"))
                .wait(0.2)
                .loop(mainTimeline(), "blink3")
                .ready(18);
        },
        "blink5");
}

}  // namespace bm
