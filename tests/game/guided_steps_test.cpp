// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The step-table vocabulary on a bare layer: a sequence's cues land on their waits, tagged
// sequences stop alone, cues of a tap happen at once and skip missing parts, the tap table fires
// ready rows in order in the layer's space and only while their conditions hold, a flight, and
// the next button's sway.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "action.h"
#include "guided_steps.h"
#include "harness.h"
#include "particles.h"
#include "timeline.h"

namespace {

// These tests drive step sequences and tap tables on a bare layer under a simulated clock. Each
// builds its own StepsRun, queues cues or taps a table, advances the harness by exact amounts,
// then reads the node, timeline, trace and ready flags. A timed cue is pinned from both sides: the
// clock stops one frame before it is due, where nothing may have happened, then takes one frame
// more. That frame is this constant, 1/30 s.
constexpr double kFrame = 1.0 / 30.0;

// `count` boxes of 20 x 20 at `at` in `parent` (the parent owns them).
std::vector<eng::Node*> addBoxes(eng::Node& parent, int count, eng::Vec2 at) {
    // The boxes lie exactly on top of each other, so one touch point hits every one and only the
    // table's rules decide which rows fire. Each raw pointer is taken before the move, which
    // empties `box`, and stays good as long as the parent keeps the child.
    std::vector<eng::Node*> boxes;
    for (int i = 0; i < count; ++i) {
        auto box = eng::Node::create();
        box->setContentSize({20, 20});
        box->setPosition(at);
        boxes.push_back(box.get());
        parent.addChild(std::move(box));
    }
    return boxes;
}

// A layer with one node that runs a timeline of two animations, an effect and the steps.
struct StepsRun {
    // Members initialise in declaration order, so `h` must stay declared ahead of `screen`, and
    // `screen` ahead of `steps`, since each is built from the one before.
    StepsRun() : screen(h.startTestScreen()), steps(screen, 4) {
        auto made = eng::Node::create();
        made->setName("Prop");
        node = made.get();
        screen.addChild(std::move(made));
        auto data = std::make_shared<eng::TimelineData>();
        data->fileName = "Prop.json";
        data->duration = 40;
        // Frames 0 to 10 blink and 10 to 40 move, which together fill the 40 frame duration.
        data->animations = {{"Item2Blink", 0, 10}, {"Item1Move", 10, 40}};
        auto player = std::make_shared<eng::Timeline>(data, h.engine().textures());
        // Taken before the pointer is moved into runTimeline below; afterwards `player` is empty.
        timeline = player.get();
        eng::runTimeline(*node, std::move(player));
        effect = eng::ParticleSystem::create(h.engine(), "particles/explosion_0.plist");
        screen.addChild(effect);
    }
    // Records of `event` ("effect", "particles", "effects-stop") since `since`.
    size_t count(const std::string& event, double since) {
        size_t n = 0;
        // Adds one for each record that passes the test. The 0.6 ms margin lets a record stamped a
        // hair before `since` still count.
        for (const auto* r : h.trace().find(event)) n += r->time >= since - 0.0006;
        return n;
    }

    bmtest::Harness h;
    bmtest::TestScreen& screen;
    bm::GuidedSteps steps;
    eng::Node* node = nullptr;
    eng::Timeline* timeline = nullptr;
    std::shared_ptr<eng::ParticleSystem> effect;
};

}  // namespace

