// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The launch: the defaults written in order, the bootstrap scene, the loading bar's 50 steps and
// the fade on, the app going to the background mid-bar, and the closed gate while loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio.h"
#include "events.h"
#include "harness.h"
#include "loading_bar.h"
#include "store.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 30.0;
constexpr double kSplashBuilt = 0.4;             // Policy's wait after its entry
constexpr double kBarFull = kSplashBuilt + 4.9;  // the 50th step

// The launch as the trace tells it: stores, host messages, scenes and music volumes.
std::vector<std::string> launchStory(const Trace& trace) {
    std::vector<std::string> out;
    for (const TraceRecord& r : trace.records()) {
        if (r.event == "store")
            out.push_back("store " + r.fields.at("key") + " " + r.fields.at("value"));
        else if (r.event == "host")
            out.push_back("host " + r.fields.at("message"));
        else if (r.event == "scene")
            out.push_back("scene " + r.fields.at("name"));
        else if (r.event == "music-volume")
            out.push_back("volume " + r.fields.at("volume"));
    }
    return out;
}

// The loading bar of the running Splash, kept alive past the fade.
std::shared_ptr<LoadingBar> splashBar(bmtest::Harness& h) {
    auto* bar = dynamic_cast<LoadingBar*>(h.find("Splash/loadingSc/Bar"));
    if (!bar) return nullptr;
    return std::static_pointer_cast<LoadingBar>(bar->shared_from_this());
}

}  // namespace

TEST(Launch, WritesEveryDefaultInOrderThenShowsTheLoadingScreen) {
    bmtest::Harness h;
    h.launch();
    h.advance(1.0);
    const std::vector<std::string> expected = {
        "store justOnce true",
        // Policy: its bases, then its creation step
        "store touchState true",
        "volume 0.0",
        "store scaleY false",
        "store adData 0",
        "store soundState true",
        "store effectState true",
        "store firstStart true",
        "store touchState true",
        "store bannerAllowed false",
        "store useCase 2",
        "store load 5",
        "store show 1",
        "store isAdLoaded false",
        "host {\"calling_method_name\":\"loadAdMobBanner\"}",
        "store downloadBigBanner false",
        "scene Policy",
        // Splash, 0.4 s later
        "store touchState true",
        "volume 1.0",
        "store rulesMetaResponce \"NULL\"",
        "store rulesExitMetaResponce \"NULL\"",
        "store exitImagePath \"NULL\"",
        "store adImagePath \"NULL\"",
        "store newImagePath \"NULL\"",
        "store laodingImages true",
        "store downloadAdImageComplete false",
        "store downloadExitImageComplete false",
        "store downloadThumbImageComplete false",
        "store touchState false",
        "host {\"calling_method_name\":\"showAd\"}",
        "scene Splash",
    };
    EXPECT_EQ(launchStory(h.trace()), expected);
    for (const TraceRecord* r : h.trace().find("scene"))
        EXPECT_NEAR(r->time, r->fields.at("name") == "Policy" ? 0.0 : kSplashBuilt, 1e-9);
    ASSERT_NE(splashBar(h), nullptr);
}

TEST(Launch, TheBarFinishesAfterFiftyStepsAndTheGameFadesOnWithTheGateOpenAgain) {
    bmtest::Harness h;
    h.launch();
    h.advance(kSplashBuilt);
    auto bar = splashBar(h);
    ASSERT_NE(bar, nullptr);
    struct Probe {
        double time;
        float percent;
        const char* scene;
        bool gate;
    };
    const Probe probes[] = {
        {kSplashBuilt, 2, "Splash", false},  // the first step runs at once
        {kSplashBuilt + 0.1 - kFrame, 2, "Splash", false},
        {kSplashBuilt + 0.1, 4, "Splash", false},
        {kBarFull - kFrame, 98, "Splash", false},
        {kBarFull, 100, "MainMenu", true},
    };
    for (const Probe& p : probes) {
        h.advance(p.time - h.now());
        SCOPED_TRACE(p.time);
        EXPECT_FLOAT_EQ(bar->percent(), p.percent);
        EXPECT_EQ(h.scenesEntered().back(), p.scene);
        EXPECT_EQ(h.store().getBool("touchState", true), p.gate);
        // Nothing listens while loading: touches have nowhere to go.
        if (std::string_view(p.scene) == "Splash") {
            EXPECT_EQ(h.engine().events().size(), 0u);
        }
    }
    EXPECT_TRUE(h.engine().inTransition());
    h.advance(0.5);
    EXPECT_FALSE(h.engine().inTransition());
    EXPECT_EQ(h.scenesEntered(), (std::vector<std::string>{"Policy", "Splash", "MainMenu"}));
}

