// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The rub tools on a bare layer with a tray tool, a rub area and a progress layer: the move on
// which each of the trip's rubbing steps completes, the 20th-move sound per tool or shared, moves
// that miss, overlap in world space, opacity that never wraps, the finger lift's return and cue,
// and a tool picked up again while it is still on its way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "events.h"
#include "harness.h"
#include "rub_tool.h"

namespace {

using bm::atLeast;
using bm::below;
using bm::RubStep;
using bm::RubTools;

constexpr double kFrame = 1.0 / 30.0;
const eng::Vec2 kTray{100, 60};
const std::string kRubbing = "sounds/rubbing.mp3";

// The layer routes its touch to the tools as a scene's touch hooks would.
struct Bench {
    explicit Bench(RubTools::Counting counting = RubTools::Counting::PerTool)
        : screen(h.startTestScreen()), steps(screen, 4), tools(steps, screen, counting) {
        root = add(screen, "Root", {0, 0}, {640, 960}, {0, 0});
        tool = add(*root, "btn1", kTray, {40, 40});
        area = add(*root, "Spider1", {300, 400}, {120, 80});
        layer = add(*root, "SpiderLayer", {300, 400}, {120, 80});
        auto listener = std::make_shared<eng::TouchListener>();
        listener->swallow = true;
        listener->onBegan = [this](const eng::Touch& t) {
            return tools.touchBegan(screen.convertToNodeSpace(t.location));
        };
        listener->onMoved = [this](const eng::Touch& t) {
            tools.touchMoved(screen.convertToNodeSpace(t.location));
        };
        listener->onEnded = [this](const eng::Touch&) { tools.touchEnded(); };
        h.engine().events().addWithSceneGraphPriority(listener, screen);
    }
    eng::Node* add(eng::Node& parent, const char* name, eng::Vec2 at, eng::Size size,
                   eng::Vec2 anchor = {0.5f, 0.5f}) {
        auto node = eng::Node::create();
        node->setName(name);
        node->setPosition(at);
        node->setContentSize(size);
        node->setAnchorPoint(anchor);
        eng::Node* raw = node.get();
        parent.addChild(std::move(node));
        return raw;
    }
    // The spider of the bus: tool 1 rubs it away and goes back to the tray.
    RubStep spider() {
        return {.step = 1,
                .tapped = tool,
                .area = area,
                .layer = layer,
                .change = -1,
                .done = below(21),
                .doneOpacity = 0,
                .rubSound = kRubbing,
                .rest = kTray};
    }
    size_t played(const std::string& file, double since) const {
        size_t n = 0;
        for (const std::string& f : h.effectsSince(since)) n += f == file;
        return n;
    }

    bmtest::Harness h;
    bmtest::TestScreen& screen;
    bm::GuidedSteps steps;
    RubTools tools;
    eng::Node* root = nullptr;
    eng::Node* tool = nullptr;
    eng::Node* area = nullptr;
    eng::Node* layer = nullptr;
};

}  // namespace

TEST(RubTools, EachRubbingStepCompletesOnItsMove) {
    const struct {
        const char* what;
        uint8_t from;
        int change;
        bm::RubDone done;
        uint8_t doneOpacity;
        int completesOn;  // the overlapping move that completes the step
    } cases[] = {
        {"bus spider", 255, -1, below(21), 0, 236},
        {"bus colour patch", 255, -1, below(51), 0, 206},
        {"painted text", 0, +1, atLeast(200), 240, 201},
        {"skin mark", 255, -5, below(21), 0, 48},
        {"tangled hair", 255, -2, below(21), 0, 119},
        {"hair foam", 0, +1, atLeast(200), 255, 201},
        {"face foam", 0, +1, atLeast(220), 255, 221},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        RubStep row = b.spider();
        row.change = c.change;
        row.done = c.done;
        row.doneOpacity = c.doneOpacity;
        row.followUp = [&b](bm::StepSequence& s) { s.moveTo(0.2, kTray).wait(0.2).ready(2); };
        b.tools.add(row);
        b.layer->setOpacity(c.from);
        b.steps.setReady(1);
        const double start = b.h.now();

        b.h.touchDown(b.h.centreOf(*b.tool));
        b.h.frames(1);
        ASSERT_TRUE(b.steps.held(1));
        b.h.moveOver(*b.area, c.completesOn - 1);
        EXPECT_TRUE(b.steps.held(1));
        EXPECT_TRUE(b.steps.ready(1));
        EXPECT_NE(b.layer->opacity(), c.doneOpacity);
        EXPECT_EQ(b.tools.rubs(1), c.completesOn - 1);
        b.h.moveOver(*b.area, 1);
        EXPECT_EQ(b.layer->opacity(), c.doneOpacity);
        EXPECT_FALSE(b.steps.held(1));
        EXPECT_FALSE(b.steps.ready(1));
        EXPECT_EQ(b.tools.rubs(1), 0);
        EXPECT_EQ(b.played(kRubbing, start), static_cast<size_t>(c.completesOn / 20));

        // Moves after completion rub nothing; the follow-up brings the tool home, then step 2.
        b.h.moveOver(*b.area, 3);
        EXPECT_EQ(b.layer->opacity(), c.doneOpacity);
        b.h.touchUp(b.h.centreOf(*b.area));
        b.h.advance(0.4);
        EXPECT_EQ(b.tool->position(), kTray);
        EXPECT_TRUE(b.steps.ready(2));
    }
}

