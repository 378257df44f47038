// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The farm-house spa headless: a whole play of both girls, the rub counts of every rubbing step,
// the rub sound's count shared across steps and kept over a lift, the towel and comb sent home
// on a lift, moves with nothing held, the eyebrow steps ending the touch, the banner wait, next
// at any moment, the mended soap-then-shower order, and the scripted play from the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "menu.h"
#include "particles.h"
#include "promo/promotion.h"
#include "scene_file.h"
#include "scenes/farm_house_spa.h"
#include "script.h"
#include "sprite.h"
#include "store.h"
#include "timeline.h"

namespace {

using bm::GamePlaySceneFarmHouseSpa;

const eng::Vec2 kCross{600, 130};
const char* const kName = "GamePlaySceneFarmHouseSpa";

int count(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
}

// The sounds played from `t` on (the trace rounds times down to 1 ms).
std::vector<std::string> soundsSince(const bmtest::Harness& h, double t) {
    return h.effectsSince(t - 0.001);
}

// The spa started on its own, as the map leaves it.
struct SpaRun {
    SpaRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
        h.start(GamePlaySceneFarmHouseSpa::createScene(h.game()));
        spa = dynamic_cast<GamePlaySceneFarmHouseSpa*>(h.find(kName));
    }
    ~SpaRun() { bm::Promotion::release(h.game()); }

    void passBanner() {
        h.advance(0.6);
        h.tap(kCross);
        h.advance(2.0);
        ASSERT_FALSE(spa->bannerWaiting());
        ASSERT_TRUE(spa->steps().ready(1));
    }
    eng::Node& part(const char* name) const {
        eng::Node* n = spa->part(name);
        EXPECT_NE(n, nullptr) << name;
        return *n;
    }
    eng::Node& kid1(const char* path) const { return *spa->girl1Layer(path); }
    eng::Node& kid2(const char* path) const { return *spa->girl2Layer(path); }
    // Runs frames until the step is ready (at most `limit` seconds).
    void waitReady(int step, double limit = 12) {
        const double until = h.now() + limit;
        while (!spa->steps().ready(step) && h.now() < until) h.frames(1);
        ASSERT_TRUE(spa->steps().ready(step)) << "step " << step;
    }
    void tapOn(const eng::Node& node) { h.tap(h.centreOf(node)); }

    // The canonical action of each step: a tap, or a whole rub done in one touch.
    void doStep(int step) {
        waitReady(step);
        switch (step) {
            case 1:
                return tapOn(part("Girl1"));
            case 2:
            case 3:
                return tapOn(part("eyeRemover"));
            case 4:
                return h.rub(part("skinRemover"), part("skinDummy_0"), 48);
            case 5:
                return h.rub(part("skinRemover"), part("skinDummy_1"), 48);
            case 6:
                return h.rub(part("skinRemover"), part("skinDummy"), 48);
            case 7:
                return tapOn(part("soap"));
            case 8:
                return h.rub(*spa->soapingHand(), part("HairDummy"), 201);
            case 9:
            case 16:
                return tapOn(part("shower"));
            case 10:
                return h.rub(part("towel"), part("dummyTowel"), 236);
            case 11:
                return h.rub(part("comb1"), part("HairDummy"), 119);
            case 12:
                return tapOn(part("Girl2"));
            case 13:
            case 14:
                return tapOn(part("LinesRemover"));
            case 15:
                return h.rub(part("DummySoap"), part("DummyFace"), 221);
            case 17:
                return h.rub(part("towel"), part("dummyTowel"), 236);
            default:
                return tapOn(part("pimpleRemover"));
        }
    }
    // Plays every step before `step` and waits until it is ready.
    void playTo(int step) {
        passBanner();
        for (int s = 1; s < step; ++s) doStep(s);
        waitReady(step);
    }

    bmtest::Harness h;
    GamePlaySceneFarmHouseSpa* spa = nullptr;
};

}  // namespace

