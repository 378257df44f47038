// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The bus clean-up headless: the rub tools (release, the 20th and 236th overlapping moves, the
// brush's 201st, moves that miss), the early tap on the pump, next at any moment, and a whole
// play through the five taps to the swaying next button, with the bus back where it stood.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "particles.h"
#include "promo/promotion.h"
#include "scenes/clean_up.h"
#include "script.h"
#include "sprite.h"
#include "store.h"
#include "timeline.h"

namespace {

using bm::GamePlaySceneCleanUp;

const eng::Vec2 kCross{600, 130};
const char* const kName = "GamePlaySceneCleanUp";
const std::string kRubbing = "sounds/rubbing.mp3";

int count(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
}

struct BusRun {
    BusRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.start(GamePlaySceneCleanUp::createScene(h.game()));
        bus = dynamic_cast<GamePlaySceneCleanUp*>(h.find(kName));
    }
    ~BusRun() { bm::Promotion::release(h.game()); }

    // Closes the big banner, then waits for the bus to drive in and tool 1 to light up.
    void arrive() {
        h.advance(0.6);
        h.tap(kCross);
        h.advance(5.2);
        ASSERT_FALSE(bus->bannerWaiting());
        ASSERT_TRUE(bus->steps().ready(1));
    }
    eng::Vec2 at(const eng::Node* node) const { return h.centreOf(*node); }
    // Rubs tool n over its target `moves` times and lets go.
    void rub(int n, int moves) { h.rub(*bus->tool(n), *bus->target(n), moves); }
    // Finishes the four rubbing tasks; the pump switch is live afterwards.
    void cleanAll() {
        rub(1, 236);
        h.advance(0.5);
        rub(2, 236);
        h.advance(0.5);
        rub(3, 206);
        h.advance(1.0);
        rub(4, 201);
        h.advance(1.0);
    }

    bmtest::Harness h;
    GamePlaySceneCleanUp* bus = nullptr;
};

}  // namespace

TEST(CleanUp, TheBusDrivesInAndToolOneLightsUpAfterFiveSeconds) {
    BusRun r;
    ASSERT_NE(r.bus, nullptr);
    GamePlaySceneCleanUp& b = *r.bus;
    EXPECT_EQ(b.target(4)->opacity(), 0);  // the name is not painted yet
    EXPECT_FALSE(b.brush()->isVisible());
    EXPECT_FALSE(b.part(2)->isVisible());
    EXPECT_FALSE(b.part(3)->isVisible());
    r.h.advance(0.6);
    r.h.tap(kCross);
    r.h.advance(4.0);  // the opening started at the end of the 0.5 s fade
    EXPECT_EQ(b.mainTimeline()->animationName(), "MoveIn");
    EXPECT_FALSE(b.steps().ready(1));
    r.h.advance(1.2);
    EXPECT_TRUE(b.steps().ready(1));
    EXPECT_EQ(b.mainTimeline()->animationName(), "btn1");
    EXPECT_TRUE(b.mainTimeline()->isPlaying());
}

TEST(CleanUp, ToolOneLetGoAwayFromTheSpiderGoesHomeAndBlinksAgain) {
    BusRun r;
    r.arrive();
    GamePlaySceneCleanUp& b = *r.bus;
    eng::Node& tool = *b.tool(1);
    r.h.drag({r.at(&tool), {320, 700}, {330, 700}});
    EXPECT_EQ(b.target(1)->opacity(), 255);
    EXPECT_TRUE(b.hand().visible());
    EXPECT_EQ(b.hand().sprite()->isVisible(), true);
    r.h.advance(0.45);
    EXPECT_EQ(tool.position(), GamePlaySceneCleanUp::trayPosition(1));
    EXPECT_FLOAT_EQ(tool.scaleX(), 0.45f);
    EXPECT_EQ(b.mainTimeline()->animationName(), "btn1");
    EXPECT_TRUE(b.steps().ready(1));
    EXPECT_NEAR(b.hand().sprite()->position().x, GamePlaySceneCleanUp::handPoint(1).x, 1.5);
    EXPECT_NEAR(b.hand().sprite()->position().y, GamePlaySceneCleanUp::handPoint(1).y, 10.5);
}

