// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The zoo visit headless: the touches that give only feedback (banner wait, nothing ready, a
// food not yet live, a second tap on a spot), the glass choice (every touch refused in flight,
// three glasses in a row with a voice each, the cells and the tick live only in their step,
// the landing with the scene shrunk for a banner), the ball's 14 s, leaving early, the tap
// targets' sizes, and the whole scripted play with and without a banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"
#include "harness.h"
#include "host/host_bridge.h"
#include "host/host_message.h"
#include "menus/scene_frame.h"
#include "particles.h"
#include "promo/promotion.h"
#include "scenes/zoo.h"
#include "script.h"
#include "sprite.h"
#include "store.h"
#include "timeline.h"

namespace {

using bm::GamePlaySceneZoo;

const eng::Vec2 kCross{600, 130};
const char* const kName = "GamePlaySceneZoo";
const std::string kSelection = "sounds/selection.mp3";
const std::string kSparkle = "particles/new/ExStar1.plist";
// What every admitted touch gives: the big banner's click (its popup stays and clicks on every
// touch), then the zoo's sparkle and click.
const std::vector<std::string> kFeedback = {kSparkle, kSelection};

// Every sound and burst from `since` on, in trace order.
std::vector<std::string> cuesSince(const eng::Trace& trace, double since) {
    std::vector<std::string> out;
    for (const eng::TraceRecord& r : trace.records()) {
        if (r.time < since - 0.0006) continue;
        if (r.event == "effect" || r.event == "particles") out.push_back(r.fields.at("file"));
    }
    return out;
}

// The time of the first cue `what` at or after `since`; negative when there is none.
double timeOf(const eng::Trace& trace, const std::string& what, double since) {
    for (const eng::TraceRecord& r : trace.records()) {
        if (r.time < since - 0.0006) continue;
        if ((r.event == "effect" || r.event == "particles") && r.fields.at("file") == what)
            return r.time;
    }
    return -1;
}

long count(const std::vector<std::string>& cues, const std::string& what) {
    return std::count(cues.begin(), cues.end(), what);
}

bool isVoice(const std::string& file) {
    return file.size() == 12 && file.rfind("sounds/", 0) == 0 && file[7] >= '0' && file[7] <= '3' &&
           file.substr(8) == ".mp3";
}

// The zoo started on its own, as the map leaves it.
struct ZooRun {
    explicit ZooRun(bmtest::HarnessConfig config = {}) : h(config) {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
        h.start(GamePlaySceneZoo::createScene(h.game()));
        zoo = dynamic_cast<GamePlaySceneZoo*>(h.find(kName));
    }
    ~ZooRun() { bm::Promotion::release(h.game()); }

    // Asks the host for a banner, then enters a new zoo, which finds it reported and shrinks.
    void restartUnderTheBanner() {
        h.game().host.SendMessageWithParams("loadAdMobBanner", bm::loadAdMobParams());
        h.advance(2);
        zoo->runScene(GamePlaySceneZoo::createScene(h.game()));
        h.advance(0.6);  // the fade
        zoo = dynamic_cast<GamePlaySceneZoo*>(h.find(kName));
    }

    // Closes the big banner and waits until the giraffe's spot is live (6 s after entry).
    void passBanner() {
        h.advance(0.6);
        h.tap(kCross);
        waitFor(bm::kGiraffeSpot);
        ASSERT_FALSE(zoo->bannerWaiting());
        for (int f = 0; f < 300 && zoo->interstitialOverlay(); ++f) h.frames(1);
    }
    // Frames until the step is live; false if it never comes within `limit` seconds.
    bool waitFor(bm::ZooStep step, double limit = 20) {
        for (double t = 0; t < limit && !zoo->ready(step); t += 1.0 / 30) h.frames(1);
        return zoo->ready(step);
    }
    void tap(const eng::Node* node) { h.tap(h.centreOf(*node)); }
    // Taps the step's target once it is live.
    void play(bm::ZooStep step, const eng::Node* target) {
        ASSERT_TRUE(waitFor(step)) << "step " << step;
        tap(target);
    }
    // Feeds the giraffe and the lion and opens the elephant's glass grid.
    void toTheGlasses() {
        passBanner();
        play(bm::kGiraffeSpot, zoo->spot(0));
        for (int i = 0; i < 4; ++i)
            play(static_cast<bm::ZooStep>(bm::kGrapes + i), zoo->giraffeFood(i));
        play(bm::kLionSpot, zoo->spot(1));
        for (int i = 0; i < 4; ++i)
            play(static_cast<bm::ZooStep>(bm::kJuice + i), zoo->lionFood(i));
        play(bm::kElephantSpot, zoo->spot(2));
        play(bm::kGlasses, zoo->toy(0));
        ASSERT_TRUE(waitFor(bm::kGlassCells));
    }