TEST(FarmHouseSpa, EntryBuildsTheFrameAndTheOpeningPointsAtTheFirstGirl) {
    SpaRun r;
    ASSERT_NE(r.spa, nullptr);
    GamePlaySceneFarmHouseSpa& s = *r.spa;
    EXPECT_EQ(s.sceneRoot()->localZOrder(), 1);
    EXPECT_EQ(s.exitDialog(), nullptr);
    EXPECT_FALSE(s.part("Kid1Spa")->isVisible());
    EXPECT_FALSE(s.part("Kid2Spa")->isVisible());
    EXPECT_FALSE(s.part("towel1")->isVisible());
    EXPECT_FALSE(s.part("comb1")->isVisible());
    // The layers start as the treatment needs them.
    EXPECT_EQ(r.kid1("skin_0").opacity(), 255);
    EXPECT_EQ(r.kid1("HairsBone/RoughHair").opacity(), 255);
    EXPECT_EQ(r.kid1("HairsBone/HairSoap").opacity(), 0);
    EXPECT_TRUE(r.kid1("HairsBone/dust_1").isVisible());
    EXPECT_EQ(r.kid2("pimple_2").opacity(), 255);
    EXPECT_EQ(r.kid2("BubblesBone/bubble_0").opacity(), 0);
    // Eleven effects on z-order 6; only the touch feedback runs.
    int effects = 0, emitting = 0;
    for (const auto& child : s.children()) {
        auto* e = dynamic_cast<eng::ParticleSystem*>(child.get());
        if (!e) continue;
        ++effects;
        emitting += e->isEmitting();
        EXPECT_EQ(e->localZOrder(), 6);
    }
    EXPECT_EQ(effects, 11);
    EXPECT_EQ(emitting, 1);

    r.h.advance(0.3);
    EXPECT_TRUE(s.steps().ready(1));
    EXPECT_FALSE(s.hand().visible());
    r.h.advance(2.0);
    EXPECT_TRUE(s.hand().visible());
    EXPECT_NEAR(s.hand().sprite()->position().x, 172.0f, 1.5f);
}

// A touch on a tool whose step is not ready is only feedback: the effect and the click.
TEST(FarmHouseSpa, ToolsThatAreNotReadyOnlyGiveFeedback) {
    SpaRun r;
    r.passBanner();
    for (const char* tool : {"eyeRemover", "skinRemover", "soap", "shower", "towel", "comb1",
                             "Girl2", "LinesRemover", "DummySoap", "pimpleRemover"}) {
        SCOPED_TRACE(tool);
        const eng::Vec2 at = r.h.centreOf(r.part(tool));
        const double t = r.h.now();
        r.h.tap(at);
        // The scene's click only: the closed banner plays nothing.
        EXPECT_EQ(soundsSince(r.h, t), (std::vector<std::string>{"sounds/selection.mp3"}));
        EXPECT_EQ(r.spa->touchEffect()->position(), at);
        EXPECT_TRUE(r.spa->steps().ready(1));
        for (int step = 2; step <= GamePlaySceneFarmHouseSpa::kSteps; ++step)
            EXPECT_FALSE(r.spa->steps().ready(step) || r.spa->steps().held(step)) << step;
    }
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
}

