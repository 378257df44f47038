// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The headless fixture itself: launching, time, taps and drags, look-ups, trace and pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include "events.h"
#include "harness.h"
#include "loading_bar.h"
#include "sprite.h"
#include "store.h"

using namespace eng;

// These tests check the fixture by driving small runs through it and reading back what the scenes,
// listeners and files received. Each one owns a Harness, starts the game or a hand-built scene,
// then moves simulated time or sends touches. Listeners are registered before the scene starts and
// log what arrives, so input is judged from the receiving end.
TEST(Harness, LaunchShowsTheFirstSceneAndItsActionsRunOnTheSimulatedClock) {
    bmtest::Harness h;
    h.launch();
    EXPECT_EQ(h.scenesEntered(), std::vector<std::string>{"Policy"});
    h.advance(1.0);
    // Exactly 1.0, so launching itself must use up no simulated time.
    EXPECT_DOUBLE_EQ(h.now(), 1.0);
    EXPECT_EQ(h.scenesEntered(), (std::vector<std::string>{"Policy", "Splash"}));
    auto* bar = dynamic_cast<LoadingBar*>(h.find("Splash/loadingSc/Bar"));
    ASSERT_NE(bar, nullptr);
    const float before = bar->percent();
    h.advance(0.5);
    EXPECT_GT(bar->percent(), before);
    EXPECT_EQ(h.hostMessages().front(), "{\"calling_method_name\":\"loadAdMobBanner\"}");
    const std::string shot = h.screenshot("launch.png");
    // A size floor only: it rules out an empty or missing picture, not a wrong one.
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

TEST(Harness, TapsAndDragsReachTheSceneAtDesignCoordinates) {
    bmtest::Harness h;
    auto scene = Scene::create();
    auto button = Sprite::create(h.engine().textures(), "testcard/home.png");
    button->setName("Button");
    button->setPosition(100, 800);
    Node* b = button.get();
    scene->addChild(button);
    std::vector<std::string> seen;
    auto listener = std::make_shared<TouchListener>();
    // The returned value claims the touch; moves and the up reach this listener only after `true`.
    // The button is a direct child of the scene, so its bounding box can be compared with the
    // touch location as it is.
    listener->onBegan = [&](const Touch& t) {
        const bool hit = b->boundingBox().contains(t.location);
        seen.push_back(hit ? "down on button" : "down elsewhere");
        return hit;
    };
    listener->onMoved = [&](const Touch& t) {
        seen.push_back("move " + std::to_string(int(t.location.x)));
    };
    listener->onEnded = [&](const Touch&) { seen.push_back("up"); };
    h.engine().events().addWithSceneGraphPriority(listener, *scene);
    h.start(scene);

    ASSERT_EQ(h.find("Button"), b);
    h.tap(h.centreOf(*b));
    h.tap({500, 100});  // not claimed: no move or up follows
    // The first point is the down, each later one a move, and the up adds no move of its own.
    h.drag({h.centreOf(*b), {120, 800}, {140, 800}});
    EXPECT_EQ(seen, (std::vector<std::string>{"down on button", "up", "down elsewhere",
                                              "down on button", "move 120", "move 140", "up"}));
}

TEST(Harness, StoreAndTraceAreThoseOfTheRun) {
    bmtest::Harness h;
    h.start(Scene::create());
    h.store().setBool("soundState", false);
    h.frames(3);
    // One write gives one record, however many frames follow. The assert also guards the indexing
    // on the next line.
    ASSERT_EQ(h.trace().find("store").size(), 1u);
    EXPECT_EQ(h.trace().find("store")[0]->fields.at("value"), "false");
    EXPECT_TRUE(std::filesystem::exists(h.dataDir() + "/settings.json"));
}

TEST(Harness, ARubIsOneDownThenMovesToAndFroInsideTheAreaThenUp) {
    bmtest::Harness h;
    auto scene = Scene::create();
    auto panel = Node::create();
    panel->setPosition(200, 300);
    auto area = Node::create();
    area->setContentSize({80, 40});
    area->setPosition(10, 20);  // (210, 320)-(290, 360) on the screen
    Node* a = area.get();
    panel->addChild(std::move(area));
    scene->addChild(std::move(panel));
    std::vector<Vec2> moves;
    Vec2 down, up;
    int frames = 0;
    auto listener = std::make_shared<TouchListener>();
    listener->onBegan = [&](const Touch& t) {
        down = t.location;
        // Restarting the count at the down leaves out frames run while the scene was starting.
        frames = 0;
        return true;
    };
    listener->onMoved = [&](const Touch& t) { moves.push_back(t.location); };
    listener->onEnded = [&](const Touch& t) { up = t.location; };
    h.engine().onFrame = [&] { ++frames; };
    h.engine().events().addWithSceneGraphPriority(listener, *scene);
    h.start(scene);

    // The down lands at (50, 50), outside the area; only the five moves have to fall inside it.
    h.rub({50, 50}, *a, 5);
    EXPECT_EQ(down, (Vec2{50, 50}));
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(frames, 7);  // a frame after the down and after each move, one after the up
    // The panel's position plus the area's own: 200 + 10 and 300 + 20.
    const Rect box{{210, 320}, {80, 40}};
    for (Vec2 m : moves) EXPECT_TRUE(box.contains(m)) << m.x << ", " << m.y;
    // Consecutive moves must differ, or the finger would be resting and not rubbing.
    EXPECT_NE(moves[0], moves[1]);
    EXPECT_EQ(up, moves.back());
}