    bmtest::Harness h;
    GamePlaySceneZoo* zoo = nullptr;
};

}  // namespace

TEST(Zoo, EntryLeavesEverythingWaitingAndTheBannerWaitRefusesTouches) {
    ZooRun r;
    ASSERT_NE(r.zoo, nullptr);
    GamePlaySceneZoo& zoo = *r.zoo;
    EXPECT_EQ(zoo.sceneRoot()->localZOrder(), 1);
    EXPECT_EQ(zoo.exitDialog(), nullptr);
    for (eng::Node* panel : {zoo.giraffePanel(), zoo.lionPanel(), zoo.elephantPanel()}) {
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible());
    }
    const std::vector<const eng::Node*> hiddenParts = {zoo.ball(), zoo.tick(), zoo.flyingGlass(),
                                                       zoo.wornGlass()};
    for (const eng::Node* hidden : hiddenParts) {
        ASSERT_NE(hidden, nullptr);
        EXPECT_FALSE(hidden->isVisible());
    }
    for (int s = 1; s <= bm::kZooSteps; ++s) EXPECT_FALSE(zoo.ready(static_cast<bm::ZooStep>(s)));

    // The spot goes live 6 s after the entry transition, the banner still up.
    r.h.advance(5.9);
    EXPECT_FALSE(zoo.ready(bm::kGiraffeSpot));
    r.h.advance(0.15);
    ASSERT_TRUE(zoo.ready(bm::kGiraffeSpot));
    EXPECT_EQ(zoo.mainTimeline()->animationName(), "Point1");
    ASSERT_TRUE(zoo.bannerWaiting());
    const double tapped = r.h.now();
    r.tap(zoo.spot(0));
    r.h.advance(3);
    const std::vector<std::string> cues = cuesSince(r.h.trace(), tapped);
    EXPECT_EQ(count(cues, kSparkle), 0);
    EXPECT_EQ(count(cues, "sounds/completion.mp3"), 0);
    EXPECT_FALSE(zoo.giraffePanel()->isVisible());
    EXPECT_TRUE(zoo.ready(bm::kGiraffeSpot));
}

TEST(Zoo, ATouchOnNothingReadyIsTheSparkleAndTheClickOnly) {
    ZooRun r;
    r.passBanner();
    const eng::Vec2 grass{320, 480};
    // Nothing at all, then the burger while the grapes are cued.
    r.h.tap(grass);
    r.h.advance(0.1);
    EXPECT_EQ(r.zoo->touchEffect()->position(), grass);
    r.tap(r.zoo->spot(0));
    ASSERT_TRUE(r.waitFor(bm::kGrapes));
    for (const eng::Vec2 point : {grass, r.h.centreOf(*r.zoo->giraffeFood(1))}) {
        const double tapped = r.h.now();
        r.h.tap(point);
        r.h.advance(9);
        const std::vector<std::string> cues = cuesSince(r.h.trace(), tapped);
        EXPECT_EQ(cues, kFeedback);
        EXPECT_TRUE(r.zoo->ready(bm::kGrapes));
        EXPECT_FALSE(r.zoo->ready(bm::kBurger));
    }
    EXPECT_EQ(r.zoo->touchEffect()->position(), r.h.centreOf(*r.zoo->giraffeFood(1)));
}