TEST(CleanUp, TheSpiderSoundsEveryTwentyMovesAndGoesOnThe236th) {
    BusRun r;
    r.arrive();
    GamePlaySceneCleanUp& b = *r.bus;
    double t = r.h.now();
    r.rub(1, 19);
    EXPECT_EQ(count(r.h.effectsSince(t), kRubbing), 0);
    t = r.h.now();
    r.rub(1, 1);  // the 20th, after picking the tool up again: the count goes on
    EXPECT_EQ(count(r.h.effectsSince(t), kRubbing), 1);
    EXPECT_EQ(b.tools().rubs(1), 20);
    r.rub(1, 215);
    EXPECT_EQ(b.target(1)->opacity(), 20);
    EXPECT_TRUE(b.steps().ready(1));
    t = r.h.now();
    r.rub(1, 1);
    EXPECT_EQ(b.target(1)->opacity(), 0);
    EXPECT_EQ(b.tools().rubs(1), 0);
    EXPECT_FALSE(b.steps().ready(1));
    const auto played = r.h.effectsSince(t);
    EXPECT_EQ(count(played, "sounds/spider.mp3"), 1);
    EXPECT_EQ(count(played, "sounds/completion.mp3"), 1);
    r.h.advance(0.45);  // 0.2 s home, 0.2 s wait
    EXPECT_EQ(b.tool(1)->position(), GamePlaySceneCleanUp::trayPosition(1));
    EXPECT_TRUE(b.steps().ready(2));
    EXPECT_EQ(b.mainTimeline()->animationName(), "btn2");
}

TEST(CleanUp, MovesThatMissTheTargetNeitherCountNorRub) {
    BusRun r;
    r.arrive();
    GamePlaySceneCleanUp& b = *r.bus;
    r.rub(1, 30);
    EXPECT_EQ(b.target(1)->opacity(), 225);
    r.h.advance(0.5);
    const double t = r.h.now();
    r.h.drag({r.at(b.tool(1)), {400, 800}, {410, 800}, {400, 800}, {410, 800}});
    EXPECT_EQ(b.tools().rubs(1), 30);
    EXPECT_EQ(b.target(1)->opacity(), 225);
    EXPECT_EQ(count(r.h.effectsSince(t), kRubbing), 0);
}

TEST(CleanUp, TheMudGoesBelow51AndTheBrushPaintsTheNameOnThe201stMove) {
    BusRun r;
    r.arrive();
    GamePlaySceneCleanUp& b = *r.bus;
    r.rub(1, 236);
    r.h.advance(0.5);
    r.rub(2, 236);
    r.h.advance(0.8);
    r.rub(3, 205);  // 204 steps bring it to 51, the 205th to 50
    EXPECT_EQ(b.target(3)->opacity(), 50);
    EXPECT_TRUE(b.steps().ready(3));
    r.rub(3, 1);
    EXPECT_EQ(b.target(3)->opacity(), 0);
    r.h.advance(1.0);
    ASSERT_TRUE(b.steps().ready(4));

    // The brush follows the finger while the tray's brush hides; 200 moves paint to 200.
    eng::Node& tray = *b.tool(4);
    r.h.touchDown(r.at(&tray));
    r.h.moveOver(*b.target(4), 200);
    EXPECT_TRUE(b.brush()->isVisible());
    EXPECT_FALSE(tray.isVisible());
    EXPECT_EQ(b.target(4)->opacity(), 200);
    EXPECT_TRUE(b.hearts()->position() == (eng::Vec2{222, 404}));
    const double t = r.h.now();
    r.h.moveOver(*b.target(4), 1);
    EXPECT_EQ(b.target(4)->opacity(), 240);
    EXPECT_EQ(count(r.h.effectsSince(t), "sounds/paint_do.mp3"), 1);
    EXPECT_FALSE(b.brush()->isVisible());
    EXPECT_TRUE(tray.isVisible());
    r.h.touchUp(r.at(&tray));
    r.h.advance(1.0);
    EXPECT_TRUE(b.steps().ready(GamePlaySceneCleanUp::kPumpSwitch));
    EXPECT_EQ(b.mainTimeline()->animationName(), "btn5");
}

