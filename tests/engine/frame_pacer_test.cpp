// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The paced loop: exact fixed steps, as many as the wall clock owes, one after a stall, one draw
// per loop; run on an injected clock, so no test waits for real time.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "action.h"
#include "engine.h"
#include "frame_pacer.h"
#include "headless_engine.h"
#include "sprite.h"
#include "texture.h"
#include "trace.h"

using namespace eng;
using enginetest::TempDir;

namespace {

constexpr double kStep = 1.0 / 30;

struct PacerCase {
    const char* name;
    std::vector<double> wakes;  // wall times the loop asks at, in steps of kStep from the start
    std::vector<int> steps;     // steps handed out at each
    double lastDeadline;        // the next deadline after the last wake, in steps
};

}  // namespace

TEST(FramePacer, HandsOutTheStepsTheClockOwes) {
    const PacerCase cases[] = {
        {"on time", {0, 1, 2, 3}, {1, 1, 1, 1}, 4},
        {"early wake owes nothing", {0, 0.6, 1}, {1, 0, 1}, 2},
        {"late within a step", {0, 1.2, 2.4, 3.6}, {1, 1, 1, 1}, 4},
        {"slow frames catch up", {0, 1.5, 3, 4.5, 6}, {1, 1, 2, 1, 2}, 7},
        {"a backlog at the cap is run", {0, 8}, {1, 8}, 9},
        {"a backlog past the cap is a stall", {0, 1, 10}, {1, 1, 1}, 11},
        {"a long stall is not replayed", {0, 150, 151, 152.5}, {1, 1, 1, 1}, 153},
        {"a clock that went back owes nothing", {0, 1, 0.5, 2}, {1, 1, 0, 1}, 3},
    };
    for (const PacerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double origin = 1000.25;  // any origin: deadlines are relative to the first wake
        FramePacer pacer(kStep);
        std::vector<int> got;
        for (double w : c.wakes) got.push_back(pacer.stepsDue(origin + w * kStep));
        EXPECT_EQ(got, c.steps);
        EXPECT_NEAR(pacer.nextDeadline(), origin + c.lastDeadline * kStep, 1e-9);
    }
}

namespace {

// A wall clock the test moves: sleeping jumps to the deadline, work is added by the test.
struct FakeClock {
    double now = 500.0;
    int loops = 0;
    WallClock wall() {
        return {[this] {
                    ++loops;
                    return now;
                },
                [this](double deadline) { now = std::max(now, deadline); }};
    }
};

// One step as the loop ran it: the wall time it ran at and the game time it stood for.
struct StepSeen {
    double wall;
    double game;
    int loop;
};

struct PacedLoop {
    TempDir dir;
    FakeClock clock;
    std::unique_ptr<Engine> engine;
    std::vector<StepSeen> steps;
    int draws = 0;

    // Runs the loop until `gameSeconds` of steps have run. `drawCost`: seconds of wall time per
    // draw; `stepCost(k)`: seconds for step k (1-based); `setup` runs on the first scene.
    void run(double gameSeconds, double drawCost, std::function<double(int)> stepCost = {},
             std::function<void(Engine&)> setup = {}) {
        EngineConfig c;
        c.headless = true;
        c.contentRoot = dir.path;
        c.dataDir = dir.path + "/data";
        c.wallClock = clock.wall();
        engine = std::make_unique<Engine>(c);
        engine->runWithScene(Scene::create());
        if (setup) setup(*engine);
        const uint64_t last = static_cast<uint64_t>(std::lround(gameSeconds / kStep));
        engine->onFrame = [this, last, stepCost] {
            const int k = static_cast<int>(engine->frames());
            steps.push_back({clock.now, engine->time(), clock.loops});
            if (stepCost) clock.now += stepCost(k);
            engine->requestDraw();  // headless draws on request; a window draws every loop
            if (engine->frames() >= last) engine->end(0);
        };
        engine->drawOverlay = [this, drawCost](Renderer&) {
            ++draws;
            clock.now += drawCost;
        };
        EXPECT_EQ(engine->run(), 0);
    }
};

}  // namespace

TEST(PacedLoop, FastMachineRunsOneStepPerDeadlineAndDrawsEach) {
    PacedLoop p;
    p.run(2.0, 0.005);
    ASSERT_EQ(p.steps.size(), 60u);
    for (size_t i = 0; i < p.steps.size(); ++i) {
        EXPECT_NEAR(p.steps[i].wall, 500.0 + static_cast<double>(i) * kStep, 1e-9) << i;
        EXPECT_NEAR(p.steps[i].game, static_cast<double>(i + 1) * kStep, 1e-12) << i;
        EXPECT_EQ(p.steps[i].loop, static_cast<int>(i) + 1) << i;
    }
    EXPECT_EQ(p.draws, 60);
}

