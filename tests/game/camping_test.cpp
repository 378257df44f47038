// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The camping cookout headless: what creation and entry build, the opening, a whole play from the
// map to the next button tapping each target where it is drawn, the targets that serve two steps,
// grill taps that are not ready, the fire loop, where the hint hand hides, leaving at any moment,
// the scripted play, and the layout of the targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "audio.h"
#include "engine.h"
#include "harness.h"
#include "menu.h"
#include "menus/scene_frame.h"
#include "particles.h"
#include "promo/promotion.h"
#include "scenes/camping.h"
#include "script.h"
#include "sprite.h"
#include "store.h"
#include "timeline.h"

namespace {

using bm::GamePlaySceneCamping;
using Part = GamePlaySceneCamping::Part;

constexpr double kFrame = 1.0 / 30.0;
constexpr double kSlack = kFrame + 0.002;
const eng::Vec2 kCross{600, 130};
const char* const kName = "GamePlaySceneCamping";
const std::string kFire = "sounds/fire.mp3";
// What a touch that reaches no ready step gives: the scene's one click (the closed big banner
// plays nothing).
const std::vector<std::string> kOnlyFeedback = {"sounds/selection.mp3"};

// One step of the play: its target, how long after its tap the next step is ready, and a sound
// of its sequence that shows it ran.
struct StepCase {
    int step;
    const char* target;
    double nextReadyAfter;  // seconds from the tap
    const char* cue;
};

const std::vector<StepCase>& stepCases() {
    static const std::vector<StepCase> cases = {
        {1, "DummyStick", 10.0, "sounds/careful.mp3"},
        {2, "DummyFish", 0.0, "sounds/completion.mp3"},
        {3, "DummyGirl", 1.0, "sounds/completion.mp3"},
        {4, "DummyStick", 10.0, "sounds/careful.mp3"},
        {5, "DummyFish", 10.0, "sounds/doYou.mp3"},
        {6, "fish1", 3.2, "sounds/pan.mp3"},
        {7, "Oil", 6.0, "sounds/completion.mp3"},
        {8, "Salt", 5.0, "sounds/salt.mp3"},
        {9, "BlackPaper", 5.0, "sounds/salt2.mp3"},
        {10, "Spoon", 4.0, "sounds/doYou.mp3"},
        {11, "Pump", 9.0, "sounds/burner.mp3"},
        {12, "Fried1", 1.0, "sounds/completion.mp3"},
        {13, "YellowFish", 1.2, "sounds/completion.mp3"},
        {14, "Oil", 6.0, "sounds/completion.mp3"},
        {15, "Salt", 3.5, "sounds/salt.mp3"},
        {16, "BlackPaper", 13.5, "sounds/fry.mp3"},
        {17, "Fried2", 5.0, "sounds/congratulation2.mp3"},
    };
    return cases;
}

int count(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
}

// The cookout started on its own, as the map leaves it.
struct CampRun {
    CampRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
        h.start(GamePlaySceneCamping::createScene(h.game()));
        camp = dynamic_cast<GamePlaySceneCamping*>(h.find(kName));
    }
    ~CampRun() { bm::Promotion::release(h.game()); }

    // Closes the big banner and lets the wait notice it (step 1 is ready by then).
    void passBanner() {
        h.advance(0.6);
        h.tap(kCross);
        h.advance(2.6);
        ASSERT_FALSE(camp->bannerWaiting());
        ASSERT_TRUE(camp->steps().ready(1));
        for (int f = 0; f < 300 && camp->interstitialOverlay(); ++f) h.frames(1);
    }
    eng::Vec2 at(const char* name) const { return h.centreOf(*camp->part(name)); }
    // Taps the target of step `c` and waits until the next step is ready.
    void play(const StepCase& c) {
        ASSERT_TRUE(camp->steps().ready(c.step)) << c.step;
        h.tap(at(c.target));
        h.advance(c.nextReadyAfter + kSlack);
    }
    // Plays steps 1 .. last.
    void playTo(int last) {
        for (const StepCase& c : stepCases()) {
            if (c.step > last) break;
            play(c);
        }
    }