TEST(Launch, ABarLeftOnAnOddValueStillFinishes) {
    bmtest::Harness h;
    h.launch();
    h.advance(kSplashBuilt);
    auto bar = splashBar(h);
    ASSERT_NE(bar, nullptr);
    bar->setPercent(97);
    h.advance(0.1);
    EXPECT_FLOAT_EQ(bar->percent(), 99);
    EXPECT_EQ(h.scenesEntered().back(), "Splash");
    h.advance(0.1);
    EXPECT_FLOAT_EQ(bar->percent(), 100);
    EXPECT_EQ(h.scenesEntered().back(), "MainMenu");
}

TEST(Launch, TheBackgroundStopsTheBarAndTheForegroundContinuesIt) {
    bmtest::Harness h;
    h.launch();
    h.advance(2.0);
    auto bar = splashBar(h);
    ASSERT_NE(bar, nullptr);
    const float atBackground = bar->percent();
    EXPECT_FLOAT_EQ(atBackground, 34);
    h.engine().enterBackground();
    EXPECT_TRUE(h.engine().isPaused());
    h.advance(3.0);
    EXPECT_FLOAT_EQ(bar->percent(), atBackground);
    EXPECT_EQ(h.scenesEntered().back(), "Splash");
    h.engine().enterForeground();
    EXPECT_FALSE(h.engine().isPaused());
    // What was left of the bar at 2.0 s runs now, 3 s later than it would have.
    h.advance(kBarFull + 3.0 - kFrame - h.now());
    EXPECT_FLOAT_EQ(bar->percent(), 98);
    h.advance(kFrame);
    EXPECT_EQ(h.scenesEntered().back(), "MainMenu");
}

TEST(Launch, SoundSwitchedOffInAPreviousRunIsOnAgain) {
    std::string dir = (std::filesystem::temp_directory_path() / "bm-launch-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    {
        bmtest::Harness previous({.dataDir = dir});
        previous.store().setBool("soundState", false);
    }
    {
        bmtest::Harness h({.dataDir = dir});
        ASSERT_FALSE(h.store().getBool("soundState", true));  // what the last run left
        h.launch();
        h.advance(1.0);
        EXPECT_TRUE(h.store().getBool("soundState"));
        EXPECT_FLOAT_EQ(h.engine().audio().musicVolume(), 1.0f);
    }
    std::filesystem::remove_all(dir);
}

TEST(Launch, EachLaunchStepsDefaultsAreOneWriteOfTheSettingsFile) {
    // The application's and Policy's sixteen defaults go in the first frame's one write, the
    // Splash's nine in the write of the frame that builds it; the bar's steps write nothing.
    bmtest::Harness h;
    h.launch();
    EXPECT_EQ(h.store().writes(), 0u);
    EXPECT_TRUE(h.store().pending());
    h.frames(1);
    EXPECT_EQ(h.store().writes(), 1u);
    EXPECT_FALSE(Store(h.store().filePath()).getBool("downloadBigBanner", true));
    h.advance(kSplashBuilt + 0.1 - h.now());
    EXPECT_EQ(h.store().writes(), 2u);
    EXPECT_EQ(Store(h.store().filePath()).getString("adImagePath"), "NULL");
    h.advance(kBarFull - kFrame - h.now());
    EXPECT_EQ(h.store().writes(), 2u);
}