TEST(PacedLoop, SlowMachineKeepsGameTimeOnTheWallClockWithFewerDraws) {
    PacedLoop p;
    p.run(4.9, 0.045);  // every draw takes longer than a step
    ASSERT_EQ(p.steps.size(), 147u);
    for (size_t i = 0; i < p.steps.size(); ++i) {
        const double deadline = 500.0 + static_cast<double>(i) * kStep;
        EXPECT_NEAR(p.steps[i].game, static_cast<double>(i + 1) * kStep, 1e-12) << i;
        // Never before its deadline, never more than one slow loop after it.
        EXPECT_GE(p.steps[i].wall, deadline - 1e-9) << i;
        EXPECT_LT(p.steps[i].wall - deadline, 0.045 + 1e-9) << i;
    }
    // 4.9 s of game took 4.9 s of wall time, within one frame.
    EXPECT_NEAR(p.clock.now - 500.0, 4.9, 0.045 + kStep);
    EXPECT_LT(p.draws, 120);
    EXPECT_EQ(p.draws, p.steps.back().loop);  // one draw per loop that ran steps
}

TEST(PacedLoop, AStallIsNotReplayedAsABurst) {
    PacedLoop p;
    p.run(2.0, 0.005, [](int k) { return k == 20 ? 5.0 : 0.0; });  // step 20 hangs for 5 s
    ASSERT_EQ(p.steps.size(), 60u);
    const StepSeen& hung = p.steps[19];
    const StepSeen& after = p.steps[20];
    EXPECT_NEAR(after.wall, hung.wall + 5.0 + 0.005, 1e-9);  // right after the hang and its draw
    EXPECT_EQ(after.loop, hung.loop + 1);
    EXPECT_EQ(p.steps[21].loop, after.loop + 1);  // one step per loop again, not 150 at once
    for (size_t i = 21; i < p.steps.size(); ++i)
        EXPECT_NEAR(p.steps[i].wall - p.steps[i - 1].wall, kStep, 1e-9) << i;
    EXPECT_NEAR(p.steps.back().game, 2.0, 1e-12);  // the game lost the stall, not its steps
}

TEST(PacedLoop, ChainedDelaysFireOnTheSameStepsAsHeadless) {
    // A chain of 0.1 s delays: three steps each, whatever the machine's speed.
    auto firings = [](Engine& engine, std::vector<double>& at) {
        std::vector<FinitePtr> chain;
        for (int i = 0; i < 10; ++i) {
            chain.push_back(delay(0.1));
            chain.push_back(call([&] { at.push_back(engine.time()); }));
        }
        engine.runningScene()->runAction(sequence(std::move(chain)));
    };
    std::vector<double> slow, headless;
    {
        PacedLoop p;
        // Uneven frames: most fast, every seventh step slow, one long stall.
        p.run(
            1.2, 0.02, [](int k) { return k == 17 ? 0.8 : (k % 7 == 0 ? 0.07 : 0.0); },
            [&](Engine& e) { firings(e, slow); });
    }
    {
        TempDir dir;
        auto engine = enginetest::makeHeadlessEngine(dir.path);
        engine->runWithScene(Scene::create());
        firings(*engine, headless);
        engine->advance(1.2);
    }
    ASSERT_EQ(headless.size(), 10u);
    for (size_t i = 0; i < headless.size(); ++i)
        EXPECT_NEAR(headless[i], 0.1 * static_cast<double>(i + 1), 1e-9) << i;
    EXPECT_EQ(slow, headless);
}

namespace {

// Three scenes of pictures, each fading to the next after a while, traced as they go.
ScenePtr pictureScene(Engine& engine, int index) {
    auto scene = Scene::create();
    scene->setName("S" + std::to_string(index));
    for (int i = 0; i < 3; ++i) {
        auto sprite =
            Sprite::create(engine.textures(), "p" + std::to_string((index + i) % 4) + ".png");
        sprite->setPosition(100.0f + 150 * i, 300.0f + 100 * index);
        scene->addChild(sprite);
    }
    if (index < 2) {
        scene->runAction(sequence({delay(0.7), call([&engine, index] {
                                       engine.trace().write("switch", {{"to", index + 1}});
                                       engine.replaceScene(pictureScene(engine, index + 1), 0.5);
                                   })}));
    }
    return scene;
}

void playThreeScenes(Engine& engine) {
    engine.runWithScene(pictureScene(engine, 0));
}

void writePictures(const std::string& dir) {
    for (int i = 0; i < 4; ++i) {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, 64 + 2 * i, 48, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40 * i, 200, 90, 255));
        SDL_Rect dot{3, 3, 5, 5};
        SDL_FillRect(s, &dot, SDL_MapRGBA(s->format, 255, 0, 0, 128));
        IMG_SavePNG(s, (dir + "/p" + std::to_string(i) + ".png").c_str());
        SDL_FreeSurface(s);
    }
}

}  // namespace

