// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The hint hand: one bob at a time however often it is shown, its scale reset on every show,
// eased and even bobs, hiding and showing again, a scene without a hand; its drawn fingertip on
// the spot in a scene shrunk for a banner, the way it reaches near the screen's edges, and the
// trace of every placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "action.h"
#include "harness.h"
#include "hint_hand.h"
#include "sprite.h"
#include "trace.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

struct HandRun {
    explicit HandRun(float layerScale = 1.0f) : screen(h.startTestScreen()) {
        // A layer shrunk towards the top, as the frame shrinks a scene above a host banner.
        screen.setScale(layerScale);
        screen.setPosition(0, 960 * (1 - layerScale));
        auto sprite = eng::Sprite::create(h.engine().textures(), "hand.png");
        sprite->setVisible(false);
        node = sprite.get();
        screen.addChild(std::move(sprite), 1);
        hand.attach(node, &h.trace());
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
    r.hand.point({390, 200}, bob);
    EXPECT_EQ(r.node->position(), (eng::Vec2{390, 200}));
    r.h.advance(0.5);
    EXPECT_NEAR(r.node->position().x, 391, 1e-3);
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

// Where the hand's picture reaches from the spot: right or left, up or down of it.
struct WayCase {
    const char* what;
    eng::Vec2 at;
    bm::Reach wanted;
    bool left, down;
};

// The drawn fingertip (the point of the picture furthest down-left, 9 units in from each edge
// as drawn) lands on the spot whatever the layer's scale, the whole picture on screen.
TEST(HintHand, TheFingertipIsOnTheSpotAndThePictureOnScreen) {
    const WayCase cases[] = {
        {"the middle, as drawn", {320, 480}, bm::Reach::UpRight, false, false},
        {"the middle, as asked", {320, 480}, bm::Reach::DownLeft, true, true},
        {"near the right edge", {600, 480}, bm::Reach::UpRight, true, false},
        {"near the top", {320, 900}, bm::Reach::UpRight, false, true},
        {"near the top right corner", {600, 900}, bm::Reach::UpRight, true, true},
        {"up-left asked, at the left edge", {40, 480}, bm::Reach::UpLeft, false, false},
    };
    for (float layerScale : {1.0f, 0.895833f}) {
        HandRun r(layerScale);
        for (const WayCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(layerScale));
            r.hand.point(c.at, {.offset = {1, -10}, .reach = c.wanted});
            const eng::Vec2 spot = r.screen.convertToWorldSpace(c.at);
            EXPECT_NEAR(r.hand.fingertip().x, spot.x, 1e-3);
            EXPECT_NEAR(r.hand.fingertip().y, spot.y, 1e-3);
            const eng::Rect box = r.hand.pictureBox();
            const float inset = 9 * layerScale, reachX = 123 * layerScale,
                        reachY = 151 * layerScale;
            EXPECT_NEAR(c.left ? box.maxX() : box.minX(), spot.x + (c.left ? inset : -inset), 1e-2);
            EXPECT_NEAR(c.left ? box.minX() : box.maxX(), spot.x + (c.left ? -reachX : reachX),
                        1e-2);
            EXPECT_NEAR(c.down ? box.maxY() : box.minY(), spot.y + (c.down ? inset : -inset), 1e-2);
            EXPECT_NEAR(c.down ? box.minY() : box.maxY(), spot.y + (c.down ? -reachY : reachY),
                        1e-2);
            EXPECT_GE(box.minX(), 0);
            EXPECT_LE(box.maxX(), 640);
            EXPECT_GE(box.minY(), 0);
            EXPECT_LE(box.maxY(), 960);
            // The bob is mirrored with the hand: it still moves along the finger.
            const eng::Vec2 from = r.node->position();
            r.h.advance(0.5);
            EXPECT_NEAR(r.node->position().x - from.x, c.left ? -1 : 1, 1e-3);
            EXPECT_NEAR(r.node->position().y - from.y, c.down ? 10 : -10, 1e-3);
        }
    }
}

// Every placement is traced with the fingertip in design space; a hide or show that changes
// nothing is not.
TEST(HintHand, EveryPlacementIsTraced) {
    HandRun r(0.5f);
    r.h.trace().clear();
    r.hand.hide();  // already hidden
    r.hand.point({100, 200}, {.offset = {1, -10}});
    r.hand.show();  // already shown
    r.h.advance(0.25);
    const eng::Vec2 midBob = r.hand.fingertip();
    r.hand.hide();
    r.hand.hide();
    r.hand.show();
    const std::vector<const eng::TraceRecord*> hands = r.h.trace().find("hand");
    ASSERT_EQ(hands.size(), 3u);
    const char* shown[] = {"true", "false", "true"};
    for (size_t i = 0; i < hands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hands[i]->fields.at("shown"), shown[i]);
    }
    // The layer is half size with its top at the screen's top: (100, 200) is (50, 580).
    EXPECT_NEAR(std::stod(hands[0]->fields.at("x")), 50, 1e-3);
    EXPECT_NEAR(std::stod(hands[0]->fields.at("y")), 580, 1e-3);
    // Hidden mid-bob: where the fingertip was then, below the spot.
    EXPECT_LT(midBob.y, 580);
    EXPECT_NEAR(std::stod(hands[1]->fields.at("x")), midBob.x, 1e-3);
    EXPECT_NEAR(std::stod(hands[1]->fields.at("y")), midBob.y, 1e-3);
}