// Each spot is cleared by its tap: a second tap during the visit replays nothing.
TEST(Zoo, ASecondTapOnASpotDoesNothing) {
    ZooRun r;
    r.passBanner();
    const double first = r.h.now();
    r.tap(r.zoo->spot(0));
    EXPECT_FALSE(r.zoo->ready(bm::kGiraffeSpot));
    r.h.advance(3);
    r.tap(r.zoo->spot(0));  // the panel covers it now; the spot lies below
    r.h.advance(3.2);
    EXPECT_TRUE(r.zoo->ready(bm::kGrapes));
    std::vector<std::string> cues = cuesSince(r.h.trace(), first);
    EXPECT_EQ(count(cues, "sounds/completion.mp3"), 1);
    EXPECT_EQ(count(cues, "particles/shineStar.plist"), 1);

    // Grapes eaten: the second tap has not brought them back into the grid.
    r.tap(r.zoo->giraffeFood(0));
    ASSERT_TRUE(r.waitFor(bm::kBurger));
    r.h.advance(7);
    EXPECT_FALSE(r.zoo->ready(bm::kGrapes));
    EXPECT_EQ(r.zoo->giraffeFood(0)->opacity(), 0);
}

// Each giraffe food: its move 1 s after the tap, the chewing face and the eating sound 1 s
// later, the burst 3 s after that, the wagging tail, and 2 s on the next food's cue.
TEST(Zoo, EachGiraffeFoodIsEatenOnItsTimes) {
    ZooRun r;
    r.passBanner();
    r.tap(r.zoo->spot(0));
    const struct {
        const char* move;
        const char* burst;
        const char* next;
    } foods[] = {{"GrapesMove", "particles/explosion_1.plist", "Burger"},
                 {"BurgerMove", "particles/expN3.plist", "Donet"},
                 {"DonetMove", "particles/expN1.plist", "Cone"},
                 {"ConeMove", "particles/explosionN.plist", nullptr}};
    const eng::Timeline& panel = *r.zoo->giraffePanelTimeline();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(foods[i].move);
        ASSERT_TRUE(r.waitFor(static_cast<bm::ZooStep>(bm::kGrapes + i)));
        const double before = r.h.now();
        r.tap(r.zoo->giraffeFood(i));
        const double tapped = timeOf(r.h.trace(), kSparkle, before);  // the touch itself
        ASSERT_GE(tapped, 0);
        EXPECT_FALSE(r.zoo->ready(static_cast<bm::ZooStep>(bm::kGrapes + i)));
        const auto at = [&](double t) { r.h.advance(tapped + t - r.h.now()); };
        at(0.95);
        EXPECT_NE(panel.animationName(), foods[i].move);
        at(1.05);
        EXPECT_EQ(panel.animationName(), foods[i].move);
        EXPECT_NE(r.zoo->giraffeCloseUp()->animationName(), "Face");
        at(2.05);
        EXPECT_EQ(r.zoo->giraffeCloseUp()->animationName(), "Face");
        EXPECT_EQ(count(cuesSince(r.h.trace(), tapped), "sounds/eat.mp3"), 1);
        at(4.95);
        EXPECT_EQ(count(cuesSince(r.h.trace(), tapped), foods[i].burst), 0);
        at(5.05);
        EXPECT_EQ(count(cuesSince(r.h.trace(), tapped), foods[i].burst), 1);
        at(6.05);
        EXPECT_EQ(r.zoo->giraffeCloseUp()->animationName(), "Tale");
        if (foods[i].next) {
            at(7.95);
            EXPECT_FALSE(r.zoo->ready(static_cast<bm::ZooStep>(bm::kGrapes + i + 1)));
            at(8.05);
            EXPECT_TRUE(r.zoo->ready(static_cast<bm::ZooStep>(bm::kGrapes + i + 1)));
            EXPECT_EQ(panel.animationName(), foods[i].next);
        } else {
            // After the cone the panel closes at once and 2 s later the arrow shows the lion.
            EXPECT_FALSE(r.zoo->giraffePanel()->isVisible());
            at(7.95);
            EXPECT_FALSE(r.zoo->ready(bm::kLionSpot));
            at(8.05);
            EXPECT_TRUE(r.zoo->ready(bm::kLionSpot));
            EXPECT_EQ(r.zoo->mainTimeline()->animationName(), "Point2");
            EXPECT_EQ(r.zoo->birdTimeline()->animationName(), "Bird2");
        }
    }
}

