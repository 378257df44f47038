// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The classroom packing game headless: what its entry builds, a whole play from the level map
// to the next button tapping only the live item, the taps that must do nothing more than
// feedback, leaving early, the scripted play, and the room's content (packed items stay packed,
// no item under the frame's buttons).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine.h"
#include "harness.h"
#include "menu.h"
#include "menus/scene_frame.h"
#include "particles.h"
#include "promo/promotion.h"
#include "scene_file.h"
#include "scenes/item_collection1.h"
#include "script.h"
#include "sprite.h"
#include "store.h"
#include "timeline.h"

namespace {

using bm::GamePlaySceneItemCollection1;

constexpr double kFrame = 1.0 / 30.0;
constexpr double kSlack = kFrame + 0.002;  // one frame, and the trace's 1 ms rounding
constexpr double kShown = 0.6;             // the big banner has come in
const eng::Vec2 kCross{600, 130};
const char* const kName = "GamePlaySceneItemCollection1";
const std::string kSelection = "sounds/selection.mp3";
const std::string kClickBurst = "particles/click.plist";
// What every admitted touch gives: the big banner's click (its popup stays and clicks on every
// touch), then the classroom's two clicks and its click burst.
const std::vector<std::string> kFeedback = {kSelection, kClickBurst};

std::vector<std::string> withFeedback(std::vector<std::string> rest) {
    rest.insert(rest.begin(), kFeedback.begin(), kFeedback.end());
    return rest;
}

// A sound or a burst on the trace.
struct Cue {
    double t;
    std::string what;  // the sound's or the burst's file
};

// Every sound and burst since `since`, in trace order.
std::vector<Cue> cuesSince(const eng::Trace& trace, double since) {
    std::vector<Cue> out;
    for (const eng::TraceRecord& r : trace.records()) {
        if (r.time < since - 0.0006) continue;  // the trace rounds to 1 ms
        if (r.event == "effect" || r.event == "particles")
            out.push_back({r.time, r.fields.at("file")});
    }
    return out;
}

std::vector<std::string> names(const std::vector<Cue>& cues) {
    std::vector<std::string> out;
    for (const Cue& c : cues) out.push_back(c.what);
    return out;
}

// The time of the first cue `what` at or after `since`; negative when there is none.
double timeOf(const eng::Trace& trace, const std::string& what, double since) {
    for (const Cue& c : cuesSince(trace, since))
        if (c.what == what) return c.t;
    return -1;
}

// The classroom started on its own, as the map leaves it.
struct ClassRun {
    ClassRun() {
        h.app();
        h.store().setBool("touchState", true);
        h.store().setBool("soundState", true);
        h.start(GamePlaySceneItemCollection1::createScene(h.game()));
        room = dynamic_cast<GamePlaySceneItemCollection1*>(h.find(kName));
    }
    ~ClassRun() { bm::Promotion::release(h.game()); }

    // Closes the big banner and lets the wait notice it (item 1 is live by then).
    void passBanner() {
        h.advance(kShown);
        h.tap(kCross);
        h.advance(2.0);
        ASSERT_FALSE(room->bannerWaiting());
        ASSERT_TRUE(room->itemReady(0));
    }
    eng::Vec2 at(size_t index) const { return h.centreOf(*room->item(index)); }

    bmtest::Harness h;
    GamePlaySceneItemCollection1* room = nullptr;
};

}  // namespace

