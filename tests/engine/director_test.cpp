// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The director: fades between scenes, the frame clock, pause, the main-thread queue, capture,
// and how the allocator keeps memory.
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "action.h"
#include "engine.h"
#include "events.h"
#include "files.h"
#include "headless_engine.h"
#include "store.h"
#include "trace.h"

using namespace eng;
using enginetest::TempDir;
namespace fs = std::filesystem;

namespace {

// A scene that writes its lifecycle into a shared log.
class ProbeScene : public Scene {
public:
    // Each callback logs before calling the base class, so the log shows the order in which the
    // engine makes the calls. The log is held by reference and has to outlive the scene, whose
    // destructor writes to it too.
    ProbeScene(std::string tag, std::vector<std::string>& log) : tag_(std::move(tag)), log_(log) {}
    ~ProbeScene() override { log_.push_back(tag_ + " released"); }
    void onEnter() override {
        log_.push_back(tag_ + " enter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_.push_back(tag_ + " entered");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_.push_back(tag_ + " exit starts");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        log_.push_back(tag_ + " exit");
        Scene::onExit();
    }

private:
    std::string tag_;
    std::vector<std::string>& log_;
};

// Runs a headless engine over an empty temporary folder. Destroying the engine can release scenes
// that still write to the log, so TearDown resets it while the other members are alive.
struct DirectorTest : ::testing::Test {
    TempDir dir;
    std::vector<std::string> log;  // outlives the engine and its scenes
    std::unique_ptr<Engine> engine;
    void SetUp() override { engine = enginetest::makeHeadlessEngine(dir.path); }
    void TearDown() override { engine.reset(); }
};

}  // namespace

TEST_F(DirectorTest, FadeEntersAtOnceFinishesAfterItsLengthAndReleasesTheOldScene) {
    // The test keeps no pointer of its own, so "A released" appears at the moment the engine lets
    // go of the scene. Without a fade, entering and having entered come together.
    engine->runWithScene(std::make_shared<ProbeScene>("A", log));
    EXPECT_EQ(log, (std::vector<std::string>{"A enter", "A entered"}));
    log.clear();

    engine->replaceScene(std::make_shared<ProbeScene>("B", log), 0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"A exit starts", "B enter"}));
    EXPECT_TRUE(engine->inTransition());
    log.clear();

    // A frame is 1/30 s: 14 frames make 0.467 s, and the 15th reaches 0.5 s.
    engine->advance(14.0 / 30);  // just before 0.5 s
    EXPECT_TRUE(log.empty());
    engine->stepFrame();  // 0.5 s: the fade ends on this frame
    // The old scene has left and been destroyed before the new one hears that the transition is
    // over.
    EXPECT_EQ(log, (std::vector<std::string>{"A exit", "A released", "B entered"}));
    EXPECT_FALSE(engine->inTransition());
}

TEST_F(DirectorTest, ReplacingDuringAFadeEndsTheFirstFadeAtOnce) {
    engine->runWithScene(std::make_shared<ProbeScene>("A", log));
    engine->replaceScene(std::make_shared<ProbeScene>("B", log), 0.5);
    engine->advance(0.2);
    log.clear();
    // The first fade is only 0.2 s into its 0.5 s. It is completed first, so B is told it has
    // entered before it is told its exit starts, and no scene misses a callback.
    engine->replaceScene(std::make_shared<ProbeScene>("C", log), 0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"A exit", "A released", "B entered", "B exit starts",
                                             "C enter"}));
}

TEST_F(DirectorTest, NoCallbackOfAReleasedSceneRuns) {
    auto a = std::make_shared<ProbeScene>("A", log);
    int fired = 0;
    // The delay falls due about when the fade ends: 0.1 s run before it and 0.5 s of fading.
    a->runAction(sequence({delay(0.6), call([&] { ++fired; })}));
    engine->runWithScene(a);
    // Drops the test's own reference, which would otherwise keep the scene alive past the fade.
    a.reset();
    engine->advance(0.1);
    engine->replaceScene(std::make_shared<ProbeScene>("B", log), 0.5);
    engine->advance(2.0);
    EXPECT_EQ(fired, 0);  // the old scene's sequence stopped with it
}

TEST_F(DirectorTest, ActionsFireOnTheExactFrame) {
    auto scene = Scene::create();
    engine->runWithScene(scene);
    // A negative time stands for not fired yet.
    double firedAt = -1;
    // 1.3 s is 39 frames of 1/30 s. The check after 38 and the one after 39 catch a rounding error
    // that would move the call by a frame either way.
    scene->runAction(sequence({delay(1.3), call([&] { firedAt = engine->time(); })}));
    engine->advance(38.0 / 30);
    EXPECT_LT(firedAt, 0);
    engine->stepFrame();
    EXPECT_NEAR(firedAt, 39.0 / 30, 1e-9);
}