// The whole treatment of both girls, each step by its own tool, to the swaying next button.
TEST(FarmHouseSpa, BothGirlsAreTreatedToTheEnd) {
    SpaRun r;
    r.passBanner();
    GamePlaySceneFarmHouseSpa& s = *r.spa;
    for (int step = 1; step <= GamePlaySceneFarmHouseSpa::kSteps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        r.doStep(step);
        switch (step) {
            case 1:
                EXPECT_FALSE(s.part("Girl1")->isVisible());
                r.h.advance(0.4);
                EXPECT_TRUE(s.part("Kid1Spa")->isVisible());
                break;
            case 3:
                r.h.advance(2.0);
                EXPECT_FALSE(r.kid1("EyeBrosBone/eyeBro").isVisible());
                EXPECT_FALSE(r.kid1("EyeBrosBone/eyeBro_1").isVisible());
                break;
            case 6:
                EXPECT_EQ(r.kid1("skin").opacity(), 0);
                break;
            case 8:
                EXPECT_EQ(r.kid1("HairsBone/HairSoap").opacity(), 255);
                EXPECT_FALSE(r.kid1("HairsBone/dust_2").isVisible());
                break;
            case 9:
                r.waitReady(10);
                EXPECT_EQ(r.kid1("HairsBone/HairSoap").opacity(), 0);
                EXPECT_EQ(r.kid1("drops").opacity(), 255);
                break;
            case 10:
                EXPECT_EQ(r.kid1("drops").opacity(), 0);
                break;
            case 11:
                EXPECT_EQ(r.kid1("HairsBone/RoughHair").opacity(), 0);
                r.waitReady(12);
                EXPECT_FALSE(s.part("Kid1Spa")->isVisible());
                EXPECT_TRUE(s.part("Girl1")->isVisible());
                EXPECT_TRUE(s.hand().visible());
                break;
            case 14:
                r.waitReady(15);
                EXPECT_EQ(r.kid2("Lines1").opacity(), 0);
                EXPECT_EQ(r.kid2("Lines2").opacity(), 0);
                break;
            case 15:
                EXPECT_EQ(r.kid2("BubblesBone/bubble_0").opacity(), 255);
                EXPECT_EQ(r.kid2("dust").opacity(), 0);
                EXPECT_EQ(r.kid2("FaceDrops").opacity(), 255);
                break;
            case 17:
                EXPECT_EQ(r.kid2("FaceDrops").opacity(), 0);
                break;
            default:
                break;
        }
    }
    EXPECT_FALSE(s.finished());
    r.h.advance(4.1);
    EXPECT_TRUE(s.finished());
    for (const char* p : {"pimple", "pimple_0", "pimple_1", "pimple_2"})
        EXPECT_EQ(r.kid2(p).opacity(), 0) << p;
    EXPECT_FALSE(s.part("Kid2Spa")->isVisible());
    EXPECT_TRUE(s.part("Girl2")->isVisible());
    for (int step = 1; step <= GamePlaySceneFarmHouseSpa::kSteps; ++step)
        EXPECT_FALSE(s.steps().ready(step)) << step;
    // The next button sways and leads to the camping cookout.
    const eng::Vec2 rest = s.nextButton()->position();
    r.h.advance(1.3);
    EXPECT_NE(s.nextButton()->position(), rest);
    r.h.tap(s.nextButton()->position());
    EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneCamping");
}

// Every rubbing step completes on exactly its move: one move short leaves it ready and held.
TEST(FarmHouseSpa, EachRubbingStepCompletesOnItsOwnMove) {
    struct Row {
        int step;
        const char* tapped;  // "" : the soaping hand
        const char* area;
        int moves;
    };
    const Row rows[] = {
        {4, "skinRemover", "skinDummy_0", 48}, {5, "skinRemover", "skinDummy_1", 48},
        {6, "skinRemover", "skinDummy", 48},   {8, "", "HairDummy", 201},
        {10, "towel", "dummyTowel", 236},      {11, "comb1", "HairDummy", 119},
        {15, "DummySoap", "DummyFace", 221},   {17, "towel", "dummyTowel", 236}};
    for (const Row& row : rows) {
        SCOPED_TRACE("step " + std::to_string(row.step));
        SpaRun r;
        r.playTo(row.step);
        const eng::Node& tool = *row.tapped ? r.part(row.tapped) : *r.spa->soapingHand();
        r.h.touchDown(r.h.centreOf(tool));
        r.h.frames(1);
        r.h.moveOver(r.part(row.area), row.moves - 1);
        EXPECT_TRUE(r.spa->steps().ready(row.step));
        EXPECT_TRUE(r.spa->steps().held(row.step));
        r.h.moveOver(r.part(row.area), 1);
        EXPECT_FALSE(r.spa->steps().ready(row.step));
        EXPECT_FALSE(r.spa->steps().held(row.step));
        EXPECT_EQ(r.spa->tools().rubs(row.step), 0);
        r.h.touchUp(r.h.centreOf(r.part(row.area)));
    }
}

// The rub sound counts moves since the last completed step, over lifts and across steps.
TEST(FarmHouseSpa, TheRubSoundCountIsSharedAndSurvivesALift) {
    SpaRun r;
    r.playTo(4);
    eng::Node& remover = r.part("skinRemover");
    double t = r.h.now();
    r.h.rub(remover, r.part("skinDummy_0"), 15);
    EXPECT_EQ(count(soundsSince(r.h, t), "sounds/rubbing.mp3"), 0);
    // The remover lies where it was let go; the next touch picks it up there.
    t = r.h.now();
    r.h.rub(remover, r.part("skinDummy_0"), 5);
    EXPECT_EQ(count(soundsSince(r.h, t), "sounds/rubbing.mp3"), 1);  // the 20th move
    EXPECT_EQ(r.spa->tools().rubs(4), 20);
    EXPECT_EQ(r.kid1("skin_0").opacity(), 255 - 20 * 5);
    r.h.rub(remover, r.part("skinDummy_0"), 28);  // the 48th completes it
    EXPECT_EQ(r.kid1("skin_0").opacity(), 0);
    r.waitReady(5);
    // The count starts again after a completion.
    t = r.h.now();
    r.h.rub(r.part("skinRemover"), r.part("skinDummy_1"), 19);
    EXPECT_EQ(count(soundsSince(r.h, t), "sounds/rubbing.mp3"), 0);
    EXPECT_EQ(r.spa->tools().rubs(5), 19);
}