TEST(Zoo, TheCellsAndTheTickAreLiveOnlyInTheirStep) {
    ZooRun r;
    r.passBanner();
    // Before the glass grid: a tap where the tick and a cell lie starts nothing.
    const double early = r.h.now();
    r.tap(r.zoo->tick());
    r.tap(r.zoo->glassCell(0));
    r.h.advance(2);
    EXPECT_EQ(count(cuesSince(r.h.trace(), early), "sounds/completion-2.mp3"), 0);
    EXPECT_FALSE(r.zoo->flyingGlass()->isVisible());
    EXPECT_FALSE(r.zoo->ready(bm::kBall));

    r.toTheGlasses();
    if (testing::Test::HasFatalFailure()) return;
    // The grid is in, no glass worn yet: the hidden tick does not end the choice.
    r.tap(r.zoo->tick());
    r.h.advance(1.5);
    EXPECT_FALSE(r.zoo->ready(bm::kBall));
    EXPECT_TRUE(r.zoo->ready(bm::kGlassCells));

    r.tap(r.zoo->glassCell(2));
    r.h.advance(0.6);
    ASSERT_TRUE(r.zoo->ready(bm::kTick));
    r.tap(r.zoo->tick());
    EXPECT_FALSE(r.zoo->ready(bm::kGlassCells));
    EXPECT_FALSE(r.zoo->tick()->isVisible());
    EXPECT_EQ(r.zoo->elephantPanelTimeline()->currentFrame(), 155);
    r.h.advance(1.1);
    EXPECT_TRUE(r.zoo->ready(bm::kBall));
    // After the tick a cell chooses nothing and the tick is dead.
    const double after = r.h.now();
    r.tap(r.zoo->glassCell(0));
    r.h.advance(1);
    EXPECT_EQ(count(cuesSince(r.h.trace(), after), "sounds/completion-2.mp3"), 0);
    EXPECT_EQ(r.zoo->wornPicture(), "Glass/3.png");
}

TEST(Zoo, EveryTouchIsRefusedDuringAGlassFlightAndThreeChoicesLeaveTheLastWorn) {
    ZooRun r;
    r.toTheGlasses();
    if (testing::Test::HasFatalFailure()) return;
    GamePlaySceneZoo& zoo = *r.zoo;
    std::vector<std::string> voices;
    for (const int cell : {0, 3, 5}) {
        SCOPED_TRACE("glass " + std::to_string(cell + 1));
        const double chosen = r.h.now();
        r.tap(zoo.glassCell(cell));
        EXPECT_TRUE(zoo.flyingGlass()->isVisible() || r.h.now() > chosen);
        EXPECT_FALSE(zoo.isSceneTouchEnable());
        // In flight: home, next and another cell all refused, without a sparkle.
        r.h.advance(0.1);
        const double inFlight = r.h.now();
        r.h.tap(zoo.homeButton()->position());
        r.h.tap(zoo.nextButton()->position());
        r.tap(zoo.glassCell((cell + 1) % 6));
        EXPECT_EQ(r.h.scenesEntered().back(), kName);
        EXPECT_EQ(count(cuesSince(r.h.trace(), inFlight), kSparkle), 0);
        r.h.advance(0.4);
        EXPECT_TRUE(zoo.isSceneTouchEnable());
        EXPECT_FALSE(zoo.flyingGlass()->isVisible());
        EXPECT_TRUE(zoo.wornGlass()->isVisible());
        EXPECT_TRUE(zoo.tick()->isVisible());
        EXPECT_EQ(zoo.wornPicture(), "Glass/" + std::to_string(cell + 1) + ".png");
        const std::vector<std::string> cues = cuesSince(r.h.trace(), chosen);
        EXPECT_EQ(count(cues, "sounds/completion-2.mp3"), 1);
        EXPECT_EQ(count(cues, "particles/expN3.plist"), 1);
        const auto voice = std::find_if(cues.begin(), cues.end(), isVoice);
        ASSERT_NE(voice, cues.end());
        EXPECT_EQ(std::count_if(cues.begin(), cues.end(), isVoice), 1);
        voices.push_back(*voice);
        r.h.advance(0.3);
    }
    EXPECT_EQ(zoo.wornPicture(), "Glass/6.png");

    // The same seed draws the same voices.
    ZooRun again;
    again.toTheGlasses();
    if (testing::Test::HasFatalFailure()) return;
    std::vector<std::string> second;
    for (const int cell : {0, 3, 5}) {
        const double chosen = again.h.now();
        again.tap(again.zoo->glassCell(cell));
        again.h.advance(0.8);
        const std::vector<std::string> cues = cuesSince(again.h.trace(), chosen);
        const auto voice = std::find_if(cues.begin(), cues.end(), isVoice);
        ASSERT_NE(voice, cues.end());
        second.push_back(*voice);
    }
    EXPECT_EQ(second, voices);
}

