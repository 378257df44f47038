// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The screen family's own operations: the scene-touch gate, the scene change and the stock shake
// and pulse animations, probed just before, at and after their marks.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "store.h"

using namespace eng;

namespace {

// The fade test steps back by this much to look just before the end: half a second is 15 such
// frames.
constexpr double kFrame = 1.0 / 30.0;

}  // namespace

TEST(Animations, TheGateIsOpenWhenAbsentAndEveryNewScreenReopensIt) {
    bmtest::Harness h;
    bmtest::TestScreen& screen = h.startTestScreen();
    // Written straight to the store, so the check below shows that the gate is read from there and
    // not from a flag inside the screen.
    h.store().setBool("touchState", false);
    EXPECT_FALSE(screen.isSceneTouchEnable());
    screen.enableSceneTouch();
    EXPECT_TRUE(h.store().getBool("touchState"));
    screen.disableSceneTouch();
    EXPECT_FALSE(screen.isSceneTouchEnable());
    // The popup is never shown or added to a scene. Creating it is enough to reopen the gate for
    // the first screen too, as both work on the same store.
    auto popup = bmtest::TestScreen::create(h.game());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(screen.isSceneTouchEnable());

    bmtest::Harness empty;
    EXPECT_FALSE(empty.store().has("touchState"));
    auto fresh = bmtest::TestScreen::create(empty.game());
    EXPECT_TRUE(fresh->isSceneTouchEnable());
}

TEST(Animations, RunSceneFadesForHalfASecond) {
    bmtest::Harness h;
    bmtest::TestScreen& screen = h.startTestScreen();
    auto next = Scene::create();
    next->setName("Next");
    screen.runScene(next);
    // The new scene is current as soon as runScene returns, while the fade still runs, so only
    // inTransition tells when the change is over.
    EXPECT_EQ(h.scene(), next.get());
    EXPECT_TRUE(h.engine().inTransition());
    h.advance(0.5 - kFrame);
    EXPECT_TRUE(h.engine().inTransition());
    h.advance(kFrame);
    EXPECT_FALSE(h.engine().inTransition());
    EXPECT_EQ(h.scenesEntered(), (std::vector<std::string>{"Test", "Next"}));
}

TEST(Animations, ShakesAndPulsesRepeatOnTheirPeriods) {
    // shakeNode(10, -20, 0.5), shakeNodeEase(10, 0, 0.6), scaleUpDown(0.5, 1.2, 0.9)
    enum class Op { Shake, ShakeEase, Pulse };
    // A shake moves out and back, each taking the given time. At 0.2 of 0.5 s it has gone 0.4 of
    // the way, so (10, -20) adds (4, -8) and gives (104, 92); at 1.5 s it is fully out again. The
    // pulse swings between its two scales, not around the starting 1, and repeats every 2 s.
    const struct {
        Op op;
        double time;
        Vec2 position;  // from (100, 100)
        float scale;
    } cases[] = {
        {Op::Shake, 0.2, {104, 92}, 1},
        {Op::Shake, 0.5, {110, 80}, 1},
        {Op::Shake, 1.0, {100, 100}, 1},
        {Op::Shake, 1.5, {110, 80}, 1},
        {Op::ShakeEase, 0.2, {100.0984f, 100}, 1},  // a slow start: linear would be at 103.3
        {Op::ShakeEase, 0.6, {110, 100}, 1},
        {Op::ShakeEase, 1.2, {100, 100}, 1},
        {Op::Pulse, 1.0, {100, 100}, 1.2f},
        {Op::Pulse, 2.0, {100, 100}, 0.9f},
        {Op::Pulse, 3.0, {100, 100}, 1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + " at " + std::to_string(c.time));
        // A fresh game for each case, so that its time counts from the start of the animation.
        bmtest::Harness h;
        bmtest::TestScreen& screen = h.startTestScreen();
        auto node = Node::create();
        node->setPosition(100, 100);
        screen.addChild(node);
        switch (c.op) {
            case Op::Shake:
                screen.shakeNode(*node, 10, -20, 0.5f);
                break;
            case Op::ShakeEase:
                screen.shakeNodeEase(*node, 10, 0, 0.6f);
                break;
            case Op::Pulse:
                screen.scaleUpDown(*node, 0.5f, 1.2f, 0.9f);
                break;
        }
        h.advance(c.time);
        // All three values are checked in every case: a shake must leave the scale alone, and a
        // pulse the position.
        EXPECT_NEAR(node->position().x, c.position.x, 1e-3);
        EXPECT_NEAR(node->position().y, c.position.y, 1e-3);
        EXPECT_NEAR(node->scaleX(), c.scale, 1e-5);
    }
}

TEST(Animations, ASecondShakeAddsToTheFirst) {
    bmtest::Harness h;
    bmtest::TestScreen& screen = h.startTestScreen();
    auto node = Node::create();
    screen.addChild(node);
    // Both shakes run at once as relative moves, so at 0.5 s their offsets add up to 10 + 10 = 20.
    screen.shakeNode(*node, 10, 0, 0.5f);
    screen.shakeNode(*node, 10, 0, 0.5f);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    h.advance(0.5);
    EXPECT_NEAR(node->position().x, 20, 1e-3);
}