// Every grab of the skin remover points the hand at the mark again with one bob only: however
// often the child lets go, the hand stays within one bob of the mark, at its smaller scale.
TEST(FarmHouseSpa, RegrabbingTheRemoverKeepsTheHandOnTheMark) {
    SpaRun r;
    r.playTo(4);
    const eng::Vec2 mark{486.49f, 475.34f};
    for (int i = 0; i < 6; ++i) {
        r.h.rub(r.part("skinRemover"), r.part("skinDummy_0"), 2);
        r.h.advance(0.2);
    }
    const eng::Node& hand = *r.spa->hand().sprite();
    EXPECT_TRUE(r.spa->hand().visible());
    EXPECT_FLOAT_EQ(hand.scaleX(), 0.9f);
    for (int f = 0; f < 45; ++f) {
        r.h.frames(1);
        EXPECT_NEAR(hand.position().x, mark.x, 1.01f);
        EXPECT_NEAR(hand.position().y, mark.y, 10.01f);
    }
}

// Lifting the towel or the comb sends it home; the rubbed layer keeps its opacity.
TEST(FarmHouseSpa, ALiftSendsTheTowelAndTheCombHome) {
    SpaRun r;
    r.playTo(10);
    GamePlaySceneFarmHouseSpa& s = *r.spa;
    const eng::Vec2 towelRest = s.part("towel")->position();
    r.h.rub(r.part("towel"), r.part("dummyTowel"), 100);
    EXPECT_EQ(r.kid1("drops").opacity(), 155);
    EXPECT_FALSE(s.steps().held(10));
    EXPECT_TRUE(s.steps().ready(10));
    r.h.advance(0.3);
    EXPECT_EQ(s.part("towel1")->position(), towelRest);
    EXPECT_FALSE(s.part("towel1")->isVisible());
    EXPECT_TRUE(s.part("towel")->isVisible());
    EXPECT_EQ(r.kid1("drops").opacity(), 155);
    // The rest of the drying from where it stopped: 236 moves in all.
    r.h.rub(r.part("towel"), r.part("dummyTowel"), 135);
    EXPECT_TRUE(s.steps().ready(10));
    r.h.advance(0.3);  // back on the table, where the child takes it again
    r.h.rub(r.part("towel"), r.part("dummyTowel"), 1);
    EXPECT_FALSE(s.steps().ready(10));
    r.waitReady(11);

    const eng::Vec2 combRest = s.part("comb1")->position();
    r.h.rub(r.part("comb1"), r.part("HairDummy"), 50);
    EXPECT_EQ(r.kid1("HairsBone/RoughHair").opacity(), 155);
    r.h.advance(0.3);
    EXPECT_EQ(s.part("comb1")->position(), combRest);
    EXPECT_FALSE(s.part("comb1")->isVisible());
    EXPECT_TRUE(s.part("comb")->isVisible());
    EXPECT_TRUE(s.steps().ready(11));
}

// Moves with no tool held move nothing and rub nothing.
TEST(FarmHouseSpa, MovesWithNothingHeldChangeNothing) {
    SpaRun r;
    r.playTo(4);
    GamePlaySceneFarmHouseSpa& s = *r.spa;
    const eng::Vec2 remover = s.part("skinRemover")->position();
    r.h.rub(eng::Vec2{320, 700}, r.part("skinDummy_0"), 60);  // down on the wall, not the tool
    EXPECT_EQ(s.part("skinRemover")->position(), remover);
    EXPECT_EQ(r.kid1("skin_0").opacity(), 255);
    EXPECT_EQ(s.tools().rubs(4), 0);
    EXPECT_TRUE(s.steps().ready(4));
}

