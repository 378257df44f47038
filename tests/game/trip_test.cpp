// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The whole trip headless: tests/scripts/trip_play.txt from launch through every scene of the
// chain to the photo and home. Checked on the trace (the scenes in order, the photo), on each
// scene's last step (its next button's sway, the dress-up's game-done panel) and on the log.
// The same script in a real window is tests/trip/window_trip.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "menus/scene_frame.h"
#include "promo/promotion.h"
#include "scenes/dress_up1.h"
#include "script.h"
#include "sprite.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kChain = {
    "MainMenu",
    "GamePlaySceneLevelSelection",
    "GamePlaySceneItemCollection1",
    "GamePlaySceneCleanUp",
    "GamePlaySceneDeparture",
    "GamePlaySceneFarmHouseSpa",
    "GamePlaySceneCamping",
    "GamePlaySceneZoo",
    "GamePlaySceneDressUp1",
    "MainMenu",
};

// What one scene's visit showed of its last step.
struct Visit {
    std::string name;
    float nextLeft = 1e9f, nextRight = -1e9f;  // the next button's x over the visit
    bool gameDone = false;                     // the dress-up's game-done panel showed
};

// Lines of the log that report a fault: a module prefix in capitals ("SCENE: ...").
std::vector<std::string> warningLines(const std::string& log) {
    static const std::regex warning("^[A-Z][A-Z0-9_]*: ");
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, warning)) found.push_back(line);
    return found;
}

}  // namespace

TEST(Trip, WarningLinesAreTheModulePrefixedOnes) {
    EXPECT_EQ(warningLines("photo saved to /x.png\nSCENE: no file a.json\nAUDIO: x\n  HTTP: y\n"),
              (std::vector<std::string>{"SCENE: no file a.json", "AUDIO: x"}));
}

TEST(Trip, TheWholeTripPlaysThroughEverySceneToThePhotoAndHome) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/trip_play.txt", error);
    ASSERT_TRUE(script) << error;
    testing::internal::CaptureStderr();
    std::vector<Visit> visits;
    {
        bmtest::Harness h;
        h.launch();
        h.engine().onFrame = [&] {
            script->apply(h.engine());
            eng::Scene* scene = h.scene();
            if (!scene) return;
            if (visits.empty() || visits.back().name != scene->name())
                visits.push_back({scene->name()});
            Visit& v = visits.back();
            if (auto* frame = dynamic_cast<bm::SceneFrame*>(h.find(v.name))) {
                if (frame->nextButton()) {
                    v.nextLeft = std::min(v.nextLeft, frame->nextButton()->position().x);
                    v.nextRight = std::max(v.nextRight, frame->nextButton()->position().x);
                }
                if (auto* d = dynamic_cast<bm::GamePlaySceneDressUp1*>(frame))
                    v.gameDone = v.gameDone || (d->gameDone() && d->gameDone()->isVisible());
            }
        };
        h.advance(script->commands().back().time + 2);
        ASSERT_TRUE(script->finished());

        // Every scene of the chain in its order, from the loading screen on.
        std::vector<std::string> scenes = h.scenesEntered();
        ASSERT_GE(scenes.size(), 2u);
        EXPECT_EQ(scenes[0], "Policy");
        EXPECT_EQ(scenes[1], "Splash");
        EXPECT_EQ(std::vector<std::string>(scenes.begin() + 2, scenes.end()), kChain);
        // The photo: one capture written, one save asked of the host, one file in Pictures.
        int captures = 0;
        for (const auto& r : h.trace().records())
            if (r.event == "capture") captures += r.fields.at("ok") == "true";
        EXPECT_EQ(captures, 1);
        const auto messages = h.hostMessages();
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [](const std::string& m) { return m.find("savePhoto") != m.npos; }),
                  1);
        const fs::path pictures = fs::path(h.dataDir()) / "Pictures";
        ASSERT_TRUE(fs::is_directory(pictures));
        int photos = 0;
        for (const auto& entry : fs::directory_iterator(pictures))
            photos += entry.path().extension() == ".png" && fs::file_size(entry.path()) > 0;
        EXPECT_EQ(photos, 1);
        bm::Promotion::release(h.game());
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warningLines(log), std::vector<std::string>{}) << log;

    // Each level's last step: its next button swayed before it was pressed; the dress-up
    // ended on its game-done panel.
    const std::vector<std::string> levels(kChain.begin() + 2, kChain.end() - 1);
    std::vector<std::string> visited;
    for (const Visit& v : visits) {
        if (std::find(levels.begin(), levels.end(), v.name) == levels.end()) continue;
        visited.push_back(v.name);
        SCOPED_TRACE(v.name);
        if (v.name == "GamePlaySceneDressUp1") {
            EXPECT_TRUE(v.gameDone);
        } else {
            EXPECT_GE(v.nextRight - v.nextLeft, 4.0f);
        }
    }
    EXPECT_EQ(visited, levels);
}