    bmtest::Harness h;
    GamePlaySceneCamping* camp = nullptr;
};

}  // namespace

TEST(Camping, CreationAndEntryBuildTheSceneAndTheOpeningReadiesTheFirstCast) {
    CampRun r;
    ASSERT_NE(r.camp, nullptr);
    GamePlaySceneCamping& c = *r.camp;
    EXPECT_EQ(c.sceneRoot()->localZOrder(), 1);
    EXPECT_EQ(c.exitDialog(), nullptr);
    EXPECT_EQ(c.homeButton()->position(), (eng::Vec2{90, 885}));
    EXPECT_EQ(c.nextButton()->position(), (eng::Vec2{200, 885}));
    for (Part p : {Part::Teacher, Part::Girl1, Part::Girl2, Part::Grill, Part::Stove,
                   Part::JumpingFish, Part::Pump}) {
        ASSERT_NE(c.timeline(p), nullptr) << static_cast<int>(p);
        EXPECT_GT(c.timeline(p)->boundTracks(), 0u) << static_cast<int>(p);
        EXPECT_FALSE(c.timeline(p)->isPlaying()) << static_cast<int>(p);
    }
    // Every effect emits from entry: the touch feedback at the centre on 6, the shine and the
    // five bursts on 8.
    int effects = 0;
    for (const auto& child : c.children()) {
        auto* e = dynamic_cast<eng::ParticleSystem*>(child.get());
        if (!e) continue;
        ++effects;
        EXPECT_TRUE(e->isEmitting());
        const bool touch = e == c.touchEffect();
        const bool shine = e == c.shine();
        EXPECT_EQ(e->localZOrder(), touch ? 6 : 8);
        EXPECT_EQ(e->position(), shine ? (eng::Vec2{317, 300}) : (eng::Vec2{320, 480}));
    }
    EXPECT_EQ(effects, 7);
    // The creation states.
    EXPECT_FALSE(c.part("FishStick2")->isVisible());
    EXPECT_FALSE(c.part("FishStick21")->isVisible());
    EXPECT_TRUE(c.part("FishStick")->isVisible());
    EXPECT_FALSE(c.part("fish1")->isVisible());
    EXPECT_FALSE(c.part("YellowFish")->isVisible());
    EXPECT_FALSE(c.part("oil")->isVisible());
    EXPECT_EQ(c.part("Fried1")->opacity(), 0);
    EXPECT_EQ(c.part("Fried2")->opacity(), 0);
    for (int s = 1; s <= GamePlaySceneCamping::kSteps; ++s) EXPECT_FALSE(c.steps().ready(s));

    // 1 s after the entry transition the cast breathes and the table comes; 2 s later the
    // lake's fish jumps, the stick is ready and the hand points at it.
    r.h.advance(1.0 - kFrame);
    EXPECT_FALSE(c.mainTimeline()->isPlaying());
    r.h.advance(2 * kFrame);
    EXPECT_EQ(c.mainTimeline()->animationName(), "TableIn");
    for (Part p : {Part::Teacher, Part::Girl1, Part::Girl2}) {
        EXPECT_EQ(c.timeline(p)->animationName(), "Breathing");
    }
    EXPECT_FALSE(c.timeline(Part::JumpingFish)->isPlaying());
    r.h.advance(2.0);
    EXPECT_EQ(c.timeline(Part::JumpingFish)->animationName(), "FishJump");
    EXPECT_TRUE(c.steps().ready(1));
    EXPECT_TRUE(c.hand().visible());
    EXPECT_NEAR(c.hintHand()->position().x, 314, 1.5);
    EXPECT_NEAR(c.hintHand()->position().y, 738, 10.5);
}