TEST(GuidedSteps, ASequenceRunsItsCuesOnItsWaits) {
    StepsRun r;
    const double start = r.h.now();
    // Waits add up along the chain: the first three cues are due at 1.0 s, the last two at 1.0 +
    // 0.6 = 1.6 s.
    r.steps.on(&r.screen)
        .wait(1.0)
        .play(r.timeline, "Item1Move")
        .sound("sounds/drag1.mp3")
        .burst(r.effect)
        .wait(0.6)
        .ready(2)
        .loop(r.timeline, "Item2Blink");

    r.h.advance(1.0 - kFrame);
    EXPECT_TRUE(r.h.effectsSince(start).empty());
    EXPECT_EQ(r.count("particles", start), 0u);
    EXPECT_EQ(r.timeline->animationName(), "");
    r.h.advance(kFrame);
    EXPECT_EQ(r.h.effectsSince(start), std::vector<std::string>{"sounds/drag1.mp3"});
    EXPECT_EQ(r.count("particles", start), 1u);
    EXPECT_EQ(r.timeline->animationName(), "Item1Move");
    // The second wait starts only now, so step 2 must not become ready along with the first cues.
    EXPECT_FALSE(r.steps.ready(2));

    r.h.advance(0.6 - kFrame);
    EXPECT_FALSE(r.steps.ready(2));
    r.h.advance(kFrame);
    EXPECT_TRUE(r.steps.ready(2));
    // The loop takes over the same timeline, so its name replaces Item1Move.
    EXPECT_EQ(r.timeline->animationName(), "Item2Blink");
    r.h.advance(1.0);  // the blink loops on; the move played once
    EXPECT_TRUE(r.timeline->isPlaying());
}

TEST(GuidedSteps, StoppingATagStopsThoseSequencesAndNothingElse) {
    StepsRun r;
    std::vector<std::string> ran;
    // Makes a callback that appends its own label, so `ran` holds both which sequences finished
    // and in what order.
    auto note = [&ran](const char* what) { return [&ran, what] { ran.push_back(what); }; };
    r.steps.on(r.node).wait(1.0).then(note("step 1"));
    r.steps.on(r.node).wait(2.0).then(note("step 2"));
    r.steps.on(r.node, 7).wait(1.0).then(note("departure"));
    // Run straight on the node, not through the steps, to show that stop leaves the node's other
    // actions alone.
    r.node->runAction(eng::sequence({eng::delay(1.0), eng::call(note("banner wait"))}));

    r.h.advance(0.5);
    bm::GuidedSteps::stop(r.node);
    // Brings the time to 2.5 s, past the 2.0 s wait of "step 2", so its absence means it was
    // stopped and not merely still waiting.
    r.h.advance(2.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"departure", "banner wait"}));

    r.steps.on(r.node, 7).wait(1.0).then(note("stopped"));
    r.steps.on(r.node, 7).wait(1.0).then(note("stopped too"));
    r.steps.on(r.node).wait(1.0).then(note("kept"));
    // Two sequences share tag 7 and both must go, while the untagged one on the same node runs on.
    bm::GuidedSteps::stop(r.node, 7);
    bm::GuidedSteps::stop(nullptr);  // a part the content lacks
    r.h.advance(1.0);
    EXPECT_EQ(ran.back(), "kept");
    // The two labels from the first half plus "kept"; neither of the stopped ones was added.
    EXPECT_EQ(ran.size(), 3u);
}