TEST(RubTools, MovesOffTheAreaOnlyCarryTheToolAndNothingWraps) {
    Bench b;
    b.tools.add(b.spider());
    b.steps.setReady(1);
    b.h.drag({b.h.centreOf(*b.tool), {150, 200}, {200, 250}});
    EXPECT_EQ(b.tools.rubs(1), 0);
    EXPECT_EQ(b.layer->opacity(), 255);
    EXPECT_FALSE(b.steps.held(1));

    // A rule that never holds: the layer stops at the end of the byte instead of wrapping.
    const struct {
        uint8_t from;
        int change;
        bm::RubDone never;
        uint8_t after;
    } cases[] = {{3, -5, below(0), 0}, {252, +5, atLeast(256), 255}};
    for (const auto& c : cases) {
        Bench w;
        RubStep row = w.spider();
        row.change = c.change;
        row.done = c.never;
        w.tools.add(row);
        w.layer->setOpacity(c.from);
        w.steps.setReady(1);
        w.h.rub(*w.tool, *w.area, 3);
        EXPECT_EQ(w.layer->opacity(), c.after);
    }
}

TEST(RubTools, OverlapIsTestedWithBothBoxesInWorldSpace) {
    // The area lies in a panel moved to (320, 0): (270, 350)-(370, 450) on the screen, while
    // its own box, (-50, 350)-(50, 450), sits at the left edge in the panel's numbers.
    Bench b;
    eng::Node* panel = b.add(b.screen, "Panel", {320, 0}, {0, 0}, {0, 0});
    eng::Node* area = b.add(*panel, "Dust1", {0, 400}, {100, 100});
    RubStep row = b.spider();
    row.area = area;
    b.tools.add(row);
    b.steps.setReady(1);

    b.h.touchDown(b.h.centreOf(*b.tool));
    b.h.frames(1);
    b.h.touchMove({20, 400});  // over the panel's numbers, not over the area
    b.h.frames(1);
    EXPECT_EQ(b.tools.rubs(1), 0);
    b.h.touchMove({320, 400});  // over the area on the screen
    b.h.frames(1);
    EXPECT_EQ(b.tools.rubs(1), 1);
    EXPECT_EQ(b.tool->position(), (eng::Vec2{320, 400}));
    b.h.touchUp({320, 400});
    b.h.frames(1);
}

TEST(RubTools, TheTwentiethMoveSoundCountsPerToolOrForAllAndSurvivesALift) {
    const struct {
        RubTools::Counting counting;
        size_t sounds;  // after 15 moves with tool 1 and 5 with tool 2
        size_t after;   // and 5 more with tool 1
    } cases[] = {{RubTools::Counting::PerTool, 0, 1}, {RubTools::Counting::Shared, 1, 1}};
    for (const auto& c : cases) {
        Bench b(c.counting);
        b.tools.add(b.spider());
        eng::Node* towel = b.add(*b.root, "towel", {268.08f, 94.3f}, {40, 40});
        RubStep second = b.spider();
        second.step = 2;
        second.tapped = towel;
        second.rest = eng::Vec2{268.08f, 94.3f};
        b.tools.add(second);
        b.steps.setReady(1);
        b.steps.setReady(2);
        const double start = b.h.now();
        b.h.rub(*b.tool, *b.area, 15);
        b.h.advance(0.5);
        b.h.rub(*towel, *b.area, 5);
        EXPECT_EQ(b.played(kRubbing, start), c.sounds);
        // Tool 1 goes on from where it stopped: the lift kept the count and the layer's opacity.
        b.h.advance(0.5);
        b.h.rub(*b.tool, *b.area, 5);
        EXPECT_EQ(b.played(kRubbing, start), c.after);
        EXPECT_EQ(b.layer->opacity(), 255 - 25);
    }
}