TEST(Classroom, EntryPlacesTheEffectsAndStartsNothingForOnePointThreeSeconds) {
    ClassRun r;
    ASSERT_NE(r.room, nullptr);
    GamePlaySceneItemCollection1& c = *r.room;
    EXPECT_EQ(r.h.scenesEntered().back(), kName);
    EXPECT_EQ(c.sceneRoot()->localZOrder(), 0);
    ASSERT_NE(c.exitDialog(), nullptr);

    // Every effect at the centre on z-order 6: the click burst and the shine run, the item
    // bursts are quiet, the stars were restarted at entry.
    int effects = 0, emitting = 0;
    for (const auto& child : c.children()) {
        auto* e = dynamic_cast<eng::ParticleSystem*>(child.get());
        if (!e) continue;
        ++effects;
        emitting += e->isEmitting();
        EXPECT_EQ(e->position(), (eng::Vec2{320, 480}));
        EXPECT_EQ(e->localZOrder(), 6);
    }
    EXPECT_EQ(effects, 8);
    EXPECT_EQ(emitting, 3);
    EXPECT_TRUE(c.touchEffect()->isEmitting());
    EXPECT_GE(timeOf(r.h.trace(), "particles/stars.plist", 0), 0);

    for (size_t i = 0; i < GamePlaySceneItemCollection1::kItems; ++i) {
        ASSERT_NE(c.item(i), nullptr) << "Item" << i + 1;
        EXPECT_FALSE(c.itemReady(i));
    }
    EXPECT_FALSE(c.mainTimeline()->isPlaying());

    // A tap on item 1 before the opening reaches nothing; the banner wait refuses it too, so
    // only the banner's own click sounds.
    r.h.advance(1.2);
    const double tapped = r.h.now();
    r.h.tap(r.at(0));
    EXPECT_EQ(names(cuesSince(r.h.trace(), tapped)), std::vector<std::string>{kSelection});
    EXPECT_FALSE(c.itemReady(0));
    EXPECT_FALSE(c.mainTimeline()->isPlaying());

    r.h.advance(0.1);  // 1.3 s after the entry transition
    EXPECT_TRUE(c.itemReady(0));
    EXPECT_EQ(c.mainTimeline()->animationName(), "Item1Blink");
    EXPECT_TRUE(c.mainTimeline()->isPlaying());
    for (size_t i = 1; i < GamePlaySceneItemCollection1::kItems; ++i) EXPECT_FALSE(c.itemReady(i));
    const struct {
        const char* part;
        eng::Timeline* timeline;
        const char* animation;
    } cast[] = {{"Teacher", c.teacherTimeline(), "Breathing"},
                {"Kid1", c.girl1Timeline(), "Breathing"},
                {"Kid2", c.girl2Timeline(), "Breathing"},
                {"Earth", c.globeTimeline(), "Earth"}};
    for (const auto& p : cast) {
        ASSERT_NE(p.timeline, nullptr) << p.part;
        EXPECT_TRUE(p.timeline->isPlaying()) << p.part;
        EXPECT_EQ(p.timeline->animationName(), p.animation) << p.part;
    }
}

// The whole trip through the classroom as a child plays it: from the main menu to the map, into
// the classroom, each live item tapped where it is drawn, then the swaying next button.
TEST(Classroom, PlaysFromTheMapToTheNextButton) {
    bmtest::Harness h;
    h.launch();
    h.advance(9);
    ASSERT_EQ(h.scenesEntered().back(), "MainMenu");
    h.tap({290, 250});  // play
    h.advance(1);
    ASSERT_EQ(h.scenesEntered().back(), "GamePlaySceneLevelSelection");
    h.tap(kCross);
    h.advance(2);
    eng::Node* classRoom = h.find("GamePlaySceneLevelSelection/SelectionScene/ClassRoom");
    ASSERT_NE(classRoom, nullptr);
    h.tap(h.centreOf(*classRoom));
    h.advance(0.6);
    ASSERT_EQ(h.scenesEntered().back(), kName);
    auto* room = dynamic_cast<GamePlaySceneItemCollection1*>(h.find(kName));
    ASSERT_NE(room, nullptr);
    h.advance(kShown);
    h.tap(kCross);
    h.advance(2);
    ASSERT_FALSE(room->bannerWaiting());
    ASSERT_TRUE(room->itemReady(0));
    // The loading overlay covers the room at first; the child plays once it has gone.
    for (int f = 0; f < 300 && room->interstitialOverlay(); ++f) h.frames(1);
    ASSERT_EQ(room->interstitialOverlay(), nullptr);

    const auto& steps = bm::packingSteps();
    const eng::Vec2 nextAt = room->nextButton()->position();
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("Item" + std::to_string(i + 1));
        const bool last = i + 1 == steps.size();
        const eng::Vec2 point = h.centreOf(*room->item(i));
        const double tapped = h.now();
        h.tap(point);
        ASSERT_FALSE(room->itemReady(i));
        EXPECT_EQ(room->mainTimeline()->animationName(), "Item" + std::to_string(i + 1) + "Move");
        h.advance(last ? 1.2 : 1.5);
        if (!last) {
            EXPECT_FALSE(room->itemReady(i + 1)) << "the next item waits 0.6 s after the landing";
            h.advance(0.3);
        }
        const std::vector<Cue> cues = cuesSince(h.trace(), tapped);
        std::vector<std::string> expected =
            withFeedback({steps[i].tapSound, steps[i].landingSound});
        if (!last) expected.push_back("sounds/completion.mp3");
        expected.push_back(steps[i].burst);
        EXPECT_EQ(names(cues), expected);
        ASSERT_EQ(cues.size(), expected.size());
        const double touched = cues.front().t;
        const size_t tap = kFeedback.size(), landing = tap + 1;
        EXPECT_NEAR(cues[tap].t, touched, 1e-6);
        EXPECT_NEAR(cues[landing].t - touched, 1.0, kSlack);  // the landing, 1.0 s after the tap
        EXPECT_NEAR(cues.back().t, cues[landing].t, 1e-6);    // the burst with it
        if (!last) {
            // 0.6 s after the landing the next item shines and may be tapped.
            EXPECT_TRUE(room->itemReady(i + 1));
            EXPECT_EQ(room->mainTimeline()->animationName(),
                      "Item" + std::to_string(i + 2) + "Blink");
        }
    }
    EXPECT_TRUE(room->finished());
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_FALSE(room->itemReady(i));
    // The next button sways on its own, side to side about its place.
    float left = nextAt.x, right = nextAt.x;
    for (int f = 0; f < 60; ++f) {
        h.frames(1);
        left = std::min(left, room->nextButton()->position().x);
        right = std::max(right, room->nextButton()->position().x);
        EXPECT_FLOAT_EQ(room->nextButton()->position().y, nextAt.y);
    }
    EXPECT_NEAR(right - left, 5.0f, 0.5f);
    h.tap(room->nextButton()->position());
    h.advance(0.6);
    EXPECT_EQ(h.scenesEntered().back(), "GamePlaySceneCleanUp");
}

