// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Scene-graph tree, z-order and coordinate conversion.
#include <gtest/gtest.h>

#include <cmath>

#include "node.h"

using namespace eng;

namespace {

// The tolerance is absolute and in scene units, so 1e-3 absorbs float rounding at coordinates in
// the hundreds, which exact equality would trip over after a rotation or a scale.
void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

NodePtr named(const char* name) {
    auto n = Node::create();
    n->setName(name);
    return n;
}

// Reads the z-order off the list that collect() fills: items come back in drawing order, and a
// parent is an item like its children. The final true leaves hidden nodes out; the hidden-subtree
// test passes false to get them too.
std::vector<std::string> drawOrder(Node& root) {
    std::vector<DrawItem> items;
    root.collect(items, Affine::identity(), {255, 255, 255, 255}, true);
    std::vector<std::string> names;
    for (auto& i : items) names.push_back(i.node->name());
    return names;
}

}  // namespace

// Children below zero come before the parent's own item, and zero and above come after it. Here b
// (-1) precedes root, then d (0), then a and c, which share z 1 and keep the order they were added
// in.
TEST(Node, ChildrenKeepLocalZThenArrivalOrder) {
    auto root = named("root");
    root->addChild(named("a"), 1);
    root->addChild(named("b"), -1);
    root->addChild(named("c"), 1);
    root->addChild(named("d"), 0);
    EXPECT_EQ(drawOrder(*root), (std::vector<std::string>{"b", "root", "d", "a", "c"}));

    // Changing z moves the node behind its new equals.
    root->getChildByName("a")->setLocalZOrder(1);
    // The child a already had z 1, so setting an unchanged value still counts as a fresh arrival
    // and puts it behind c.
    EXPECT_EQ(drawOrder(*root), (std::vector<std::string>{"b", "root", "d", "c", "a"}));
}

TEST(Node, FirstChildByNameAndBonePath) {
    auto root = named("root");
    auto centre = named("CentrBone");
    auto face = named("FaceBone");
    auto hairs = named("HairsBone");
    auto cap = named("cap");
    Node* capRaw = cap.get();
    hairs->addChild(cap);
    face->addChild(hairs);
    centre->addChild(face);
    root->addChild(centre);
    root->addChild(named("CentrBone"));  // a later namesake is never found

    // The path starts at a direct child of the node asked, so root's own name is not part of it,
    // and each slash goes one level down.
    EXPECT_EQ(root->findByPath("CentrBone/FaceBone/HairsBone/cap"), capRaw);
    EXPECT_EQ(root->getChildByName("CentrBone"), centre.get());
    // One unmatched step ends the search with null, although a cap does exist deeper in the tree.
    EXPECT_EQ(root->findByPath("CentrBone/Missing/cap"), nullptr);
    EXPECT_EQ(root->getChildByName("cap"), nullptr);  // direct children only
}

TEST(Node, RemovalReleasesTheChild) {
    auto root = named("root");
    std::weak_ptr<Node> weak;
    {
        // The inner block drops the local owner at its end, so from then on the parent alone keeps
        // the child alive; the weak pointer only watches.
        auto child = named("child");
        weak = child;
        root->addChild(child);
    }
    ASSERT_FALSE(weak.expired());
    // The temporary from lock() owns the child while it detaches itself from its parent. It dies
    // at the end of this statement, so the next line can expect the child to be gone.
    weak.lock()->removeFromParent();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(root->children().empty());
}

