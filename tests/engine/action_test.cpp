// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Actions and easing curves, stepped through Node::stepFrame on plain nodes (no engine).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "action.h"
#include "easing.h"
#include "node.h"

using namespace eng;

namespace {

// Advances the node by equal steps of dt seconds. A count of zero or less steps nothing, so the
// tests that pass the difference between two probe frames need their probe tables in ascending
// frame order.
void runFrames(Node& node, int frames, double dt) {
    for (int i = 0; i < frames; ++i) node.stepFrame(dt);
}

// Bounce in-out at a quarter, worked out by hand rather than with easing.cpp:
// 0.5 * (1 - bounceOut(0.5)) = 0.5 * (1 - (7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75)).
constexpr float kBounceQuarter = 0.1171875f;

}  // namespace

TEST(Easing, EndPointsAreExactAndKnownPointsMatch) {
    struct Case {
        Ease curve;
        float t;
        float expected;
    };
    // The late bounce points follow from the curve's second half, 0.5 + 0.5 * bounceOut(2t - 1).
    // At t = 0.5 + 0.5 / 2.75 the inner value is 1 / 2.75, and 7.5625 * (1 / 2.75)^2 is 1, so the
    // result is 1. At t = 0.5 + 0.75 / 2.75 bounceOut is down to 0.75, which gives 0.5 + 0.375 =
    // 0.875.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::CubicInOut, 0.25f, 0.0625f},  // 4 t^3
        {Ease::CubicInOut, 0.75f, 0.9375f},
        {Ease::ExponentialInOut, 0.25f, 0.015625f},  // 0.5 * 2^(10 (2t - 1))
        {Ease::ExponentialInOut, 0.75f, 0.984375f},
        {Ease::BounceInOut, 0.25f, kBounceQuarter},
        {Ease::BounceInOut, 0.75f, 1 - kBounceQuarter},
        {Ease::BounceInOut, 0.5f + 0.5f / 2.75f, 1.0f},     // touches the top ...
        {Ease::BounceInOut, 0.5f + 0.75f / 2.75f, 0.875f},  // ... and falls back
        {Ease::SineInOut, 0.25f, 0.14644661f},              // (1 - cos(pi t)) / 2
        {Ease::QuadIn, 0.5f, 0.25f},
        {Ease::QuadOut, 0.5f, 0.75f},
        {Ease::QuadInOut, 0.25f, 0.125f},
        {Ease::BackOut, 0.5f, 1.0876975f},  // past the end on the way
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-5f)
            << static_cast<int>(c.curve) << " " << c.t;

    // The ends are compared with == on purpose: an eased action lands exactly on its target only
    // if the curve gives exactly 1 there. Times outside 0 to 1 must be clamped, so -0.5 counts as
    // 0 and 1.5 as 1.
    for (Ease e : {Ease::Linear, Ease::ExponentialInOut, Ease::CubicInOut, Ease::BounceInOut,
                   Ease::SineInOut, Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut, Ease::BackOut}) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_EQ(ease(e, 0.0f), 0.0f);
        EXPECT_EQ(ease(e, 1.0f), 1.0f);
        EXPECT_EQ(ease(e, -0.5f), 0.0f);
        EXPECT_EQ(ease(e, 1.5f), 1.0f);
    }
    // The in-out curves are symmetric: halfway in time is halfway there.
    for (Ease e : {Ease::Linear, Ease::ExponentialInOut, Ease::CubicInOut, Ease::BounceInOut,
                   Ease::SineInOut, Ease::QuadInOut})
        EXPECT_NEAR(ease(e, 0.5f), 0.5f, 1e-6f) << static_cast<int>(e);
}

