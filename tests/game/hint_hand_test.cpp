// The hint hand: one bob at a time however often it is shown, its scale reset on every show,
// eased and even bobs, hiding and showing again, and a scene without a hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "action.h"
#include "harness.h"
#include "hint_hand.h"
#include "sprite.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

struct HandRun {
    HandRun() : screen(h.startTestScreen()) {
        auto sprite = eng::Sprite::create(h.engine().textures(), "hand.png");
        sprite->setVisible(false);
        node = sprite.get();
        screen.addChild(std::move(sprite), 1);
        hand.attach(node);
    }
    bmtest::Harness h;
    bmtest::TestScreen& screen;
    eng::Node* node = nullptr;
    bm::HintHand hand;
};

}  // namespace

TEST(HintHand, SevenShowsASecondApartStillBobOnlyTenUnits) {
    HandRun r;
    const bm::Bob bob{.offset = {1, -10}};
    for (int show = 0; show < 7; ++show) {
        r.hand.point({266, 211}, bob);
        r.h.advance(1.0);
    }
    // Over one more whole cycle the hand never leaves the spot by more than one offset.
    float lowest = 211;
    for (int f = 0; f < 30; ++f) {
        r.h.frames(1);
        lowest = std::min(lowest, r.node->position().y);
    }
    EXPECT_NEAR(lowest, 201, 1e-3);
    EXPECT_TRUE(r.hand.visible());

    // Shown somewhere else in mid-bob, it starts from that spot.
    r.h.advance(0.5);
    r.hand.point({590, 200}, bob);
    EXPECT_EQ(r.node->position(), (eng::Vec2{590, 200}));
    r.h.advance(0.5);
    EXPECT_NEAR(r.node->position().x, 591, 1e-3);
    EXPECT_NEAR(r.node->position().y, 190, 1e-3);
}

TEST(HintHand, EachShowSetsItsScaleAndItsKindOfBob) {
    HandRun r;
    // The skin marks: a smaller hand on an even bob, 60 % of the way at 60 % of the way there.
    r.hand.point({486.49f, 475.34f}, {.offset = {-1, 10}, .eased = false, .scale = 0.9f});
    EXPECT_FLOAT_EQ(r.node->scaleX(), 0.9f);
    r.h.advance(0.3);
    EXPECT_NEAR(r.node->position().y, 475.34f + 6, 1e-3);

    // Then the girl in the pool: full size again, eased (a slow start).
    r.hand.point({81.2f, 386.51f}, {.offset = {-1, 10}});
    EXPECT_FLOAT_EQ(r.node->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(r.node->scaleY(), 1.0f);
    r.h.advance(0.2);
    EXPECT_GT(r.node->position().y, 386.51f);
    EXPECT_LT(r.node->position().y, 386.51f + 2);
    r.h.advance(0.3);
    EXPECT_NEAR(r.node->position().y, 386.51f + 10, 1e-3);
}

TEST(HintHand, HidingKeepsTheBobAndOtherActionsOfTheSpriteRunOn) {
    HandRun r;
    r.node->runAction(eng::fadeTo(2.0, 0));
    r.hand.point({100, 100}, {.offset = {0, -10}});
    r.h.advance(0.5);
    r.hand.hide();
    EXPECT_FALSE(r.hand.visible());
    r.h.advance(0.5);
    EXPECT_NEAR(r.node->position().y, 100, 1e-3);  // bobbed back up while hidden
    r.h.advance(0.5);
    r.hand.show();
    EXPECT_TRUE(r.hand.visible());
    EXPECT_NEAR(r.node->position().y, 90, 1e-3);
    r.hand.point({100, 100}, {.offset = {0, -10}});  // replaces the bob, not the fade
    r.h.advance(0.5 + kFrame);
    EXPECT_EQ(r.node->opacity(), 0);

    bm::HintHand none;
    none.point({1, 1}, {.offset = {1, 1}});
    none.hide();
    none.show();
    EXPECT_FALSE(none.visible());
}