TEST(GuidedSteps, TheCuesOfATapHappenAtOnceAndSkipMissingParts) {
    StepsRun r;
    const double start = r.h.now();
    // No time is advanced before the checks, so each cue must act during its own call. The null
    // cues sit in the middle on purpose: the stopEffect and play after them show that a missing
    // part skips one cue and does not cut the chain.
    r.steps.now()
        .hide(r.node)
        .opacity(r.node, 40)
        .scale(r.node, 0.5f)
        .ready(3)
        .held(3)
        .notReady(1)
        .sound("sounds/drag.mp3")
        .stopSounds()
        .show(nullptr)
        .play(nullptr, "Item1Move")
        .burst(nullptr)
        .stopEffect(r.effect)
        .play(r.timeline, "Item1Move");
    EXPECT_FALSE(r.node->isVisible());
    EXPECT_EQ(r.node->opacity(), 40);
    EXPECT_FLOAT_EQ(r.node->scaleX(), 0.5f);
    EXPECT_TRUE(r.steps.ready(3));
    EXPECT_TRUE(r.steps.held(3));
    EXPECT_FALSE(r.effect->isEmitting());
    // The sound is still listed although stopSounds followed it, because this lists effects
    // started, not effects still sounding.
    EXPECT_EQ(r.h.effectsSince(start), std::vector<std::string>{"sounds/drag.mp3"});
    EXPECT_EQ(r.count("effects-stop", start), 1u);
    EXPECT_EQ(r.timeline->animationName(), "Item1Move");

    // Undoes the flags set above, and `frame` must leave the timeline standing at 20, inside
    // Item1Move, not playing on from there.
    r.steps.now().show(r.node).released(3).notReady(3).frame(r.timeline, 20);
    EXPECT_TRUE(r.node->isVisible());
    EXPECT_FALSE(r.steps.held(3));
    EXPECT_FALSE(r.steps.ready(3));
    EXPECT_EQ(r.timeline->currentFrame(), 20);
    EXPECT_FALSE(r.timeline->isPlaying());

    // A sequence on a missing node runs nowhere, and nothing of it happens.
    r.steps.on(nullptr).wait(0.1).ready(4);
    // Well past the 0.1 s wait, so a sequence that had been queued somewhere would have readied
    // step 4 by now.
    r.h.advance(0.5);
    EXPECT_FALSE(r.steps.ready(4));
}