TEST(CleanUp, TheAirPumpBeforeItsTurnGivesOnlyTheFeedback) {
    BusRun r;
    r.arrive();
    GamePlaySceneCleanUp& b = *r.bus;
    eng::Node& pump = *b.tapTarget(GamePlaySceneCleanUp::kAirPump);
    const eng::Vec2 p = pump.parent()->convertToWorldSpace({590, 200});  // where it will stand
    const double t = r.h.now();
    r.h.tap(p);
    r.h.advance(3.0);
    for (const std::string& e : r.h.effectsSince(t)) EXPECT_EQ(e, "sounds/selection.mp3");
    EXPECT_EQ(b.touchEffect()->position(), p);
    EXPECT_EQ(b.pumpTimeline()->animationName(), "");
    EXPECT_TRUE(b.steps().ready(1));
}

TEST(CleanUp, NextLeavesForTheDepartureAtAnyMoment) {
    const struct {
        const char* when;
        int stage;  // 0 arriving, 1 a tool held, 2 the pump at work
    } cases[] = {{"arriving", 0}, {"a tool held", 1}, {"the pump at work", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        BusRun r;
        GamePlaySceneCleanUp& b = *r.bus;
        const auto keep = b.shared_from_this();
        eng::Vec2 next = b.nextButton()->position();
        if (c.stage == 0) {
            r.h.advance(0.6);
            r.h.tap(kCross);
            r.h.advance(2.5);
            r.h.tap(next);
        } else {
            r.arrive();
            if (c.stage == 1) {
                r.h.touchDown(r.at(b.tool(1)));
                r.h.moveOver(*b.target(1), 10);
                r.h.touchUp(r.at(b.target(1)));
            } else {
                r.cleanAll();
                r.h.tap(r.at(b.tapTarget(GamePlaySceneCleanUp::kPumpSwitch)));
                r.h.advance(4.0);
                r.h.tap({590, 200});
                r.h.advance(3.0);
                ASSERT_EQ(b.pumpTimeline()->animationName(), "Airpump");
            }
            r.h.tap(next);
        }
        r.h.advance(0.6);
        EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneDeparture");
    }
}

// The whole game: four rubs, then the switch, the pump (the tyre swells), the headlight (the
// old bulb out), the wires, the on-switch; the lit bus shakes and stops where it stood.
TEST(CleanUp, AWholePlayEndsWithTheLitBusBackInPlaceAndNextSwaying) {
    BusRun r;
    r.arrive();
    GamePlaySceneCleanUp& b = *r.bus;
    r.cleanAll();
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(b.steps().ready(n)) << n;
    using S = GamePlaySceneCleanUp;
    ASSERT_TRUE(b.steps().ready(S::kPumpSwitch));
    std::vector<eng::Vec2> before;
    for (size_t i = 0; i < 5; ++i) before.push_back(b.part(i)->position());

    r.h.tap(r.at(b.tapTarget(S::kPumpSwitch)));
    EXPECT_FALSE(b.steps().ready(S::kPumpSwitch));
    r.h.advance(3.7);
    EXPECT_FALSE(b.steps().ready(S::kAirPump));
    r.h.advance(0.2);
    ASSERT_TRUE(b.steps().ready(S::kAirPump));
    EXPECT_TRUE(b.hand().visible());

    double t = r.h.now();
    r.h.tap(r.at(b.tapTarget(S::kAirPump)));
    EXPECT_FALSE(b.hand().visible());
    r.h.advance(11.4);
    EXPECT_FALSE(b.steps().ready(S::kHeadLight));
    r.h.advance(0.2);
    ASSERT_TRUE(b.steps().ready(S::kHeadLight));
    EXPECT_EQ(count(r.h.effectsSince(t), "sounds/pump.mp3"), 5);
    EXPECT_NEAR(b.part(4)->scaleY(), 1.0f, 0.01f);  // the tyre is round again
    EXPECT_EQ(b.mainTimeline()->animationName(), "btn6");

    r.h.tap(r.at(b.tapTarget(S::kHeadLight)));
    EXPECT_EQ(b.mainTimeline()->animationName(), "Light");
    r.h.advance(0.6);
    ASSERT_TRUE(b.steps().ready(S::kWire1));
    r.h.tap(r.at(b.tapTarget(S::kWire1)));
    EXPECT_EQ(b.lightTimeline()->animationName(), "ani1");
    r.h.advance(0.6);
    ASSERT_TRUE(b.steps().ready(S::kWire2));
    r.h.tap(r.at(b.tapTarget(S::kWire2)));
    EXPECT_EQ(b.lightTimeline()->animationName(), "ani3");
    ASSERT_TRUE(b.steps().ready(S::kOnSwitch));

    t = r.h.now();
    r.h.tap(r.at(b.tapTarget(S::kOnSwitch)));
    EXPECT_FALSE(b.tapTarget(S::kHeadLight)->isVisible());
    r.h.advance(3.2);
    EXPECT_TRUE(b.part(2)->isVisible());
    EXPECT_TRUE(b.part(3)->isVisible());
    EXPECT_NE(b.part(0)->position(), before[0]);  // shaking
    r.h.advance(2.0);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(b.part(i)->position(), before[i]) << i;
        EXPECT_EQ(b.part(i)->numberOfRunningActions(), 0u) << i;
    }
    r.h.advance(1.1);
    EXPECT_TRUE(b.finished());
    EXPECT_GT(b.nextButton()->numberOfRunningActions(), 0u);
    const auto played = r.h.effectsSince(t);
    for (const char* s : {"sounds/bulb.mp3", "sounds/completion.mp3", "sounds/clean.mp3"})
        EXPECT_EQ(count(played, s), 1) << s;
}