TEST_F(DirectorTest, PauseStopsUpdatesWhileTheClockGoesOn) {
    auto scene = Scene::create();
    engine->runWithScene(scene);
    int fired = 0;
    scene->runAction(sequence({delay(1.0), call([&] { ++fired; })}));
    engine->advance(0.5);
    engine->enterBackground();
    EXPECT_TRUE(engine->isPaused());
    // Far longer than the 0.5 s the delay still has to run, so a pause that let actions through
    // would show here.
    engine->advance(3.0);
    EXPECT_EQ(fired, 0);
    engine->enterForeground();
    // 14 of the 15 remaining frames; the stepFrame below is the last.
    engine->advance(0.5 - 1.0 / 30);
    EXPECT_EQ(fired, 0);
    engine->stepFrame();
    EXPECT_EQ(fired, 1);  // the delay continued where it stopped
}

TEST_F(DirectorTest, TasksFromOtherThreadsRunOnTheMainThreadNextFrame) {
    engine->runWithScene(Scene::create());
    const auto mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] { engine->tasks().post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure the task is queued, and that reading ranOn cannot race with the
    // worker.
    worker.join();
    // A default thread id belongs to no thread: posting alone has run nothing.
    EXPECT_EQ(ranOn, std::thread::id{});
    engine->stepFrame();
    EXPECT_EQ(ranOn, mainId);
}

TEST_F(DirectorTest, TouchesAreNotDeliveredDuringAFade) {
    auto a = Scene::create();
    engine->runWithScene(a);
    int began = 0;
    auto listener = std::make_shared<TouchListener>();
    listener->onBegan = [&](const Touch&) {
        ++began;
        return true;
    };
    auto b = Scene::create();
    // The listener belongs to the incoming scene, which has already entered while the fade runs,
    // so it is the fade itself that holds the touches back.
    engine->events().addWithSceneGraphPriority(listener, *b);
    engine->replaceScene(b, 0.5);
    engine->injectTouch(TouchPhase::Began, {10, 10});
    engine->injectTouch(TouchPhase::Ended, {10, 10});
    EXPECT_EQ(began, 0);
    engine->advance(0.5);
    engine->injectTouch(TouchPhase::Began, {10, 10});
    engine->injectTouch(TouchPhase::Ended, {10, 10});
    // One and not two: the touch made during the fade was dropped, not kept for later.
    EXPECT_EQ(began, 1);
}

TEST_F(DirectorTest, CaptureReportsOnTheMainThreadWithThePath) {
    engine->runWithScene(Scene::create());
    bool called = false, ok = false;
    std::string path;
    engine->captureScreen("shot.png", [&](bool success, const std::string& p) {
        called = true;
        ok = success;
        path = p;
    });
    engine->stepFrame();  // drawn and written; the report is queued
    engine->stepFrame();
    // The remaining checks mean something only if the callback has run, so this one stops the
    // test.
    ASSERT_TRUE(called);
    EXPECT_TRUE(ok);
    // The bare file name was resolved against the writable folder, and the callback gets the full
    // path.
    EXPECT_EQ(path, engine->files().writablePath() + "shot.png");
    EXPECT_TRUE(fs::exists(path));
    ASSERT_EQ(engine->trace().find("capture").size(), 1u);
}

TEST_F(DirectorTest, ViewConversionFollowsTheExactFit) {
    // Headless the frame is the design size: 1 pixel per unit, y flipped.
    EXPECT_FLOAT_EQ(engine->viewScaleX(), 1.0f);
    const Vec2 d = engine->viewToDesign({100, 100});
    EXPECT_FLOAT_EQ(d.x, 100);
    // The design is 960 units high with y pointing up, so 100 pixels from the top is 960 - 100 =
    // 860.
    EXPECT_FLOAT_EQ(d.y, 860);
    const Vec2 v = engine->designToView(d);
    EXPECT_FLOAT_EQ(v.y, 100);
}

TEST_F(DirectorTest, BigBlocksFreedGoBackToTheSystemEvenAfterABiggerOne) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "glibc's own allocator only";
#else
    // Left alone, glibc would now take blocks up to this size from its heap and keep them there.
    auto touched = [](size_t bytes) {
        // Writing the first and last byte through a volatile pointer keeps the compiler from
        // dropping an allocation that is freed unused.
        auto* p = static_cast<volatile char*>(std::malloc(bytes));
        p[0] = 1;
        p[bytes - 1] = 1;
        return p;
    };
    // Freeing a mapped block of 8 MiB is what makes glibc raise its mapping threshold, unless the
    // threshold has been fixed.
    std::free(const_cast<char*>(touched(size_t(8) << 20)));
    const size_t before = mallinfo2().hblkhd;
    volatile char* picture = touched(size_t(1) << 20);
    // hblkhd counts the bytes in mapped blocks. It may grow by more than 1 MiB, since a mapping
    // also holds a header and is rounded up to whole pages.
    EXPECT_GE(mallinfo2().hblkhd, before + (size_t(1) << 20));
    std::free(const_cast<char*>(picture));
    EXPECT_EQ(mallinfo2().hblkhd, before);
#endif
}