// A touch that plucks an eyebrow ends there: the home button under the tweezers is not tested.
TEST(FarmHouseSpa, TheEyebrowStepsEndTheTouch) {
    SpaRun r;
    r.playTo(2);
    GamePlaySceneFarmHouseSpa& s = *r.spa;
    eng::Node& tweezers = r.part("eyeRemover");
    tweezers.setPosition(s.homeButton()->position());
    r.h.tap(s.homeButton()->position());
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
    EXPECT_FALSE(s.steps().ready(2));
    r.waitReady(3);
    tweezers.setPosition(s.homeButton()->position());  // its move brought it back to the table
    r.h.tap(s.homeButton()->position());
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
    EXPECT_FALSE(s.steps().ready(3));
    // With no step under it, home leaves.
    r.waitReady(4);
    r.h.tap(s.homeButton()->position());
    EXPECT_EQ(r.h.scenesEntered().back(), "MainMenu");
}

// The skin remover left on the next button is picked up there, and the scene stays.
TEST(FarmHouseSpa, ARemoverLeftOnTheNextButtonIsPickedUpAgain) {
    SpaRun r;
    r.playTo(4);
    GamePlaySceneFarmHouseSpa& s = *r.spa;
    const eng::Vec2 next = s.nextButton()->position();
    r.h.drag({r.h.centreOf(r.part("skinRemover")), {200, 500}, next});
    EXPECT_EQ(r.h.centreOf(r.part("skinRemover")), next);
    r.h.tap(next);
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
    r.h.rub(next, r.part("skinDummy_0"), 48);
    EXPECT_EQ(r.kid1("skin_0").opacity(), 0);
}

// While the big banner waits, a touch does nothing at all.
TEST(FarmHouseSpa, TouchesDuringTheBannerWaitAreRefused) {
    SpaRun r;
    r.h.advance(2.5);
    ASSERT_TRUE(r.spa->bannerWaiting());
    ASSERT_TRUE(r.spa->steps().ready(1));
    const eng::Vec2 girl = r.h.centreOf(r.part("Girl1"));
    const double t = r.h.now();
    r.h.tap(girl);
    EXPECT_TRUE(r.spa->steps().ready(1));
    EXPECT_TRUE(r.part("Girl1").isVisible());
    // Only the big banner's own click: no step sound, the feedback effect stays put.
    EXPECT_EQ(count(soundsSince(r.h, t), "sounds/selection.mp3"), 1);
    EXPECT_EQ(count(soundsSince(r.h, t), "sounds/completion.mp3"), 0);
    EXPECT_NE(r.spa->touchEffect()->position(), girl);
}

// The next button leads to the camping cookout at every moment.
TEST(FarmHouseSpa, NextLeadsOnAtAnyMoment) {
    for (int step : {1, 5, 13}) {
        SCOPED_TRACE("step " + std::to_string(step));
        SpaRun r;
        r.playTo(step);
        r.h.tap(r.spa->nextButton()->position());
        EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneCamping");
    }
}

// The shower waits for the soap to be done; the soap can no longer be undone by a rinse.
TEST(FarmHouseSpa, TheShowerIsReadyOnlyOnceTheSoapIsDone) {
    SpaRun r;
    r.playTo(8);
    GamePlaySceneFarmHouseSpa& s = *r.spa;
    r.h.rub(*s.soapingHand(), r.part("HairDummy"), 100);
    EXPECT_FALSE(s.steps().ready(9));
    r.h.advance(1.0);
    r.tapOn(r.part("shower"));
    EXPECT_EQ(r.kid1("HairsBone/HairSoap").opacity(), 100);
    EXPECT_FALSE(s.steps().ready(9));
    const double t = r.h.now();
    r.h.rub(*s.soapingHand(), r.part("HairDummy"), 101);
    EXPECT_EQ(r.kid1("HairsBone/HairSoap").opacity(), 255);
    EXPECT_TRUE(s.steps().ready(9));
    EXPECT_EQ(s.mainTimeline()->animationName(), "btn5");
    EXPECT_EQ(count(soundsSince(r.h, t), "sounds/completion.mp3"), 1);
    r.doStep(9);
    r.waitReady(10);
    EXPECT_EQ(r.kid1("HairsBone/HairSoap").opacity(), 0);
}