// While the big banner may still show, a touch has no effect at all, not even the feedback.
TEST(Camping, TouchesDuringTheBannerWaitDoNothing) {
    CampRun r;
    r.h.advance(3.2);  // the stick would be ready, but the banner is still up
    ASSERT_TRUE(r.camp->bannerWaiting());
    const double t = r.h.now();
    r.h.tap(r.at("DummyStick"));
    r.h.tap(r.camp->nextButton()->position());
    r.h.advance(0.5);
    for (const eng::TraceRecord& rec : r.h.trace().records()) {
        if (rec.time < t - 0.001) continue;
        EXPECT_NE(rec.fields.count("file") ? rec.fields.at("file") : "",
                  "particles/new/ExStar1.plist");
        EXPECT_NE(rec.fields.count("file") ? rec.fields.at("file") : "", "sounds/stick.mp3");
    }
    EXPECT_TRUE(r.camp->steps().ready(1));
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
}

// The whole cookout as a child plays it: from the main menu to the map, into the camp, each
// ready target tapped where it is drawn, then the swaying next button leads to the zoo.
TEST(Camping, PlaysFromTheMapToTheNextButton) {
    bmtest::Harness h;
    h.launch();
    h.advance(9);
    ASSERT_EQ(h.scenesEntered().back(), "MainMenu");
    h.tap({290, 250});
    h.advance(1);
    h.tap(kCross);
    h.advance(2);
    eng::Node* camp = h.find("GamePlaySceneLevelSelection/SelectionScene/Camping");
    ASSERT_NE(camp, nullptr);
    h.tap(h.centreOf(*camp));
    h.advance(0.6);
    ASSERT_EQ(h.scenesEntered().back(), kName);
    auto* c = dynamic_cast<GamePlaySceneCamping*>(h.find(kName));
    ASSERT_NE(c, nullptr);
    h.tap(kCross);
    h.advance(3);
    ASSERT_TRUE(c->steps().ready(1));
    for (int f = 0; f < 300 && c->interstitialOverlay(); ++f) h.frames(1);

    for (const StepCase& s : stepCases()) {
        SCOPED_TRACE("step " + std::to_string(s.step));
        ASSERT_TRUE(c->steps().ready(s.step));
        const double tapped = h.now();
        h.touchDown(h.centreOf(*c->part(s.target)));
        h.frames(1);  // the touch is handled at the start of this frame
        const double handled = tapped;
        EXPECT_FALSE(c->steps().ready(s.step));
        h.touchUp(h.centreOf(*c->part(s.target)));
        if (s.step < GamePlaySceneCamping::kSteps) {
            // The next step becomes ready after the step table's time, and it alone.
            const int next = s.step + 1;
            while (!c->steps().ready(next) && h.now() < handled + s.nextReadyAfter + 1) h.frames(1);
            EXPECT_NEAR(h.now() - handled, s.nextReadyAfter, kSlack);
            for (int o = 1; o <= GamePlaySceneCamping::kSteps; ++o) {
                if (o != next) {
                    EXPECT_FALSE(c->steps().ready(o)) << o;
                }
            }
        } else {
            h.advance(s.nextReadyAfter + kSlack);
        }
        EXPECT_GE(count(h.effectsSince(tapped - 0.001), s.cue), 1) << s.cue;
        h.frames(1);
        if (s.step == 2 || s.step == 11 || s.step == 16) h.advance(3);  // the hand comes later
    }
    EXPECT_TRUE(c->finished());
    EXPECT_EQ(c->timeline(Part::Grill)->animationName(), "GridOut");
    EXPECT_EQ(c->part("Fried1")->opacity(), 255);
    EXPECT_EQ(c->part("Fried2")->opacity(), 255);
    // The next button sways side to side about its place.
    float left = 200, right = 200;
    for (int f = 0; f < 60; ++f) {
        h.frames(1);
        left = std::min(left, c->nextButton()->position().x);
        right = std::max(right, c->nextButton()->position().x);
    }
    EXPECT_NEAR(right - left, 5.0f, 0.5f);
    h.tap(c->nextButton()->position());
    h.advance(0.6);
    EXPECT_EQ(h.scenesEntered().back(), "GamePlaySceneZoo");
}

