// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The desktop window: its portrait size on a screen, out of sight and back (the game's
// background with its sounds), and the fullscreen keys; the rules alone and through a real
// window on SDL's dummy video driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio.h"
#include "engine.h"
#include "events.h"
#include "headless_engine.h"
#include "trace.h"
#include "window.h"

using namespace eng;
using enginetest::TempDir;

namespace {

const Size kDesign{640, 960};

}  // namespace

TEST(WindowSize, PortraitAndInsideTheUsableArea) {
    struct Case {
        Size usable, want;
    };
    for (const Case& c : std::vector<Case>{
             {{1920, 1040}, {624, 936}},  // landscape desktop: the height decides
             {{1280, 720}, {432, 648}},
             {{3840, 2100}, {1260, 1890}},  // a big screen gets a big window
             {{1080, 1920}, {1026, 1539}},  // portrait screen: the width decides
             {{100, 100}, {160, 240}},      // never smaller than a quarter of the design
             {{0, 0}, kDesign},             // unknown screen: the design size
             {{-5, 900}, kDesign},
         }) {
        EXPECT_EQ(fitWindowToScreen(c.usable, kDesign), c.want)
            << c.usable.width << " x " << c.usable.height;
    }
}

TEST(WindowPresence, OutOfSightOnceAndBackOnAnySignOfShowing) {
    using S = WindowSignal;
    using C = WindowPresence::Change;
    struct Step {
        S signal;
        bool showing;
        C change;
    };
    WindowPresence presence;
    const std::vector<Step> steps = {
        {S::FocusGained, true, C::None},  // already in sight
        {S::Minimised, false, C::ToBackground},
        {S::Minimised, false, C::None},  // said twice: one background
        {S::Hidden, false, C::None},
        {S::Exposed, false, C::None},           // the flags still say minimised
        {S::Maximised, true, C::ToForeground},  // restored straight to maximised
        {S::Restored, true, C::None},
        {S::Hidden, false, C::ToBackground},
        {S::Shown, true, C::ToForeground},
        {S::Minimised, false, C::ToBackground},
        {S::FocusGained, true, C::ToForeground},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(presence.onSignal(steps[i].signal, steps[i].showing), steps[i].change)
            << "step " << i;
    }
    EXPECT_FALSE(presence.outOfSight());
}

TEST(WindowKeys, F11AndAltEnterToggleFullscreen) {
    struct Case {
        SDL_Keycode key;
        bool alt, repeat, toggles;
    };
    for (const Case& c : std::vector<Case>{{SDLK_F11, false, false, true},
                                           {SDLK_F11, true, false, true},
                                           {SDLK_F11, false, true, false},
                                           {SDLK_RETURN, true, false, true},
                                           {SDLK_KP_ENTER, true, false, true},
                                           {SDLK_RETURN, true, true, false},
                                           {SDLK_RETURN, false, false, false},
                                           {SDLK_F10, false, false, false},
                                           {SDLK_a, true, false, false}}) {
        EXPECT_EQ(togglesFullscreen(c.key, {.alt = c.alt}, c.repeat), c.toggles)
            << SDL_GetKeyName(c.key) << " alt " << c.alt << " repeat " << c.repeat;
    }
}

// A windowed engine on the dummy video driver: the real window code, no screen needed.
class WindowedEngine : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::copy_file(BM_TEST_DATA "/audio/tone.mp3", dir.path + "/tone.mp3");
        EngineConfig c;
        c.contentRoot = dir.path;
        c.dataDir = dir.path + "/data";
        c.keepTrace = true;  // the tests read the app records
        engine = std::make_unique<Engine>(c);
        engine->runWithScene(Scene::create());
    }

    void push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        engine->stepFrame();
    }
    void key(SDL_Keycode k, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        push(e);
    }
    void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    size_t appRecords(const std::string& state) {
        size_t n = 0;
        for (const TraceRecord* r : engine->trace().find("app"))
            if (r->fields.at("state") == state) ++n;
        return n;
    }

    TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(WindowedEngine, OpensPortraitAndFitsItsScreen) {
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    const Size want =
        fitWindowToScreen({static_cast<float>(usable.w), static_cast<float>(usable.h)}, kDesign);
    EXPECT_EQ(engine->frameSize(), want);
    EXPECT_GT(want.height, want.width);
    EXPECT_LE(want.height, static_cast<float>(usable.h));
    EXPECT_FALSE(engine->isFullscreen());
}