TEST(ActionTiming, DelayEndsOnTheFrameItsTimeIsReached) {
    // Frame clocks that sum to just over or just under the mark in doubles.
    struct Case {
        double seconds;
        double dt;
        // Counted from 1: the callback must fire during this step, neither one earlier nor one
        // later.
        int frame;
    };
    // Ten additions of 0.1 in doubles give 0.9999999999999999, so a plain "elapsed >= 1.0" would
    // end that delay on frame 11. The delay has to allow for such rounding.
    const Case cases[] = {
        {1.3, 1.0 / 30, 39},  {1.0, 1.0 / 30, 30}, {0.5, 1.0 / 30, 15},
        {2.0, 1.0 / 60, 120}, {1.0, 0.1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at dt " << c.dt);
        auto node = Node::create();
        int fired = 0;
        node->runAction(sequence({delay(c.seconds), call([&] { ++fired; })}));
        // Stops one frame short to show that the callback is not early. The next step must fire
        // it, and one more step after that must not fire it again.
        runFrames(*node, c.frame - 1, c.dt);
        EXPECT_EQ(fired, 0);
        node->stepFrame(c.dt);
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        node->stepFrame(c.dt);
        EXPECT_EQ(fired, 1);
    }

    // Split over two steps, the mark comes out of a sum of lengths: still frame 30.
    auto node = Node::create();
    int fired = 0;
    // Each half lasts 15 frames, and both end on a rounded sum. If the first delay ended a frame
    // late without passing on the time it overran, the callback would slip past frame 30.
    node->runAction(sequence({delay(0.5), delay(0.5), call([&] { ++fired; })}));
    runFrames(*node, 29, 1.0 / 30);
    EXPECT_EQ(fired, 0);
    node->stepFrame(1.0 / 30);
    EXPECT_EQ(fired, 1);
}

// Steps the action directly instead of through runAction, so that the return value can be seen. It
// is empty while the action still runs and holds the unspent seconds once it has ended: three
// steps of 0.4 against 1.0 leave 0.2.
TEST(ActionTiming, StepHandsBackTheUnusedTime) {
    Node node;
    auto d = delay(1.0);
    EXPECT_FALSE(d->step(node, 0.4).has_value());
    EXPECT_FALSE(d->step(node, 0.4).has_value());
    const auto rest = d->step(node, 0.4);
    ASSERT_TRUE(rest.has_value());
    EXPECT_NEAR(*rest, 0.2, 1e-12);

    // Landing on the mark through rounding hands back nothing, never a negative time.
    auto exact = delay(1.0);
    std::optional<double> last;
    for (int i = 0; i < 30; ++i) last = exact->step(node, 1.0 / 30);
    ASSERT_TRUE(last.has_value());
    // Exact zero is required, since a tiny remainder of either sign would be passed on as time to
    // whatever follows.
    EXPECT_EQ(*last, 0.0);
}

TEST(Sequence, StepsFollowEachOtherWithLeftoverTime) {
    auto node = Node::create();
    int done = 0;
    node->runAction(sequence(
        {delay(0.25), moveBy(1, {100, 0}), moveTo(0.5, {100, 50}), call([&] { ++done; })}));
    struct Probe {
        int frame;  // at dt 0.1
        float x, y;
        int done;
    };
    // Worked from the clock: the delay ends at 0.25 s, the first move at 1.25 s and the second at
    // 1.75 s. Frame 13 is 1.3 s, 0.05 s into the 0.5 s move-to, so y is a tenth of 50. Had the
    // move-to taken its start when it was built, x would be 10 there instead of 100.
    const Probe probes[] = {
        {2, 0, 0, 0},                       // still waiting
        {3, 5, 0, 0},                       // the move got the 0.05 s the delay left over
        {12, 95, 0, 0},   {13, 100, 5, 0},  // the move-to starts from where the move ended
        {17, 100, 45, 0}, {18, 100, 50, 1},
    };
    int frame = 0;
    for (const Probe& p : probes) {
        runFrames(*node, p.frame - frame, 0.1);
        frame = p.frame;
        SCOPED_TRACE(frame);
        EXPECT_NEAR(node->position().x, p.x, 1e-3f);
        EXPECT_NEAR(node->position().y, p.y, 1e-3f);
        EXPECT_EQ(done, p.done);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST(Sequence, InstantStepsAllRunInOneFrameInOrder) {
    auto node = Node::create();
    std::string log;
    // The letter is captured by value because the parameter is gone by the time the callback runs;
    // the log is captured by reference so that the marks share one string.
    auto mark = [&log](char c) { return call([&log, c] { log += c; }); };
    // The first step runs through the zero delay and the nested sequence and spends its 0.05 s in
    // the 0.1 s delay. The second step ends that delay with nothing left over, yet 'e' and 'f'
    // must still run: zero leftover time is enough for steps of no length.
    node->runAction(sequence({mark('a'), delay(0), mark('b'), sequence({mark('c'), mark('d')}),
                              delay(0.1), mark('e'), mark('f')}));
    node->stepFrame(0.05);
    EXPECT_EQ(log, "abcd");
    node->stepFrame(0.05);
    EXPECT_EQ(log, "abcdef");
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST(Spawn, RunsTogetherAndEndsWithTheLongest) {
    auto node = Node::create();
    int halfway = 0, done = 0;
    node->runAction(
        sequence({spawn({moveTo(1, {100, 0}), sequence({delay(0.5), call([&] { ++halfway; })}),
                         fadeTo(2, 0)}),
                  call([&] { ++done; })}));
    struct Probe {
        int frame;  // at dt 0.25
        float x;
        int opacity, halfway, done;
    };
    // Opacity falls from 255 to 0 in eight frames and is rounded to the nearest whole number: 255
    // * 7/8 = 223.125 gives 223, and 127.5 at frame 4 gives 128. The outer callback waits for the
    // fade, the longest member, not for the move that ends at frame 4.
    const Probe probes[] = {
        {1, 25, 223, 0, 0}, {2, 50, 191, 1, 0}, {4, 100, 128, 1, 0},
        {7, 500, 32, 1, 0},  // moved away by hand at frame 4: the finished move-to lets it be
        {8, 500, 0, 1, 1},
    };
    int frame = 0;
    for (const Probe& p : probes) {
        runFrames(*node, p.frame - frame, 0.25);
        frame = p.frame;
        SCOPED_TRACE(frame);
        EXPECT_NEAR(node->position().x, p.x, 1e-3f);
        EXPECT_EQ(node->opacity(), p.opacity);
        EXPECT_EQ(halfway, p.halfway);
        EXPECT_EQ(done, p.done);
        // Done after the checks of frame 4, when the move-to has just ended. If the spawn went on
        // applying its finished members, x would be back at 100 by frame 7.
        if (frame == 4) node->setPosition(500, 0);
    }
}

TEST(Repeat, EachCycleRestartsAndLeftoverTimeCarriesOn) {
    struct Probe {
        int frame;
        float x, y;
        int count;
    };
    struct Case {
        const char* name;
        // Takes the callback as a parameter so that the action is built inside the loop, around
        // the counter of that run.
        std::function<ActionPtr(std::function<void()>)> make;
        double dt;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"repeat 3, then a move up",
         [](std::function<void()> tick) {
             // At 20 units a second, frame 3 (0.6 s) is 0.1 s into the second cycle, so x is 10 +
             // 2 = 12. Frame 8 (1.6 s) is 0.1 s past the third cycle's end, and that time already
             // moves y to 10.
             return sequence(
                 {repeat(3, sequence({moveBy(0.5, {10, 0}), call(tick)})), moveBy(1, {0, 100})});
         },
         0.2,
         {{3, 12, 0, 1}, {5, 20, 0, 2}, {7, 28, 0, 2}, {8, 30, 10, 3}, {13, 30, 100, 3}}},
        {"repeat forever",
         [](std::function<void()> tick) {
             // A cycle takes 0.3 s and a frame 0.2 s, so cycles end in mid-frame. If the leftover
             // were dropped, the second cycle would begin only at frame 3 and x would read 5
             // there, not 6.
             return repeatForever(sequence({moveBy(0.3, {3, 0}), call(tick)}));
         },
         0.2,
         {{2, 4, 0, 1}, {3, 6, 0, 2}, {15, 30, 0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = Node::create();
        int count = 0;
        node->runAction(c.make([&count] { ++count; }));
        int frame = 0;
        for (const Probe& p : c.probes) {
            runFrames(*node, p.frame - frame, c.dt);
            frame = p.frame;
            SCOPED_TRACE(frame);
            EXPECT_NEAR(node->position().x, p.x, 1e-3f);
            EXPECT_NEAR(node->position().y, p.y, 1e-3f);
            EXPECT_EQ(count, p.count);
        }
    }
}

// An inner action of no length uses up no time, so a loop that repeats until the frame's time is
// spent would never return. One cycle per frame is the rule that ends it.
TEST(RepeatForever, InnerActionOfNoLengthRunsOncePerFrame) {
    struct Case {
        const char* name;
        std::function<FinitePtr(std::function<void()>)> inner;
        // Callbacks expected in one frame. The finite repeat still runs its three cycles within a
        // single outer cycle, hence 3; the empty sequence has nothing to call but must not hang
        // either.
        int perFrame;
    };
    const Case cases[] = {
        {"call", [](auto tick) { return call(tick); }, 1},
        {"zero delays around a call",
         [](auto tick) {
             return sequence({delay(0), call(tick), delay(0)});
         },
         1},
        {"repeat 3 of a call", [](auto tick) { return repeat(3, call(tick)); }, 3},
        {"eased call", [](auto tick) { return eased(Ease::BounceInOut, call(tick)); }, 1},
        {"empty sequence", [](auto) { return sequence({}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = Node::create();
        int count = 0;
        node->runAction(repeatForever(c.inner([&count] { ++count; })));
        runFrames(*node, 5, 1.0 / 30);
        EXPECT_EQ(count, 5 * c.perFrame);
        // The repeat stays on the node even when its inner action does nothing.
        EXPECT_EQ(node->numberOfRunningActions(), 1u);
    }
}

TEST(Moves, MovesAndTurnsRunningTogetherAddUp) {
    // A single move ends exactly on start + delta, not on a sum of rounded steps.
    auto node = Node::create();
    node->setPosition(0.1f, 0.2f);
    node->runAction(moveBy(1, {0.3f, 0.7f}));
    runFrames(*node, 30, 1.0 / 30);
    // Exact equality, although 30 rounded steps led here.
    EXPECT_EQ(node->position(), (Vec2{0.1f + 0.3f, 0.2f + 0.7f}));

    node->setPosition(0, 0);
    // Two moves and two turns share the node. An action that wrote its own start plus its progress
    // would wipe out the other's part, so each has to add its change to what is there. Halfway,
    // the turns give 45 + 45 = 90.
    node->runAction(moveBy(1, {10, 0}));
    node->runAction(moveBy(1, {0, 5}));
    node->runAction(rotateBy(1, 90));
    node->runAction(rotateBy(1, 90));
    runFrames(*node, 15, 1.0 / 30);
    EXPECT_NEAR(node->position().x, 5, 1e-4f);
    EXPECT_NEAR(node->position().y, 2.5f, 1e-4f);
    EXPECT_NEAR(node->rotation(), 90, 1e-3f);
    runFrames(*node, 15, 1.0 / 30);
    EXPECT_NEAR(node->position().x, 10, 1e-4f);
    EXPECT_NEAR(node->position().y, 5, 1e-4f);
    EXPECT_NEAR(node->rotation(), 180, 1e-3f);

    // An endless shake started twice shakes twice as far, and both come back to rest.
    auto shake = [] {
        // The three moves add up to 4 - 8 + 4 = 0, so a cycle of 0.4 s, eight frames here, ends
        // where it began. Each call builds a new action because an action keeps its own progress
        // and the second node runs two at once.
        return repeatForever(
            sequence({moveBy(0.1, {4, 0}), moveBy(0.2, {-8, 0}), moveBy(0.1, {4, 0})}));
    };
    struct Probe {
        int frame;  // at dt 0.05
        float single, twice;
    };
    const Probe probes[] = {{2, 4, 8}, {4, 0, 0}, {6, -4, -8}, {8, 0, 0}, {10, 4, 8}};
    auto one = Node::create();
    auto two = Node::create();
    one->runAction(shake());
    two->runAction(shake());
    two->runAction(shake());
    int frame = 0;
    for (const Probe& p : probes) {
        runFrames(*one, p.frame - frame, 0.05);
        runFrames(*two, p.frame - frame, 0.05);
        frame = p.frame;
        SCOPED_TRACE(frame);
        EXPECT_NEAR(one->position().x, p.single, 1e-4f);
        EXPECT_NEAR(two->position().x, p.twice, 1e-4f);
    }
}

TEST(Actions, PropertiesGoFromTheirStartToTheTarget) {
    struct Case {
        const char* name;
        std::function<void(Node&)> setUp;
        // Built with the table, before the node exists, so the start value has to be read from the
        // node when the action begins to run, after setUp.
        FinitePtr action;
        // Returns the property as a list of floats, so that one, two or three components go
        // through the same comparison below.
        std::function<std::vector<float>(const Node&)> read;
        std::vector<float> half, end;
    };
    auto scale = [](const Node& n) { return std::vector<float>{n.scaleX(), n.scaleY()}; };
    auto opacity = [](const Node& n) { return std::vector<float>{float(n.opacity())}; };
    // The halfway bytes are rounded, not cut off: 127.5 becomes 128 and, in the tint, 191.5
    // becomes 192. The back-out scale is 1 + 1.0876975 halfway, already beyond its target of 2.
    const Case cases[] = {
        {"move to",
         [](Node& n) { n.setPosition(2, 4); },
         moveTo(1, {10, 20}),
         [](const Node& n) {
             return std::vector<float>{n.position().x, n.position().y};
         },
         {6, 12},
         {10, 20}},
        {"scale to", [](Node& n) { n.setScale(1); }, scaleTo(1, 2), scale, {1.5f, 1.5f}, {2, 2}},
        {"scale to x, y",
         [](Node& n) { n.setScale(1); },
         scaleTo(1, {.x = 2, .y = 3}),
         scale,
         {1.5f, 2},
         {2, 3}},
        {"eased back-out scale overshoots",
         [](Node& n) { n.setScale(1); },
         eased(Ease::BackOut, scaleTo(1, 2)),
         scale,
         {2.0876975f, 2.0876975f},
         {2, 2}},
        {"fade in", [](Node& n) { n.setOpacity(0); }, fadeIn(1), opacity, {128}, {255}},
        {"fade out", [](Node& n) { n.setOpacity(255); }, fadeOut(1), opacity, {128}, {0}},
        {"fade to", [](Node& n) { n.setOpacity(155); }, fadeTo(1, 55), opacity, {105}, {55}},
        {"tint to",
         [](Node& n) { n.setColor(kWhite3); },
         tintTo(1, {0, 128, 255}),
         [](const Node& n) {
             return std::vector<float>{float(n.color().r), float(n.color().g), float(n.color().b)};
         },
         {128, 192, 255},
         {0, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = Node::create();
        c.setUp(*node);
        node->runAction(c.action);
        runFrames(*node, 5, 0.1);
        const auto half = c.read(*node);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the size of
        // the first.
        ASSERT_EQ(half.size(), c.half.size());
        for (size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], c.half[i], 1e-4f);
        runFrames(*node, 5, 0.1);
        // The target is compared exactly, even though ten steps of 0.1 sum to slightly less than 1
        // in doubles.
        EXPECT_EQ(c.read(*node), c.end);
    }
}

TEST(Actions, CopyIsFreshAndUnstarted) {
    int count = 0;
    auto original = sequence({moveBy(1, {10, 0}), call([&count] { ++count; })});
    auto node = Node::create();
    node->runAction(original);
    runFrames(*node, 3, 0.5);  // done
    // The copies are taken from a finished action and must still start from the beginning. They
    // run side by side and add 10 each to the first run's 10; their callbacks share the same
    // counter, so it reaches 3.
    node->runAction(original->copy());
    node->runAction(original->clone());
    runFrames(*node, 3, 0.5);
    EXPECT_NEAR(node->position().x, 30, 1e-4f);
    EXPECT_EQ(count, 3);
}

TEST(Cancel, StopAllActionsDropsPendingCallbacks) {
    auto node = Node::create();
    int fired = 0;
    // Kept in a local so that its state can be read, and the action stepped by hand, after the
    // node has dropped it.
    auto action = sequence({delay(1), call([&] { ++fired; })});
    node->runAction(action);
    runFrames(*node, 5, 0.1);
    node->stopAllActions();
    EXPECT_TRUE(action->cancelled());
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Brings the total to 1.5 s, well past the 1 s mark at which the callback would have fired.
    runFrames(*node, 10, 0.1);
    EXPECT_EQ(fired, 0);
    // Even stepped by hand, a cancelled action does nothing more.
    action->step(*node, 1);
    EXPECT_EQ(fired, 0);
}

TEST(Cancel, CallbackStoppingItsNodeEndsEverythingAtOnce) {
    // The stopping callback sits in a sequence wrapped in each kind of container; the rest of
    // that sequence, the rest of the container, later cycles and the node's other action must
    // not run.
    using Wrap = std::function<ActionPtr(FinitePtr body, std::function<void()> after)>;
    struct Case {
        const char* name;
        Wrap wrap;
    };
    const Case cases[] = {
        {"sequence", [](FinitePtr body, auto) { return body; }},
        {"spawn",
         [](FinitePtr body, auto after) {
             return spawn({body, sequence({delay(0.1), call(after)})});
         }},
        {"repeat", [](FinitePtr body, auto) { return repeat(2, body); }},
        {"repeat forever", [](FinitePtr body, auto) { return repeatForever(body); }},
        {"eased", [](FinitePtr body, auto) { return eased(Ease::BounceInOut, body); }},
    };
    // With no lead the whole body (and every cycle of a repeat) falls in one frame; with a
    // lead it is reached part way through a frame.
    for (double lead : {0.0, 0.05}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", lead " << lead);
            auto node = Node::create();
            std::string log;
            // A plain pointer, because a shared one held in the callback would make the node own
            // itself through its action.
            Node* raw = node.get();
            // The steps after the stop take no time, so a sequence that ran on would reach them in
            // the same frame. The zero-length move is among them to catch steps other than
            // callbacks: it would leave x at 5. A further cycle of a repeat would show as a second
            // "ab".
            auto body =
                sequence({delay(lead), call([&] { log += 'a'; }), call([&, raw] {
                              log += 'b';
                              raw->stopAllActions();
                          }),
                          call([&] { log += 'x'; }), moveBy(0, {5, 0}), call([&] { log += 'y'; })});
            node->runAction(c.wrap(body, [&] { log += 'z'; }));
            // Added after the wrapped body. With a lead of 0.05 both come due on frame 2, so the
            // stop must also hold back an action whose turn comes later in the frame already under
            // way.
            node->runAction(sequence({delay(0.05), call([&] { log += 'w'; })}));
            // Six frames make 0.2 s, long enough for the spawn's 'z' at 0.1 s and for a second
            // cycle with its lead, had they not been cancelled.
            runFrames(*node, 6, 1.0 / 30);
            EXPECT_EQ(log, "ab");
            EXPECT_EQ(node->position().x, 0);
            EXPECT_EQ(node->numberOfRunningActions(), 0u);
        }
    }
}

TEST(Cancel, CallbackRemovingItsNodeEndsItsActions) {
    auto layer = Node::create();
    std::weak_ptr<Node> weak;
    std::string log;
    {
        auto node = Node::create();
        weak = node;
        // The local shared pointer is moved into the layer and leaves scope before the callback
        // runs, so the callback needs its own copy of the address. The layer is then the sole
        // lasting owner, and removal lets go of the node in the middle of its own step.
        Node* raw = node.get();
        node->runAction(sequence({call([&, raw] {
                                      log += 'a';
                                      raw->removeFromParent();
                                  }),
                                  call([&] { log += 'x'; })}));
        layer->addChild(std::move(node));
    }
    // As the engine does: the node is held only while it is stepped.
    for (int i = 0; i < 3; ++i)
        if (auto held = weak.lock()) held->stepFrame(1.0 / 30);
    // The second callback was due in the same frame, so the step has to notice the removal at
    // once. The temporary hold keeps the node alive until the step returns; after that the lock
    // fails and the remaining rounds do nothing.
    EXPECT_EQ(log, "a");
    EXPECT_TRUE(layer->children().empty());
    EXPECT_TRUE(weak.expired());
}

TEST(Cancel, CallbackDestroyingItsTreeLeavesNothingBehind) {
    auto root = Node::create();
    std::weak_ptr<Node> weakRoot = root, weakLayer, weakNode;
    std::weak_ptr<Action> weakAction;
    {
        auto layer = Node::create();
        auto node = Node::create();
        weakLayer = layer;
        weakNode = node;
        // The callback resets the test's own root pointer, the one owner of the whole chain: root,
        // layer, node, action. The closing delay of 1 s means that the action would still be
        // unfinished after this frame, so its release cannot come from merely running to its end.
        auto action =
            sequence({call([&root] { root.reset(); }), moveBy(0, {5, 0}), call([] {}), delay(1)});
        weakAction = action;
        node->runAction(std::move(action));
        layer->addChild(std::move(node));
        root->addChild(std::move(layer));
    }
    // This hold is the node's last owner once the callback has run. It must end with this block,
    // or the checks for freed objects below would fail.
    if (auto held = weakNode.lock()) {
        held->stepFrame(1.0 / 30);
        EXPECT_TRUE(weakRoot.expired());
        EXPECT_TRUE(weakLayer.expired());
        // The node outlives its parent here, so the parent's destruction has to clear the link
        // back to it.
        EXPECT_EQ(held->parent(), nullptr);
    }
    // Once the frame lets go of it, the node and its actions are freed.
    EXPECT_TRUE(weakNode.expired());
    EXPECT_TRUE(weakAction.expired());
}

TEST(Eased, BouncingSequenceFollowsTheEasedFractionBothWays) {
    // The bounce moves the fraction back across the 0.9 mark: the move up is undone, the
    // move right re-applied from its own start, and the callback fires once.
    auto node = Node::create();
    int crossed = 0;
    // The inner parts last 0.9 + 0.1 = 1 s, so the eased fraction equals the time reached inside
    // the sequence. At 0.95 the first move is complete and the second half done, giving (90, 5);
    // when the bounce dips to 0.875 the node must be back at (87.5, 0).
    node->runAction(
        eased(Ease::BounceInOut,
              sequence({moveTo(0.9, {90, 0}), call([&] { ++crossed; }), moveBy(0.1, {0, 10})})));
    int backwards = 0;
    float previous = 0;
    double t = 0;
    for (int frame = 1; frame <= 100; ++frame) {
        node->stepFrame(0.01);
        t += 0.01;
        const float e = ease(Ease::BounceInOut, static_cast<float>(t));
        // Counts the frames in which the curve falls back below the boundary between the two
        // moves. Without such a frame the test would pass without trying the backward case.
        if (previous >= 0.9f && e < 0.9f) ++backwards;
        previous = e;
        SCOPED_TRACE(frame);
        EXPECT_NEAR(node->position().x, 90 * std::min(e / 0.9f, 1.0f), 1e-3f);
        EXPECT_NEAR(node->position().y, 10 * std::max((e - 0.9f) / 0.1f, 0.0f), 1e-3f);
    }
    ASSERT_GT(backwards, 0);  // the case really moved back
    EXPECT_EQ(crossed, 1);
    EXPECT_EQ(node->position(), (Vec2{90, 10}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // Repeated, the callback fires once per cycle.
    auto again = Node::create();
    int count = 0;
    // Three cycles of 1 s. Falling back over the mark within a cycle must not fire the callback
    // again, while a new cycle must make it ready once more; the count of 3 depends on both.
    again->runAction(repeatForever(
        eased(Ease::BounceInOut, sequence({delay(0.9), call([&] { ++count; }), delay(0.1)}))));
    runFrames(*again, 300, 0.01);
    EXPECT_EQ(count, 3);
}
