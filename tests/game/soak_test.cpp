// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The random-play soak: seeded random input over hours of simulated play, relaunched over the
// same data folder whenever the exit dialog's "yes" ends the game. It must reach every scene,
// go to the background and back, use back keys and the dialog's "no", and the trace must never
// stand still for long. Crashes, sanitizer reports and leaks fail it in the sanitizer build.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "menus/scene_frame.h"
#include "random_play.h"
#include "store.h"

namespace {

constexpr uint32_t kSeed = 20240611;
// Simulated hours: about half a minute of wall time in the sanitizer build.
constexpr double kHours = 6;
// The longest a running game may go without a trace record: a long wait (60 s), a trip to the
// background (30 s) and a pause, with room to spare. A stuck scene (touches refused for good,
// a sequence that never goes on) stays quiet for ever.
constexpr double kLongestQuiet = 240;

std::set<std::string> everyScene() {
    std::set<std::string> names = {"Policy", "Splash"};
    for (const bm::SceneValues& row : bm::sceneTable()) names.insert(row.className);
    return names;
}

}  // namespace

TEST(Soak, RandomPlayReachesEverySceneAndTheTraceNeverStandsStill) {
    const uint64_t rssStart = bmtest::residentBytes();
    bmtest::RandomPlay play(kSeed);
    play.play(kHours * 3600);
    const bmtest::PlayFigures& f = play.figures();
    const uint64_t rssEnd = bmtest::residentBytes();

    std::printf(
        "soak: seed %u, %.2f simulated hours, %llu events (%llu taps, %llu drags, %llu back "
        "keys, %llu backgrounds, %llu dialog 'no'), %llu launches, %llu trace records, "
        "longest quiet %.0f s, resident %.1f MB at start and %.1f MB at the end\n",
        kSeed, f.simulatedSeconds / 3600, static_cast<unsigned long long>(f.events),
        static_cast<unsigned long long>(f.taps), static_cast<unsigned long long>(f.drags),
        static_cast<unsigned long long>(f.backKeys), static_cast<unsigned long long>(f.backgrounds),
        static_cast<unsigned long long>(f.dialogNos), static_cast<unsigned long long>(f.launches),
        static_cast<unsigned long long>(f.traceRecords + play.harness().trace().count()),
        f.longestQuiet, static_cast<double>(rssStart) / 1e6, static_cast<double>(rssEnd) / 1e6);

    EXPECT_EQ(f.scenes, everyScene());
    EXPECT_GT(f.backgrounds, 0u);
    EXPECT_GT(f.backKeys, 0u);
    EXPECT_GT(f.dialogNos, 0u);
    EXPECT_GT(f.launches, 1u);  // a relaunch reads the settings the last run left
    EXPECT_LT(f.longestQuiet, kLongestQuiet);
    EXPECT_GE(f.simulatedSeconds, kHours * 3600);

    // The settings file the last launch wrote reads back whole, with what the game keeps there.
    play.harness().frames(1);
    eng::Store reread(play.harness().store().filePath());
    EXPECT_TRUE(reread.has("touchState"));
    EXPECT_EQ(reread.getBool("soundState", false), play.harness().store().getBool("soundState"));
}