// The glass flies in the panel's space from under the finger, also with the scene shrunk for a
// banner, and lands on the elephant's eyes.
TEST(Zoo, TheGlassFliesFromTheFingerToTheEyesWithTheSceneShrunk) {
    ZooRun r({.hostBanner = 100});
    r.restartUnderTheBanner();
    r.toTheGlasses();
    if (testing::Test::HasFatalFailure()) return;
    ASSERT_LT(r.zoo->scaleY(), 0.95f);
    const eng::Vec2 finger = r.h.centreOf(*r.zoo->glassCell(1));
    r.h.tap(finger);
    const eng::Sprite& glass = *r.zoo->flyingGlass();
    const eng::Node& panel = *glass.parent();
    const eng::Vec2 eyes = panel.convertToWorldSpace(GamePlaySceneZoo::kWornAt);
    // On its way it lies on the straight line from the finger to the eyes (world space).
    const eng::Vec2 at = panel.convertToWorldSpace(glass.position());
    const float u = (at.x - finger.x) / (eyes.x - finger.x);
    EXPECT_GT(u, 0.0f);
    EXPECT_LT(u, 0.5f);
    EXPECT_NEAR(at.y, finger.y + u * (eyes.y - finger.y), 1.0f);
    r.h.advance(0.6);
    EXPECT_EQ(glass.position(), GamePlaySceneZoo::kWornAt);
    EXPECT_EQ(r.zoo->wornGlass()->position(), GamePlaySceneZoo::kWornAt);
}

TEST(Zoo, TheBallStepLastsFourteenSeconds) {
    ZooRun r;
    r.toTheGlasses();
    if (testing::Test::HasFatalFailure()) return;
    r.tap(r.zoo->glassCell(0));
    r.h.advance(0.6);
    r.tap(r.zoo->tick());
    ASSERT_TRUE(r.waitFor(bm::kBall));
    const double before = r.h.now();
    r.tap(r.zoo->toy(1));
    const double tapped = timeOf(r.h.trace(), kSparkle, before);  // the touch itself
    ASSERT_GE(tapped, 0);
    EXPECT_TRUE(r.zoo->ball()->isVisible());
    EXPECT_EQ(r.zoo->elephantPanelTimeline()->animationName(), "Empty");
    r.h.advance(tapped + 13.95 - r.h.now());
    EXPECT_FALSE(r.zoo->ready(bm::kBalloon));
    EXPECT_TRUE(r.zoo->ball()->isVisible());
    r.h.advance(0.1);
    EXPECT_TRUE(r.zoo->ready(bm::kBalloon));
    EXPECT_FALSE(r.zoo->ball()->isVisible());
    EXPECT_NEAR(timeOf(r.h.trace(), "sounds/completion.mp3", tapped) - tapped, 14.0, 0.04);

    // The balloon: the hand shows the balloon the elephant holds; the tap where the drawn
    // fingertip is lets it fly, then the frisbee.
    r.tap(r.zoo->toy(2));
    ASSERT_TRUE(r.waitFor(bm::kBalloonSpot));
    ASSERT_TRUE(r.zoo->hand().visible());
    const eng::Vec2 hand = r.zoo->hand().fingertip();
    EXPECT_NEAR(hand.x, 132, 1);
    EXPECT_NEAR(hand.y, 448, 11);
    r.h.tap(hand);
    EXPECT_FALSE(r.zoo->hand().visible());
    r.play(bm::kFrisbee, r.zoo->toy(3));
    r.h.advance(8.1);
    EXPECT_TRUE(r.zoo->finished());
    EXPECT_FALSE(r.zoo->elephantPanel()->isVisible());
}