TEST(GuidedSteps, TheTapTableFiresReadyRowsUnderTheTouchInOrder) {
    StepsRun r;
    // The targets sit in a panel moved and scaled away from the layer's origin: their boxes
    // are (10, 10)-(30, 30) in the panel, (120, 70)-(160, 110) in the layer.
    auto panel = eng::Node::create();
    panel->setPosition(100, 50);
    panel->setScale(2);
    const std::vector<eng::Node*> targets = addBoxes(*panel, 3, {10, 10});
    r.screen.addChild(std::move(panel));

    const struct {
        const char* what;
        std::vector<int> ready;
        eng::Vec2 point;
        std::vector<int> fired;
    } cases[] = {
        {"row 2 ends the touch", {1, 2, 3}, {140, 90}, {1, 2}},
        {"only ready rows", {3}, {140, 90}, {3}},
        {"row 1 readies row 3 on the way", {1}, {140, 90}, {1, 3}},
        {"nothing ready", {}, {140, 90}, {}},
        {"inside the panel's own numbers, not on the layer", {1, 2, 3}, {20, 20}, {}},
        {"on the box's edge", {3}, {120, 70}, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The steps outlive each case, and a row's action may have readied step 3, so all flags
        // are cleared before this case's own are set.
        for (int s = 1; s <= 4; ++s) r.steps.setReady(s, false);
        for (int s : c.ready) r.steps.setReady(s, true);
        std::vector<int> fired;
        // Readiness is read as each row is reached, not up front: with only step 1 ready, row 1's
        // action readies step 3 and the same touch then fires row 3, giving {1, 3}. The `true` on
        // row 2 ends the touch once that row fires, so with all three ready the result is {1, 2}.
        const bool any = r.steps.tap(r.screen, c.point,
                                     {{1, targets[0],
                                       [&] {
                                           fired.push_back(1);
                                           r.steps.setReady(3);
                                       }},
                                      {2, targets[1], [&] { fired.push_back(2); }, true},
                                      {3, targets[2], [&] { fired.push_back(3); }}});
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(any, !c.fired.empty());
    }
}

TEST(GuidedSteps, ARowFiresAndCountsAsReadyOnlyWhileItsConditionHolds) {
    StepsRun r;
    const std::vector<eng::Node*> targets = addBoxes(r.screen, 2, {100, 100});
    const struct {
        const char* what;
        bool holds;
        bool firstReady;  // row 1 makes the condition of row 2 hold when it fires
        std::vector<int> fired;
        size_t readyBefore;
    } cases[] = {
        {"the condition holds", true, false, {2}, 1},
        {"it does not", false, false, {}, 0},
        {"row 1 makes it hold on the way", false, true, {1, 2}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy per case, because row 1's action changes it and row 2's condition reads it
        // through the same reference.
        bool holds = c.holds;
        std::vector<int> fired;
        r.steps.setReady(1, c.firstReady);
        r.steps.setReady(2, true);
        const std::vector<bm::TapStep> table = {
            {1, targets[0],
             [&] {
                 fired.push_back(1);
                 holds = true;
             }},
            {2, targets[1], [&] { fired.push_back(2); }, false, [&] { return holds; }},
        };
        // Must come before the tap, which can change `holds`. In the last case both steps are
        // ready but row 2's condition is still false, so one target counts, yet the tap then fires
        // both rows.
        EXPECT_EQ(r.steps.readyTargets(table).size(), c.readyBefore);
        EXPECT_EQ(r.steps.tap(r.screen, {110, 110}, table), !c.fired.empty());
        EXPECT_EQ(fired, c.fired);
    }
}

TEST(GuidedSteps, AFlightMovesAndScalesItsNodeTogetherEasedAndLandsOnTime) {
    StepsRun r;
    bool landed = false;
    r.steps.on(r.node).flyTo(1.0, {100, 40}, 0.5f).then([&] { landed = true; });

    r.h.advance(0.3);
    // Eased in: well behind a steady move, and the scale as far along as the move.
    EXPECT_GT(r.node->position().x, 0.0f);
    // A steady move would be at 100 * 0.3 = 30 by now; the easing must keep it under half of that.
    EXPECT_LT(r.node->position().x, 15.0f);
    // The scale falls by 0.5 over the whole flight while x gains 100, so at x = 10 the scale
    // should have lost 0.05.
    EXPECT_NEAR(1.0f - r.node->scaleX(), 0.5f * r.node->position().x / 100.0f, 1e-4f);
    // Stops one frame short of the full second; the cue after the flight has to wait for the
    // landing.
    r.h.advance(0.7 - kFrame);
    EXPECT_FALSE(landed);
    r.h.advance(kFrame);
    EXPECT_TRUE(landed);
    EXPECT_FLOAT_EQ(r.node->position().x, 100.0f);
    EXPECT_FLOAT_EQ(r.node->position().y, 40.0f);
    EXPECT_FLOAT_EQ(r.node->scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(r.node->scaleY(), 0.5f);
}

TEST(GuidedSteps, TheNextButtonSwaysLikeShakeNodeEaseUntilItsActionsStop) {
    StepsRun r;
    r.node->setPosition(45, 745);
    // The sequence runs on the screen but sways another node. Each half swing takes 0.5 s, so a
    // full round trip to (55, 744) and back takes 1 s.
    r.steps.on(&r.screen).wait(1.0).sway(r.node, {10, -1}, 0.5f);
    r.h.advance(1.0 + 0.2);
    // An even pace would have covered 10 * 0.2 / 0.5 = 4 by this time.
    EXPECT_LT(r.node->position().x - 45, 10 * 0.2 / 0.5);  // a slow start, not even
    EXPECT_GT(r.node->position().x, 45);
    r.h.advance(0.3);
    EXPECT_NEAR(r.node->position().x, 55, 1e-3);
    EXPECT_NEAR(r.node->position().y, 744, 1e-3);
    r.h.advance(0.5);
    EXPECT_NEAR(r.node->position().x, 45, 1e-3);
    // Two and a half round trips from the rest position end at the far side again.
    r.h.advance(2.5);
    EXPECT_NEAR(r.node->position().x, 55, 1e-3);  // still swaying

    // The sway belongs to the swayed node, so stopping that node's actions ends it. The node stays
    // where it was caught and does not return to 45.
    r.steps.now().stopActions(r.node);
    const eng::Vec2 held = r.node->position();
    r.h.advance(0.3);
    EXPECT_EQ(r.node->position(), held);
}