// The script in tests/ plays both bus games as the program would run them: the map, the four
// rubs and five taps of the clean-up, the boarding and the door of the departure, next.
TEST(CleanUp, TheScriptedPlayCleansTheBusAndTheChildrenBoard) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/bus_play.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_FALSE(script->commands().empty());
    bmtest::Harness h;
    h.launch();
    h.engine().onFrame = [&] { script->apply(h.engine()); };
    h.advance(script->commands().back().time + 1);

    // The clean-up's milestones, then the departure's, in this order on the trace.
    const std::vector<std::string> milestones = {
        "sounds/spider.mp3", "sounds/paint_do.mp3", "sounds/drag.mp3",
        "sounds/pump.mp3",   "sounds/bulb2.mp3",    "sounds/dragg.mp3",
        "sounds/bulb.mp3",   "sounds/clean.mp3",    "sounds/congratulation2.mp3"};
    const std::vector<std::string> played = h.effectsSince(0);
    auto at = played.begin();
    for (const std::string& m : milestones) {
        at = std::find(at, played.end(), m);
        ASSERT_NE(at, played.end()) << m;
    }
    EXPECT_EQ(count(played, "sounds/pump.mp3"), 5);
    // Three rubs (the brush ends with its own sound), the pump, the new bulb; the bus's
    // arrival, the end of the boarding and the door.
    EXPECT_EQ(count(played, "sounds/completion.mp3"), 8);
    const std::vector<std::string> scenes = h.scenesEntered();
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(scenes[scenes.size() - 3], "GamePlaySceneCleanUp");
    EXPECT_EQ(scenes[scenes.size() - 2], "GamePlaySceneDeparture");
    EXPECT_EQ(scenes.back(), "GamePlaySceneFarmHouseSpa");
}