TEST(Classroom, ATapOnAnItemNotReadyIsOnlyTheTwoClicksAndTheBurst) {
    ClassRun r;
    r.passBanner();
    const eng::Vec2 second = r.at(1);
    const eng::Vec2 secondAt = r.room->item(1)->position();
    const double tapped = r.h.now();
    r.h.tap(second);
    r.h.advance(2);
    const std::vector<Cue> cues = cuesSince(r.h.trace(), tapped);
    EXPECT_EQ(names(cues), kFeedback);
    EXPECT_EQ(r.room->item(1)->position(), secondAt);
    EXPECT_TRUE(r.room->itemReady(0));
    EXPECT_FALSE(r.room->itemReady(1));
    EXPECT_EQ(r.room->mainTimeline()->animationName(), "Item1Blink");
}

TEST(Classroom, ASecondTapOnAnItemInFlightDoesNothingMore) {
    ClassRun r;
    r.passBanner();
    const double tapped = r.h.now();
    r.h.tap(r.at(0));
    r.h.advance(0.2);
    const double again = r.h.now();
    r.h.tap(r.at(0));  // where it is now, on its way
    r.h.advance(2);
    EXPECT_EQ(
        names(cuesSince(r.h.trace(), again)),
        withFeedback({"sounds/drag1.mp3", "sounds/completion.mp3", "particles/explosion_0.plist"}));
    const std::vector<std::string> all = names(cuesSince(r.h.trace(), tapped));
    EXPECT_EQ(std::count(all.begin(), all.end(), "sounds/dragg.mp3"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "sounds/drag1.mp3"), 1);
    EXPECT_TRUE(r.room->itemReady(1));
    EXPECT_EQ(r.room->mainTimeline()->animationName(), "Item2Blink");
}

TEST(Classroom, NextBeforeTheLastItemLeavesAtOnceAndNoOldStepRuns) {
    ClassRun r;
    r.passBanner();
    r.h.tap(r.at(0));
    r.h.advance(0.5);  // item 1 in flight
    const double left = r.h.now();
    r.h.tap(r.room->nextButton()->position());
    EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneCleanUp");
    r.h.advance(3);
    // The click of leaving, then nothing of the classroom's step.
    const std::vector<std::string> after = names(cuesSince(r.h.trace(), left));
    EXPECT_EQ(std::count(after.begin(), after.end(), "sounds/drag1.mp3"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "sounds/completion.mp3"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "particles/explosion_0.plist"), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), "sounds/dragg.mp3"), 0);
}

TEST(Classroom, HomeOverTheLiveItemGoesHome) {
    ClassRun r;
    r.passBanner();
    // The live item pushed under the home button: the home test comes first.
    eng::Node& first = *r.room->item(0);
    first.setPosition(first.parent()->convertToNodeSpace(r.room->homeButton()->position()));
    const double tapped = r.h.now();
    r.h.tap(r.room->homeButton()->position());
    r.h.advance(0.6);
    EXPECT_EQ(r.h.scenesEntered().back(), "MainMenu");
    const std::vector<std::string> cues = names(cuesSince(r.h.trace(), tapped));
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "sounds/dragg.mp3"), 0);
    // The touch's click, then leaving's (the closed banner plays none).
    EXPECT_EQ(std::count(cues.begin(), cues.end(), kSelection), 2);
}