TEST(Zoo, NextLeavesForTheDressUpAtAnyMomentAndNoOldStepRuns) {
    ZooRun r;
    r.passBanner();
    r.tap(r.zoo->spot(0));
    ASSERT_TRUE(r.waitFor(bm::kGrapes));
    r.tap(r.zoo->giraffeFood(0));
    r.h.advance(1.5);  // the grapes on their way
    const double left = r.h.now();
    r.h.tap(r.zoo->nextButton()->position());
    EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneDressUp1");
    r.h.advance(5);
    const std::vector<std::string> after = cuesSince(r.h.trace(), left);
    EXPECT_EQ(count(after, "sounds/eat.mp3"), 0);
    EXPECT_EQ(count(after, "sounds/completion.mp3"), 0);
}

TEST(Zoo, EveryTapTargetIsAtLeast88Across) {
    ZooRun r;
    GamePlaySceneZoo& zoo = *r.zoo;
    std::vector<const eng::Node*> targets = {zoo.spot(0), zoo.spot(1), zoo.spot(2), zoo.tick(),
                                             zoo.balloonSpot()};
    for (int i = 0; i < 4; ++i) {
        targets.push_back(zoo.giraffeFood(i));
        targets.push_back(zoo.lionFood(i));
        targets.push_back(zoo.toy(i));
    }
    for (int i = 0; i < GamePlaySceneZoo::kGlassCount; ++i) targets.push_back(zoo.glassCell(i));
    for (const eng::Node* t : targets) {
        ASSERT_NE(t, nullptr);
        const eng::Vec2 size = {t->contentSize().width, t->contentSize().height};
        EXPECT_GE(std::min(size.x, size.y), 88.0f) << t->name();
    }
}

// The script in tests/ plays the zoo as the program runs it, from the map to the next button,
// also with the scene shrunk for a 100 px banner.
TEST(Zoo, TheScriptedPlayVisitsEveryAnimal) {
    std::string error;
    const std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/zoo_play.txt", error);
    ASSERT_TRUE(script) << error;
    const std::vector<std::string> milestones = {"sounds/eat.mp3",
                                                 "sounds/done.mp3",
                                                 "sounds/drink.mp3",
                                                 "sounds/eat.mp3",
                                                 "sounds/congratulation2.mp3",
                                                 "sounds/completion-2.mp3",
                                                 "sounds/dragg.mp3",
                                                 "sounds/drag.mp3",
                                                 "sounds/bulb.mp3",
                                                 "sounds/done.mp3",
                                                 "sounds/congratulation2.mp3"};
    for (const int banner : {0, 100}) {
        SCOPED_TRACE("banner " + std::to_string(banner));
        bmtest::Harness h({.hostBanner = banner});
        std::optional<eng::Script> play = script;
        h.launch();
        h.engine().onFrame = [&] { play->apply(h.engine()); };
        h.advance(play->commands().back().time + 1);
        std::vector<std::string> seen;
        for (const std::string& e : h.effectsSince(0)) {
            if (std::find(milestones.begin(), milestones.end(), e) == milestones.end()) continue;
            if (seen.empty() || seen.back() != e) seen.push_back(e);
        }
        EXPECT_EQ(seen, milestones);
        const std::vector<std::string> all = h.effectsSince(0);
        EXPECT_EQ(count(all, "sounds/completion-2.mp3"), 3);
        EXPECT_EQ(std::count_if(all.begin(), all.end(), isVoice), 3);
        EXPECT_EQ(h.scenesEntered().back(), "GamePlaySceneDressUp1");
    }
}