// The script in tests/ plays the spa as the program would: map, spa, both girls, next.
TEST(FarmHouseSpa, TheScriptedPlayTreatsBothGirls) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/spa_play.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_FALSE(script->commands().empty());
    bmtest::Harness h;
    h.launch();
    h.engine().onFrame = [&] { script->apply(h.engine()); };
    h.advance(script->commands().back().time - 1.0);
    auto* spa = dynamic_cast<GamePlaySceneFarmHouseSpa*>(h.find(kName));
    ASSERT_NE(spa, nullptr);
    EXPECT_TRUE(spa->finished());
    h.advance(2.0);
    const std::vector<std::string> played = h.effectsSince(0);
    EXPECT_EQ(count(played, "sounds/congratulation2.mp3"), 1);
    EXPECT_EQ(count(played, "sounds/pimple.mp3"), 4);
    EXPECT_EQ(h.scenesEntered().back(), "GamePlaySceneCamping");
}

// The remover let go on the sound toggle (which takes every touch there) goes back to the
// table, so the child can still pick it up.
TEST(FarmHouseSpa, AToolLetGoOnTheSoundToggleGoesBackToTheTable) {
    SpaRun r;
    r.playTo(4);
    const eng::Vec2 toggle = r.h.centreOf(*r.spa->soundToggle());
    eng::Node& remover = r.part("skinRemover");
    const eng::Vec2 rest = remover.position();
    r.h.drag({r.h.centreOf(remover), {400, 600}, toggle});
    r.h.advance(0.3);
    EXPECT_EQ(remover.position(), rest);
    r.h.rub(remover, r.part("skinDummy_0"), 48);
    EXPECT_EQ(r.kid1("skin_0").opacity(), 0);

    // The soaping glove, which otherwise stays where it is let go.
    for (int step = 5; step < 8; ++step) r.doStep(step);
    r.waitReady(8);
    eng::Node& glove = *r.spa->soapingHand();
    const eng::Vec2 table = glove.position();
    r.h.drag({r.h.centreOf(glove), {300, 500}, toggle});
    r.h.advance(0.3);
    EXPECT_EQ(glove.position(), table);
    r.h.drag({r.h.centreOf(glove), {300, 500}});
    EXPECT_EQ(glove.position(), (eng::Vec2{300, 500}));
}

// The content the steps rely on: every animation of a girl's treatment, and the skin steps'
// frame 190, show that girl's close-up with the room in place, from its first frame to its last;
// the pool's animation shows no close-up.
TEST(FarmHouseSpa, EveryTreatmentAnimationKeepsItsGirlAtTheTable) {
    bmtest::Harness h;
    h.app();
    eng::SceneReader& scenes = h.engine().scenes();
    std::shared_ptr<eng::Node> root = scenes.load("FarmHouseSpa");
    std::shared_ptr<eng::Timeline> owned = scenes.loadTimeline("FarmHouseSpa");
    ASSERT_TRUE(root && owned);
    eng::Timeline& timeline = *owned;
    eng::runTimeline(*root, std::move(owned));
    eng::Node& room = *root->getChildByName("SpaBack");
    eng::Node& kid1 = *root->getChildByName("Kid1Spa");
    eng::Node& kid2 = *root->getChildByName("Kid2Spa");
    const float inX = 320, kidX = 408;
    // Which close-up each frame shows: 0 none, 1 or 2 a girl.
    auto shows = [&](double frame) {
        timeline.gotoFrameAndPause(frame);
        if (room.position().x != inX) return 0;
        if (kid1.position().x == kidX) return kid2.position().x == kidX ? -1 : 1;
        return kid2.position().x == kidX ? 2 : -1;
    };
    EXPECT_EQ(shows(190), 1);
    const std::vector<std::string> sliding = {"TableIn", "TableOut", "TableIn_2", "TableOut_2"};
    for (const eng::TimelineAnimation& a : timeline.data().animations) {
        if (std::find(sliding.begin(), sliding.end(), a.name) != sliding.end()) continue;
        SCOPED_TRACE(a.name);
        const bool second = a.name.starts_with("blink") || a.name.starts_with("Pimple") ||
                            a.name.starts_with("Lines") || a.name == "emptySoap" ||
                            a.name == "showerMove2";
        const int girl = a.name == "Blinking" ? 0 : second ? 2 : 1;
        for (double f : {a.from, (a.from + a.to) / 2, a.to}) EXPECT_EQ(shows(f), girl) << f;
    }
    // The slides end where the next step's cue begins.
    EXPECT_EQ(shows(timeline.data().animation("TableIn")->to), 1);
    EXPECT_EQ(shows(timeline.data().animation("TableOut")->to), 0);
    EXPECT_EQ(shows(timeline.data().animation("TableIn_2")->to), 2);
    EXPECT_EQ(shows(timeline.data().animation("TableOut_2")->to), 0);
}