TEST(RubTools, ALiftSendsTheToolHomeThenCuesTheNextTry) {
    Bench b;
    std::vector<std::string> cues;
    RubStep row = b.spider();
    row.returnSeconds = 0.5;
    row.pickedUp = [&] { cues.push_back("btn1Empty"); };
    row.following = [&] { b.tool->setScale(1.0f); };
    row.lifted = [&] { cues.push_back("hand shown"); };
    row.cue = [&](bm::StepSequence& s) {
        s.wait(0.2).scale(b.tool, 0.45f).then([&] { cues.push_back("btn1"); });
    };
    b.tools.add(row);
    b.tool->setScale(0.45f);
    b.tool->setRestingScale({0.45f, 0.45f});  // as the clean-up's tray tools rest
    b.steps.setReady(1);

    b.h.touchDown(b.h.centreOf(*b.tool));
    b.h.frames(1);
    b.h.touchMove({300, 400});
    b.h.frames(1);
    EXPECT_FLOAT_EQ(b.tool->scaleX(), 1.0f);
    const double lifted = b.h.now();
    b.h.touchUp({300, 400});
    EXPECT_EQ(cues, (std::vector<std::string>{"btn1Empty", "hand shown"}));
    EXPECT_FALSE(b.steps.held(1));
    EXPECT_TRUE(b.steps.ready(1));
    EXPECT_EQ(b.h.trace().find("effects-stop").size(), 1u);

    b.h.advance(0.5 - kFrame);
    EXPECT_NE(b.tool->position(), kTray);
    b.h.advance(kFrame);
    EXPECT_EQ(b.tool->position(), kTray);
    b.h.advance(0.2 - kFrame);
    EXPECT_EQ(cues.size(), 2u);
    b.h.advance(kFrame);
    EXPECT_EQ(cues.back(), "btn1");
    EXPECT_FLOAT_EQ(b.tool->scaleX(), 0.45f);
    EXPECT_NEAR(b.h.now() - lifted, 0.7, 1e-6);

    // Without a rest the tool stays where it was let go (the spa's skin remover), and a tool
    // that keeps the sounds leaves them playing.
    Bench s;
    RubStep skin = s.spider();
    skin.rest.reset();
    skin.liftStopsSounds = false;
    s.tools.add(skin);
    s.steps.setReady(1);
    s.h.rub(*s.tool, *s.area, 2);
    s.h.advance(1.0);
    EXPECT_NE(s.tool->position(), kTray);
    EXPECT_TRUE(s.h.trace().find("effects-stop").empty());
}

TEST(RubTools, PickingUpAToolOnItsWayBackStopsItsReturnAndItsCue) {
    // The spa's towel: "towel" is touched, "towel1" follows the finger and goes back.
    Bench b;
    const eng::Vec2 rest{268.08f, 94.3f};
    eng::Node* towel = b.add(*b.root, "towel", rest, {40, 40});
    eng::Node* inUse = b.add(*b.root, "towel1", rest, {40, 40});
    inUse->setVisible(false);
    RubStep row = b.spider();
    row.tapped = towel;
    row.dragged = inUse;
    row.pickedUp = [&] {
        towel->setVisible(false);
        inUse->setVisible(true);
    };
    row.rest = rest;
    row.cue = [&](bm::StepSequence& s) { s.hide(inUse).show(towel); };
    b.tools.add(row);
    b.steps.setReady(1);

    b.h.rub(*towel, *b.area, 3);
    b.h.advance(0.1);  // half-way home
    const eng::Vec2 caught = b.h.centreOf(*inUse);
    ASSERT_NE(caught, rest);
    b.h.touchDown(rest);  // the hidden towel's box answers nothing
    b.h.frames(1);
    ASSERT_FALSE(b.steps.held(1));
    b.h.touchUp(rest);
    b.h.touchDown(b.h.centreOf(*inUse));  // the towel the child sees, flying home
    b.h.frames(1);
    ASSERT_TRUE(b.steps.held(1));
    b.h.touchMove({300, 400});
    b.h.frames(1);
    b.h.advance(0.5);  // the finger rests: the old move and its cue must not come back
    EXPECT_EQ(inUse->position(), (eng::Vec2{300, 400}));
    EXPECT_TRUE(inUse->isVisible());
    EXPECT_FALSE(towel->isVisible());
    EXPECT_EQ(b.tools.rubs(1), 4);

    // A tool that is not ready is not picked up, and its row in a tap table fires only ready.
    b.h.touchUp({300, 400});
    b.h.advance(0.5);
    b.steps.setReady(1, false);
    b.h.rub(*towel, *b.area, 2);
    EXPECT_EQ(b.tools.rubs(1), 4);
    EXPECT_FALSE(b.steps.tap(b.screen, rest, {b.tools.tapRow(1)}));
    b.steps.setReady(1);
    EXPECT_TRUE(b.steps.tap(b.screen, rest, {b.tools.tapRow(1)}));
    EXPECT_TRUE(b.steps.held(1));
}