// The script in tests/ plays the same trip as the program would run it: map, classroom, ten
// items at their drawn places, next.
TEST(Classroom, TheScriptedPlayPacksEveryItem) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/classroom_play.txt", error);
    ASSERT_TRUE(script) << error;
    ASSERT_FALSE(script->commands().empty());
    bmtest::Harness h;
    h.launch();
    h.engine().onFrame = [&] { script->apply(h.engine()); };
    h.advance(script->commands().back().time + 1);
    std::vector<std::string> expected;
    for (const bm::PackingStep& s : bm::packingSteps()) expected.push_back(s.landingSound);
    std::vector<std::string> landings;
    for (const std::string& e : h.effectsSince(0)) {
        if (std::find(expected.begin(), expected.end(), e) != expected.end()) landings.push_back(e);
    }
    EXPECT_EQ(landings, expected);
    EXPECT_EQ(h.scenesEntered().back(), "GamePlaySceneCleanUp");
}

// The content the steps rely on: every item that has moved keeps its packed pose in every later
// animation, every item starts where the file puts it, and no item lies under a frame button.
TEST(Classroom, PackedItemsStayPackedInEveryLaterAnimation) {
    bmtest::Harness h;
    h.app();
    eng::SceneReader& scenes = h.engine().scenes();
    std::shared_ptr<eng::Node> root = scenes.load("Level1");
    std::shared_ptr<eng::Timeline> owned = scenes.loadTimeline("Level1");
    eng::Timeline& timeline = *owned;
    eng::runTimeline(*root, std::move(owned));
    constexpr size_t kItems = GamePlaySceneItemCollection1::kItems;
    std::array<eng::Node*, kItems> items{};
    std::array<eng::Vec2, kItems> start{};
    for (size_t i = 0; i < kItems; ++i) {
        items[i] = root->getChildByName("Item" + std::to_string(i + 1));
        ASSERT_NE(items[i], nullptr);
        start[i] = items[i]->position();
    }
    struct Pose {
        eng::Vec2 position;
        float scaleX, rotation;
        int z;
    };
    auto pose = [](const eng::Node& n) {
        return Pose{n.position(), n.scaleX(), n.rotation(), n.localZOrder()};
    };
    // Plays an animation to its end (a blink: a little way into its loop).
    auto playTo = [&](const std::string& name, bool once, double seconds) {
        timeline.play(name, !once);
        timeline.update(*root, seconds);
    };
    std::array<Pose, kItems> packed{};
    for (size_t k = 0; k < kItems; ++k) {
        const std::string n = std::to_string(k + 1);
        playTo("Item" + n + "Blink", false, 0.4);
        for (size_t j = 0; j < kItems; ++j) {
            SCOPED_TRACE("Item" + n + "Blink, item " + std::to_string(j + 1));
            if (j < k) {
                const Pose p = pose(*items[j]);
                EXPECT_NEAR(p.position.x, packed[j].position.x, 0.01f);
                EXPECT_NEAR(p.position.y, packed[j].position.y, 0.01f);
                EXPECT_NEAR(p.scaleX, packed[j].scaleX, 0.001f);
                EXPECT_NEAR(p.rotation, packed[j].rotation, 0.01f);
                EXPECT_EQ(p.z, packed[j].z);
            } else if (j > k) {
                EXPECT_NEAR(items[j]->position().x, start[j].x, 0.01f);
                EXPECT_NEAR(items[j]->position().y, start[j].y, 0.01f);
            }
        }
        playTo("Item" + n + "Move", true, 5);
        ASSERT_FALSE(timeline.isPlaying());
        packed[k] = pose(*items[k]);
        EXPECT_GT(std::hypot(packed[k].position.x - start[k].x, packed[k].position.y - start[k].y),
                  50.0f)
            << "Item" << n << " flies off";
        for (size_t j = 0; j < k; ++j) {
            EXPECT_NEAR(items[j]->position().x, packed[j].position.x, 0.01f);
            EXPECT_NEAR(items[j]->position().y, packed[j].position.y, 0.01f);
        }
    }
}

TEST(Classroom, NoItemLiesUnderAFrameButton) {
    ClassRun r;
    r.passBanner();
    const std::vector<const eng::Node*> buttons = {r.room->homeButton(), r.room->nextButton(),
                                                   static_cast<eng::Node*>(r.room->soundToggle())};
    for (size_t i = 0; i < GamePlaySceneItemCollection1::kItems; ++i) {
        const eng::Node& item = *r.room->item(i);
        const eng::Rect box =
            item.nodeToWorldTransform().apply(eng::Rect{{0, 0}, item.contentSize()});
        EXPECT_GE(std::min(box.size.width, box.size.height), 88.0f) << "Item" << i + 1;
        for (const eng::Node* b : buttons) {
            ASSERT_NE(b, nullptr);
            const eng::Rect other =
                b->nodeToWorldTransform().apply(eng::Rect{{0, 0}, b->contentSize()});
            EXPECT_FALSE(box.intersects(other)) << "Item" << i + 1 << " under " << b->name();
        }
    }
}