// A real (dummy-driver) window with pictures decoded ahead, kept at half size and uploaded a
// few per frame, on an uneven wall clock: the same trace, step for step, as a headless run.
TEST(PacedLoop, AWindowOnAnUnevenClockTracesLikeHeadless) {
    TempDir dir;
    writePictures(dir.path);
    std::vector<std::pair<double, std::string>> window, headless;
    auto keep = [](const Trace& trace, std::vector<std::pair<double, std::string>>& out) {
        for (const TraceRecord& r : trace.records()) {
            std::string line = r.event;
            for (const auto& [k, v] : r.fields) line += " " + k + "=" + v;
            out.push_back({r.time, line});
        }
    };
    {
        FakeClock clock;
        EngineConfig c;
        c.contentRoot = dir.path;
        c.dataDir = dir.path + "/window";
        c.keepTrace = true;  // the traces are compared below
        c.wallClock = clock.wall();
        Engine engine(c);
        // Pictures are kept at the window's pixels (they are drawn at twice the design size).
        const Size frame = engine.frameSize();
        EXPECT_FLOAT_EQ(engine.textures().pixelScale(),
                        std::min(1.0f, std::min(frame.width / 640, frame.height / 960) / 2));
        playThreeScenes(engine);
        engine.onFrame = [&] {
            const uint64_t k = engine.frames();
            clock.now += k == 20 ? 0.9 : (k % 5 == 0 ? 0.06 : 0.004);  // slow, stalled, fast
            if (engine.time() >= 2.5 - kTimeEpsilon) engine.end(0);
        };
        engine.run();
        EXPECT_GT(engine.framesDrawn(), 0u);
        keep(engine.trace(), window);
    }
    {
        auto engine = enginetest::makeHeadlessEngine(dir.path);
        playThreeScenes(*engine);
        engine->advance(2.5);
        keep(engine->trace(), headless);
    }
    ASSERT_GE(headless.size(), 5u);  // three scenes and two switches
    EXPECT_EQ(window, headless);
}

TEST(FasterWallClock, RunsItsSecondsFasterAndSleepsToTheSameWallInstant) {
    FakeClock wall;  // starts at 500
    std::vector<double> slept;
    const WallClock base{[&] { return wall.now; },
                         [&](double deadline) {
                             slept.push_back(deadline);
                             wall.now = std::max(wall.now, deadline);
                         }};
    const WallClock fast = fasterWallClock(base, 8);
    EXPECT_DOUBLE_EQ(fast.now(), 500.0);  // starts where the wall stands
    wall.now = 501.5;
    EXPECT_DOUBLE_EQ(fast.now(), 512.0);  // 1.5 wall seconds are 12 of its own
    fast.sleepUntil(520.0);
    ASSERT_EQ(slept.size(), 1u);
    EXPECT_DOUBLE_EQ(slept[0], 502.5);
    EXPECT_DOUBLE_EQ(fast.now(), 520.0);
}

TEST(FasterWallClock, TheSpeedComesFromItsTextOrIsTheWallsOwn) {
    struct Case {
        const char* text;
        double speed;
        bool logged;
    };
    const Case cases[] = {
        {nullptr, 1, false}, {"", 1, false},    {"1", 1, false},   {"6", 6, false},
        {"2.5", 2.5, false}, {"64", 64, false}, {"0", 1, true},    {"-4", 1, true},
        {"0.5", 1, true},    {"65", 1, true},   {"fast", 1, true}, {"4x", 1, true},
        {"nan", 1, true},    {"inf", 1, true},  {" 4 ", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(testClockSpeed(c.text), c.speed);
        const std::string log = ::testing::internal::GetCapturedStderr();
        if (c.logged) {
            EXPECT_EQ(log, "ENGINE: BM_TEST_CLOCK_SPEED=\"" + std::string(c.text) +
                               "\" is no speed from 1 to 64; the window runs on the wall clock\n");
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// BM_TEST_CLOCK_SPEED=8 makes the paced loop's clock eight times faster: the same steps, the
// same game times, at an eighth of the wall time between them.
TEST(PacedLoop, TheTestClockSpeedRunsTheSameStepsInLessWallTime) {
    ASSERT_EQ(std::getenv("BM_TEST_CLOCK_SPEED"), nullptr);
    setenv("BM_TEST_CLOCK_SPEED", "8", 1);
    PacedLoop p;
    p.run(2.0, 0.001);
    unsetenv("BM_TEST_CLOCK_SPEED");
    ASSERT_EQ(p.steps.size(), 60u);
    for (size_t i = 0; i < p.steps.size(); ++i) {
        EXPECT_NEAR(p.steps[i].wall, 500.0 + static_cast<double>(i) * kStep / 8, 1e-9) << i;
        EXPECT_NEAR(p.steps[i].game, static_cast<double>(i + 1) * kStep, 1e-12) << i;
    }
    EXPECT_EQ(p.draws, 60);
}