// "DummyStick" and "DummyFish" serve two steps each; only the ready one reacts.
TEST(Camping, TheStickAndTheBucketReactOnlyForTheirReadyStep) {
    CampRun r;
    r.passBanner();
    GamePlaySceneCamping& c = *r.camp;
    // A bucket tap before the fish is up does nothing but the touch feedback.
    double t = r.h.now();
    r.h.tap(r.at("DummyFish"));
    r.h.advance(1);
    EXPECT_EQ(r.h.effectsSince(t - 0.001), kOnlyFeedback);
    EXPECT_TRUE(c.steps().ready(1));

    r.h.tap(r.at("DummyStick"));
    r.h.advance(3);
    // The stick again while the line is out: no second cast.
    t = r.h.now();
    r.h.tap(r.at("DummyStick"));
    r.h.advance(1);
    EXPECT_EQ(count(r.h.effectsSince(t - 0.001), "sounds/stick.mp3"), 0);
    EXPECT_FALSE(c.steps().ready(4));
    r.h.advance(6.1);
    ASSERT_TRUE(c.steps().ready(2));
    r.h.tap(r.at("DummyFish"));
    r.h.advance(0.1);
    ASSERT_TRUE(c.steps().ready(3));
    // The bucket again while the second girl waits: nothing.
    t = r.h.now();
    r.h.tap(r.at("DummyFish"));
    EXPECT_EQ(r.h.effectsSince(t - 0.001), kOnlyFeedback);
    r.h.tap(r.at("DummyGirl"));
    r.h.advance(1.1);
    ASSERT_TRUE(c.steps().ready(4));
    EXPECT_FALSE(c.part("Fish1")->isVisible());
    // The second cast is the second girl's: her timeline casts, the first girl breathes on.
    r.h.tap(r.at("DummyStick"));
    r.h.advance(1.1);
    EXPECT_EQ(c.timeline(Part::Girl2)->animationName(), "Stick");
    EXPECT_EQ(c.timeline(Part::Girl1)->animationName(), "Breathing");
    EXPECT_FALSE(c.steps().ready(5));
}

// The landing tap makes the next step ready at once: a touch in both the bucket and the second
// girl runs both steps (the content keeps them apart, so this needs the girl's area moved).
TEST(Camping, ATouchInTheBucketAndOnTheSecondGirlRunsStepsTwoAndThree) {
    CampRun r;
    r.passBanner();
    GamePlaySceneCamping& c = *r.camp;
    r.h.tap(r.at("DummyStick"));
    r.h.advance(10.1);
    ASSERT_TRUE(c.steps().ready(2));
    eng::Node& girl = *c.part("DummyGirl");
    girl.setPosition(c.part("DummyFish")->position());
    const eng::Vec2 kid1 = c.part("Kid1Camp")->position();
    r.h.tap(r.at("DummyFish"));
    EXPECT_FALSE(c.steps().ready(2));
    EXPECT_FALSE(c.steps().ready(3));
    EXPECT_NE(c.part("Kid1Camp")->position(), kid1);
    EXPECT_TRUE(c.part("FishStick2")->isVisible());
}

TEST(Camping, AGrillTapThatIsNotReadyLeavesTheGrillTimelineAlone) {
    CampRun r;
    r.passBanner();
    r.playTo(7);
    GamePlaySceneCamping& c = *r.camp;
    ASSERT_TRUE(c.steps().ready(8));
    eng::Timeline& grill = *c.timeline(Part::Grill);
    ASSERT_EQ(grill.animationName(), "Salt");
    for (const char* other : {"Oil", "BlackPaper", "Pump"}) {
        SCOPED_TRACE(other);
        const double t = r.h.now();
        r.h.tap(r.at(other));
        r.h.advance(0.2);
        EXPECT_TRUE(grill.isPlaying());
        EXPECT_EQ(grill.animationName(), "Salt");
        EXPECT_EQ(r.h.effectsSince(t - 0.001), kOnlyFeedback);
        EXPECT_TRUE(c.steps().ready(8));
    }
    // The ready tap stops the highlight at once.
    r.h.tap(r.at("Salt"));
    EXPECT_FALSE(grill.isPlaying());
}

