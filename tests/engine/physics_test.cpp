// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Physics: bodies resting on an edge box, contact hooks that accept or reject, static bodies
// following their node, and bodies leaving the world with their node.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine.h"
#include "headless_engine.h"
#include "physics.h"

using namespace eng;
using enginetest::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr PhysicsMaterial kDull{.density = 1, .restitution = 0, .friction = 0.5f};
constexpr float kBorder = 2;
constexpr float kSide = 40;
// Resting on the floor wall: half the wall, half the box, and Box2D's skin on both shapes.
constexpr float kRestY = kBorder / 2 + kSide / 2 + 2 * 0.01f * PhysicsWorld::kUnitsPerMetre;

// A 640 x 960 walled room with a 40 x 40 box dropped from y = 600 in the middle.
struct PhysicsTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Engine> engine;
    ScenePtr scene;
    PhysicsWorld* world = nullptr;
    NodePtr room;
    NodePtr box;

    void SetUp() override {
        engine = enginetest::makeHeadlessEngine(dir.path);
        scene = Scene::create();
        world = &addPhysicsWorld(*scene);
        room = Node::create();
        room->setPosition(320, 480);
        PhysicsBody::edgeBox(*world, *room, {640, 960}, kBorder, {}, kDull);
        scene->addChild(room);
        box = Node::create();
        box->setPosition(320, 600);
        PhysicsBody::box(*world, *box, {kSide, kSide}, BodyKind::Dynamic, kDull);
        scene->addChild(box);
    }
    void TearDown() override {
        box.reset();
        room.reset();
        scene.reset();
        engine.reset();
    }
};

}  // namespace

TEST_F(PhysicsTest, HooksSeeTheTwoNodesAndCanLetThemPassThrough) {
    struct Case {
        const char* name;
        bool beginSays;
        bool preSolveSays;
        bool rests;
    };
    const Case cases[] = {
        {"both accept", true, true, true},
        {"begin rejects", false, true, false},
        {"pre-solve rejects", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        int begins = 0, preSolves = 0, postSolves = 0, strangers = 0;
        world->onContactBegin = [&](const PhysicsContact& pc) {
            ++begins;
            if (!pc.involves(room.get(), box.get())) ++strangers;
            return c.beginSays;
        };
        world->onContactPreSolve = [&](const PhysicsContact& pc) {
            ++preSolves;
            if (!pc.involves(room.get(), box.get())) ++strangers;
            return c.preSolveSays;
        };
        world->onContactPostSolve = [&](const PhysicsContact& pc) {
            ++postSolves;
            if (!pc.involves(room.get(), box.get())) ++strangers;
        };
        engine->runWithScene(scene);
        engine->advance(3.0);

        EXPECT_GE(begins, 1);
        EXPECT_EQ(strangers, 0);
        auto* body = box->component<PhysicsBody>();
        ASSERT_NE(body, nullptr);
        if (c.rests) {
            EXPECT_NEAR(box->position().y, kRestY, 1.0f);
            EXPECT_NEAR(box->position().x, 320, 0.5f);
            EXPECT_LT(body->velocity().length(), 1.0f);
            EXPECT_GT(preSolves, 0);
            EXPECT_GT(postSolves, 0);
        } else {
            EXPECT_LT(box->position().y, -500);  // through the floor and still falling
            EXPECT_LT(body->velocity().y, -1000);
            EXPECT_EQ(postSolves, 0);
            if (!c.beginSays) {
                EXPECT_EQ(preSolves, 0);  // a rejected contact is not solved
            }
        }
    }
}

TEST_F(PhysicsTest, AStaticBodyFollowsItsNodeAndADynamicOneMovesItsNode) {
    engine->runWithScene(scene);
    engine->advance(3.0);
    ASSERT_NEAR(box->position().y, kRestY, 1.0f);

    room->setPosition(320, 380);  // the floor drops by 100
    engine->advance(2.0);
    EXPECT_NEAR(box->position().y, kRestY - 100, 1.0f);

    // Moving a dynamic body's node by hand puts the body there.
    box->setPosition(200, 500);
    engine->advance(3.0);
    EXPECT_NEAR(box->position().x, 200, 0.5f);
    EXPECT_NEAR(box->position().y, kRestY - 100, 1.0f);
}

TEST_F(PhysicsTest, ABodyLeavesTheWorldWithItsNode) {
    auto ball = Node::create();
    ball->setPosition(100, 300);
    PhysicsBody::circle(*world, *ball, 10, BodyKind::Dynamic, kDull);
    scene->addChild(ball);
    engine->runWithScene(scene);
    EXPECT_EQ(world->bodyCount(), 3u);

    // Off stage but still held: paused where it was, still counted.
    engine->advance(0.2);
    auto* body = box->component<PhysicsBody>();
    EXPECT_TRUE(body->isSimulated());
    const Vec2 falling = box->position();
    EXPECT_LT(falling.y, 600);
    box->removeFromParent();
    engine->advance(0.5);
    EXPECT_FALSE(body->isSimulated());
    EXPECT_EQ(box->position(), falling);
    EXPECT_EQ(world->bodyCount(), 3u);
    box.reset();  // released: gone from the world
    EXPECT_EQ(world->bodyCount(), 2u);

    // Released inside a hook, in the middle of a step: it goes after the step.
    Node* ballNode = ball.get();
    ball.reset();  // the scene is the only owner now
    int removals = 0;
    world->onContactBegin = [&](const PhysicsContact& pc) {
        if (pc.nodeA == ballNode || pc.nodeB == ballNode) {
            ++removals;
            ballNode->removeFromParent();
        }
        return true;
    };
    engine->advance(2.0);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(world->bodyCount(), 1u);

    // A node that outlives its world keeps a harmless body.
    NodePtr survivor = room;
    TearDown();
    auto* left = survivor->component<PhysicsBody>();
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(left->isSimulated());
    EXPECT_EQ(left->velocity(), (Vec2{}));
}