TEST(Node, BoundingBoxInParentSpace) {
    struct Case {
        Vec2 pos, anchor;
        Size size;
        float sx, sy, rot;
        Rect expected;
    };
    // The anchor is a fraction of the size and lands on the position. In the third row the size
    // becomes 80 by 10, so the origin is (100 - 40, 50 - 5) = (60, 45). A quarter turn swaps width
    // and height, and a mirrored box still has a positive width, reaching from -10 to 0.
    const Case cases[] = {
        {{100, 50}, {0, 0}, {40, 20}, 1, 1, 0, {{100, 50}, {40, 20}}},
        {{100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, {{80, 40}, {40, 20}}},
        {{100, 50}, {0.5f, 0.5f}, {40, 20}, 2, 0.5f, 0, {{60, 45}, {80, 10}}},
        {{100, 50}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, {{90, 30}, {20, 40}}},
        {{0, 0}, {0, 0}, {10, 10}, -1, 1, 0, {{-10, 0}, {10, 10}}},
    };
    for (const Case& c : cases) {
        auto n = Node::create();
        n->setPosition(c.pos);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rot);
        const Rect b = n->boundingBox();
        expectNear(b.origin, c.expected.origin);
        EXPECT_NEAR(b.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(b.size.height, c.expected.size.height, 1e-3f);
    }
}

// The child's turn applies before the parent's unequal scale, so lengths along the child's x,
// which points down, are halved and those along its y are doubled. Swapping the two steps would
// give other points.
TEST(Node, WorldConversionThroughRotatedChildOfNonUniformParent) {
    auto parent = Node::create();
    parent->setPosition(200, 100);
    parent->setScale(2, 0.5f);
    auto child = Node::create();
    child->setPosition(10, 20);
    child->setRotation(90);  // clockwise: the child's +x points down (-y) in the parent
    Node* c = child.get();
    parent->addChild(child);

    // Child (5, 0) -> parent (10, 15) -> world (200 + 20, 100 + 7.5).
    expectNear(c->convertToWorldSpace({5, 0}), {220, 107.5f});
    // Child (0, 4) -> parent (14, 20) -> world (228, 110).
    expectNear(c->convertToWorldSpace({0, 4}), {228, 110});
    // And back again.
    expectNear(c->convertToNodeSpace({228, 110}), {0, 4});
    // The parent has no parent itself, so its own transform is the whole way to the world: (220 -
    // 200) / 2 = 10 and (107.5 - 100) / 0.5 = 15.
    expectNear(parent->convertToNodeSpace({220, 107.5f}), {10, 15});
}

TEST(Node, OpacityAndTintCascade) {
    auto root = Node::create();
    root->setOpacity(128);
    root->setColor({255, 0, 255});
    auto child = Node::create();
    child->setOpacity(128);
    Node* c = child.get();
    root->addChild(child);
    const Color4B shown = c->displayedColor();
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is 64.25, stored as 64. Colour
    // channels do the same, so the root's zero green removes the child's green.
    EXPECT_EQ(shown.a, 64);
    EXPECT_EQ(shown.g, 0);
    EXPECT_EQ(shown.r, 255);
}

TEST(Node, HiddenSubtreeIsNotDrawnButIsListedForTouches) {
    auto root = named("root");
    auto hidden = named("hidden");
    hidden->addChild(named("inner"));
    hidden->setVisible(false);
    root->addChild(hidden);
    EXPECT_EQ(drawOrder(*root), (std::vector<std::string>{"root"}));
    std::vector<DrawItem> all;
    root->collect(all, Affine::identity(), {255, 255, 255, 255}, false);
    // The three are root, hidden and inner: with the flag false, neither the hidden node nor the
    // child below it is skipped.
    EXPECT_EQ(all.size(), 3u);
}

// The one rule of every touch test: hidden, or shrunk under half of the resting scale, anywhere
// up the tree, and the node does not answer even where its box still lies.
TEST(Node, ReachableOnlyWhenShownAndNotShrunkAway) {
    struct Case {
        const char* what;
        float scale;        // the node's own
        Vec2 resting;       // the node's resting scale
        float parentScale;  // the parent's (resting 1)
        bool visible;       // the node's
        bool parentVisible;
        bool reachable;
    };
    // Each node is measured against its own resting scale: 0.2 over 0.45 is about 0.44 and fails,
    // while 0.45 over 0.45 is 1 and passes. The sign does not count, so a mirrored node answers. A
    // parent at 0.3 blocks a child that is itself at full scale.
    const Case cases[] = {
        {"as made", 1, {1, 1}, 1, true, true, true},
        {"a speck (hidden by scale)", 0.01f, {1, 1}, 1, true, true, false},
        {"just under half", 0.49f, {1, 1}, 1, true, true, false},
        {"at half", 0.5f, {1, 1}, 1, true, true, true},
        {"made small on purpose", 0.45f, {0.45f, 0.45f}, 1, true, true, true},
        {"made small, shrunk further", 0.2f, {0.45f, 0.45f}, 1, true, true, false},
        {"mirrored", -1, {1, 1}, 1, true, true, true},
        {"parent growing in", 1, {1, 1}, 0.3f, true, true, false},
        {"hidden", 1, {1, 1}, 1, false, true, false},
        {"parent hidden", 1, {1, 1}, 1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = named("parent");
        auto child = named("child");
        child->setContentSize({100, 100});
        child->setAnchorPoint({0.5f, 0.5f});
        child->setPosition(200, 300);
        child->setRestingScale(c.resting);
        child->setScale(c.scale);
        child->setVisible(c.visible);
        parent->setScale(c.parentScale);
        parent->setVisible(c.parentVisible);
        // Taken before the move below, which leaves child empty.
        Node* raw = child.get();
        parent->addChild(std::move(child));
        EXPECT_EQ(raw->reachable(), c.reachable);
        // Its exact centre, which even a speck's box holds.
        EXPECT_EQ(raw->hitAt(parent->convertToWorldSpace({200, 300})), c.reachable);
        // The box reaches 50 times the scale to either side of its centre, so a point 60 times the
        // scale away misses at whatever size the node has: at scale 0.5 the edge is 25 units out
        // and the point 30. Converting from the parent's space keeps this true when the parent is
        // scaled too.
        EXPECT_FALSE(raw->hitAt(parent->convertToWorldSpace({200 + 60 * std::abs(c.scale), 300})));
    }
}