// The fire started in step 11 loops through the rest; step 16 stops every sound and starts it
// again at once; leaving the scene stops it.
TEST(Camping, TheFireLoopsOnRestartsInStepSixteenAndStopsWhenLeaving) {
    CampRun r;
    r.passBanner();
    r.playTo(11);
    const std::vector<eng::TraceRecord> records = r.h.trace().records();
    int fires = 0;
    for (const eng::TraceRecord& rec : records) {
        if (rec.event == "effect" && rec.fields.at("file") == kFire) {
            ++fires;
            EXPECT_EQ(rec.fields.at("loop"), "true");
        }
    }
    EXPECT_EQ(fires, 1);
    eng::Audio& audio = r.h.engine().audio();
    auto sounding = [&] { return count(audio.playingEffects(), kFire); };
    if (audio.available()) {
        EXPECT_EQ(sounding(), 1);
    }
    for (const StepCase& c : stepCases()) {
        if (c.step >= 12 && c.step <= 15) r.play(c);
    }
    if (audio.available()) {
        EXPECT_EQ(sounding(), 1) << "still burning on the second fish";
    }
    // Step 16: 3.5 s in, every sound stops and the fire starts again in the same moment.
    const double t = r.h.now();
    r.h.tap(r.at("BlackPaper"));
    r.h.advance(4.0);
    double stopped = -1, restarted = -1;
    for (const eng::TraceRecord& rec : r.h.trace().records()) {
        if (rec.time < t) continue;
        if (rec.event == "effects-stop" && stopped < 0) stopped = rec.time;
        if (rec.event == "effect" && rec.fields.at("file") == kFire) restarted = rec.time;
    }
    ASSERT_GT(stopped, 0);
    EXPECT_NEAR(stopped - t, 3.5, kSlack);
    EXPECT_NEAR(restarted, stopped, 1e-6);
    if (audio.available()) {
        EXPECT_EQ(sounding(), 1);
    }
    r.h.tap(r.camp->homeButton()->position());
    if (audio.available()) {
        EXPECT_EQ(sounding(), 0);
    }
    r.h.advance(0.6);
    EXPECT_EQ(r.h.scenesEntered().back(), "MainMenu");
}

// The hand is hidden by the taps of steps 1 to 5, 12 and 17 only: a tap elsewhere, or on a
// target that is not ready, leaves it where it points.
TEST(Camping, TheHandHidesOnlyWhereTheStepsHideIt) {
    CampRun r;
    r.passBanner();
    GamePlaySceneCamping& c = *r.camp;
    ASSERT_TRUE(c.hand().visible());
    for (const char* other : {"DummyFish", "DummyGirl", "Spoon"}) {
        r.h.tap(r.at(other));
        EXPECT_TRUE(c.hand().visible()) << other;
    }
    // Which steps' taps hide the hand: checked for every step where the hand shows at its tap.
    const std::vector<int> hiding = {1, 2, 3, 4, 5, 12, 17};
    for (const StepCase& s : stepCases()) {
        SCOPED_TRACE("step " + std::to_string(s.step));
        const bool shown = c.hand().visible();
        r.h.tap(r.at(s.target));
        const bool hides = std::find(hiding.begin(), hiding.end(), s.step) != hiding.end();
        if (hides) {
            EXPECT_FALSE(c.hand().visible());
        } else {
            EXPECT_EQ(c.hand().visible(), shown);
        }
        r.h.advance(s.nextReadyAfter + kSlack);
        if (s.step == 2 || s.step == 11 || s.step == 16) r.h.advance(3);
        // The hand points at the next target where the steps show it.
        if (s.step == 11 || s.step == 16) {
            EXPECT_TRUE(c.hand().visible());
            EXPECT_NEAR(c.hintHand()->position().x, 490, 1.5);
        }
    }
    EXPECT_FALSE(c.hand().visible());
}