TEST_F(WindowedEngine, FullscreenKeysKeepToggling) {
    key(SDLK_F11);
    EXPECT_TRUE(engine->isFullscreen());
    key(SDLK_F11, KMOD_NONE, 1);  // held down: no flicker
    EXPECT_TRUE(engine->isFullscreen());
    key(SDLK_F11);
    EXPECT_FALSE(engine->isFullscreen());
    key(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(engine->isFullscreen());
    key(SDLK_KP_ENTER, KMOD_RALT);
    EXPECT_FALSE(engine->isFullscreen());
    key(SDLK_RETURN);  // Enter alone does nothing
    EXPECT_FALSE(engine->isFullscreen());
}

TEST_F(WindowedEngine, MinimisingSendsTheGameAwayWithItsSoundsAndShowingBringsItBack) {
    engine->audio().playMusic("tone.mp3");
    window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(engine->isPaused());
    EXPECT_TRUE(engine->audio().paused());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_EQ(appRecords("background"), 1u);

    window(SDL_WINDOWEVENT_MAXIMIZED);  // back straight to a maximised window
    EXPECT_FALSE(engine->isPaused());
    EXPECT_FALSE(engine->audio().paused());
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(appRecords("foreground"), 1u);
    window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(appRecords("foreground"), 1u);
}

TEST(WindowLetterbox, TheDesignKeepsItsShapeCentredInAnyFrame) {
    const struct {
        Size frame;
        Vec2 origin;
        Size size;
        float scale;
        bool bars;
    } cases[] = {
        {{640, 960}, {0, 0}, {640, 960}, 1, false},           // the design's own shape
        {{1920, 1080}, {600, 0}, {720, 1080}, 1.125f, true},  // a 16:9 screen: bars left, right
        {{800, 1600}, {0, 200}, {800, 1200}, 1.25f, true},    // a tall phone: bars top, bottom
        {{320, 480}, {0, 0}, {320, 480}, 0.5f, false},        // smaller, same shape
        {{0, 0}, {0, 0}, {640, 960}, 1, false},               // no frame yet
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        const Letterbox box = letterboxFor(c.frame, kDesign);
        EXPECT_FLOAT_EQ(box.origin.x, c.origin.x);
        EXPECT_FLOAT_EQ(box.origin.y, c.origin.y);
        EXPECT_FLOAT_EQ(box.size.width, c.size.width);
        EXPECT_FLOAT_EQ(box.size.height, c.size.height);
        EXPECT_FLOAT_EQ(box.scale, c.scale);
        EXPECT_EQ(box.bars, c.bars);
    }
}

// The dummy video driver's screen is landscape (1024 x 768): fullscreen there letterboxes.
TEST_F(WindowedEngine, FullscreenOnALandscapeScreenKeepsTheShapeAndMapsClicksThroughTheBars) {
    key(SDLK_F11);
    ASSERT_TRUE(engine->isFullscreen());
    for (int i = 0; i < 3; ++i) engine->stepFrame();
    const Size frame = engine->frameSize();
    ASSERT_GT(frame.width, frame.height) << "the screen is not landscape";
    const float s = frame.height / kDesign.height;
    EXPECT_FLOAT_EQ(engine->drawnScale(), s);
    EXPECT_FLOAT_EQ(engine->viewScaleX(), engine->viewScaleY());
    const float left = (frame.width - kDesign.width * s) / 2;

    std::vector<Vec2> began;
    auto listener = std::make_shared<TouchListener>();
    listener->onBegan = [&](const Touch& t) { return began.push_back(t.location), false; };
    engine->events().addWithFixedPriority(listener, -1);
    for (const Vec2 design : {Vec2{60, 250}, Vec2{560, 56}, Vec2{320, 900}}) {
        SCOPED_TRACE(testing::Message() << design.x << "," << design.y);
        const Vec2 pixel{left + design.x * s, (kDesign.height - design.y) * s};
        const Vec2 drawn = engine->designToView(design);
        EXPECT_NEAR(drawn.x, pixel.x, 0.01f);
        EXPECT_NEAR(drawn.y, pixel.y, 0.01f);
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.x = static_cast<int>(std::lround(pixel.x));
        down.button.y = static_cast<int>(std::lround(pixel.y));
        push(down);
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        push(up);
        ASSERT_FALSE(began.empty());
        EXPECT_NEAR(began.back().x, design.x, 1.0f);
        EXPECT_NEAR(began.back().y, design.y, 1.0f);
    }
    // A click on the bar lands left of the design area, where nothing of the game lies.
    began.clear();
    SDL_Event bar{};
    bar.type = SDL_MOUSEBUTTONDOWN;
    bar.button.button = SDL_BUTTON_LEFT;
    bar.button.x = static_cast<int>(left / 2);
    bar.button.y = static_cast<int>(frame.height / 2);
    push(bar);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_LT(began.back().x, 0);
}