// Next leads to the zoo at any moment: before the first cast, mid-cast and mid-cooking with the
// fire burning; no callback of the camp runs afterwards.
TEST(Camping, NextLeadsToTheZooAtAnyMoment) {
    for (int before : {0, 1, 11}) {
        SCOPED_TRACE("after step " + std::to_string(before));
        CampRun r;
        r.h.advance(0.6);
        r.h.tap(kCross);
        r.h.advance(2.2);  // the banner wait has noticed; the stick is not ready yet
        if (before == 0) {
            ASSERT_FALSE(r.camp->steps().ready(1));
        }
        if (before > 0) {
            r.h.advance(0.4);
            r.playTo(before - 1);
            ASSERT_TRUE(r.camp->steps().ready(before));
            r.h.tap(r.at(stepCases()[static_cast<size_t>(before - 1)].target));
            r.h.advance(before == 11 ? 7.0 : 1.5);  // after step 11 the fire burns
        }
        const double left = r.h.now();
        r.h.tap(r.camp->nextButton()->position());
        if (r.h.engine().audio().available()) {
            EXPECT_EQ(count(r.h.engine().audio().playingEffects(), kFire), 0);
        }
        r.h.advance(16);
        EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneZoo");
        const std::vector<std::string> after = r.h.effectsSince(left - 0.001);
        for (const char* cue : {"sounds/careful.mp3", "sounds/fire.mp3", "sounds/fry.mp3",
                                "sounds/completion.mp3", "sounds/stick.mp3"}) {
            EXPECT_EQ(count(after, cue), 0) << cue;
        }
    }
}

// The script in tests/ plays the same trip as the program would run it: map, camp, seventeen
// taps at the drawn targets, next.
TEST(Camping, TheScriptedPlayCooksBothFish) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/camping_play.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_FALSE(script->commands().empty());
    bmtest::Harness h;
    h.launch();
    h.engine().onFrame = [&] { script->apply(h.engine()); };
    h.advance(script->commands().back().time - 0.1);
    auto* c = dynamic_cast<GamePlaySceneCamping*>(h.find(kName));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->finished());
    const std::vector<std::string> played = h.effectsSince(0);
    EXPECT_EQ(count(played, "sounds/careful.mp3"), 2);
    EXPECT_EQ(count(played, "sounds/fry.mp3"), 2);
    EXPECT_EQ(count(played, "sounds/congratulation2.mp3"), 1);
    h.advance(1.2);
    EXPECT_EQ(h.scenesEntered().back(), "GamePlaySceneZoo");
}

// Every target is what the child sees, at least a fingertip across, clear of the frame's
// buttons; the bucket and the second girl never share a touch.
TEST(Camping, TheTargetsAreBigAndClearOfTheButtons) {
    CampRun r;
    r.passBanner();
    GamePlaySceneCamping& c = *r.camp;
    auto box = [](const eng::Node& n) {
        return n.nodeToWorldTransform().apply(eng::Rect{{0, 0}, n.contentSize()});
    };
    const std::vector<const eng::Node*> buttons = {c.homeButton(), c.nextButton(),
                                                   static_cast<eng::Node*>(c.soundToggle())};
    r.playTo(5);  // the grill has come in
    for (const StepCase& s : stepCases()) {
        SCOPED_TRACE(s.target);
        const eng::Rect b = box(*c.part(s.target));
        EXPECT_GE(std::min(b.size.width, b.size.height), 88.0f);
        for (const eng::Node* button : buttons) EXPECT_FALSE(b.intersects(box(*button)));
    }
    EXPECT_FALSE(box(*c.part("DummyFish")).intersects(box(*c.part("DummyGirl"))));
    EXPECT_FALSE(box(*c.part("DummyStick")).intersects(box(*c.part("DummyFish"))));
}
