// Timed input scripts: the text format and playing it on the engine clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine.h"
#include "events.h"
#include "script.h"

using namespace eng;
namespace fs = std::filesystem;

TEST(Script, ParsesCommandsAndSortsThemByTime) {
    std::string error;
    const auto s = Script::parse(
        "# a comment line\n"
        "2.0 up 10 20\n"
        "\n"
        "0.5 down 10 20   # trailing comment\n"
        "1 move 15.5 20\n"
        "3 tap 1 2\n"
        "4 back\n"
        "5 background\n"
        "6 foreground\n",
        error);
    ASSERT_TRUE(s) << error;
    const auto& c = s->commands();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Down);
    EXPECT_DOUBLE_EQ(c[0].time, 0.5);
    EXPECT_EQ(c[1].kind, ScriptCommand::Move);
    EXPECT_FLOAT_EQ(c[1].point.x, 15.5f);
    EXPECT_EQ(c[2].kind, ScriptCommand::Up);
    EXPECT_EQ(c[6].kind, ScriptCommand::Foreground);
}

TEST(Script, BadLinesNameTheLineAndTheProblem) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 down 10\n", "line 1: 'down' needs x and y"},
        {"\n\nsoon tap 1 2\n", "line 3: 'soon' is not a time in seconds"},
        {"-1 back\n", "line 1: '-1' is not a time in seconds"},
        {"1 jump 3 4\n", "line 1: unknown command 'jump'"},
        {"1\n", "line 1: a command must follow the time"},
        {"1 back now\n", "line 1: unexpected 'now'"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(Script::load("/nonexistent/input.txt", error));
    EXPECT_EQ(error, "cannot read script '/nonexistent/input.txt'");
}

TEST(Script, PlaysOnTheEngineClockAndLiftsATapOneFrameLater) {
    std::string t = (fs::temp_directory_path() / "bm-script-XXXXXX").string();
    const std::string dir = mkdtemp(t.data());
    {
        EngineConfig config;
        config.headless = true;
        config.contentRoot = dir;
        config.dataDir = dir;
        Engine engine(config);
        auto scene = Scene::create();
        engine.runWithScene(scene);
        std::vector<std::pair<std::string, uint64_t>> seen;
        auto touches = std::make_shared<TouchListener>();
        touches->onBegan = [&](const Touch&) { seen.push_back({"began", engine.frames()}); return true; };
        touches->onMoved = [&](const Touch&) { seen.push_back({"moved", engine.frames()}); };
        touches->onEnded = [&](const Touch&) { seen.push_back({"ended", engine.frames()}); };
        engine.events().addWithSceneGraphPriority(touches, *scene);
        auto keys = std::make_shared<KeyListener>();
        keys->onBack = [&] { seen.push_back({"back", engine.frames()}); };
        engine.events().addWithSceneGraphPriority(keys, *scene);

        std::string error;
        auto script = Script::parse("1.0 tap 10 10\n1.0 back\n2.0 down 5 5\n2.1 move 6 6\n2.2 up 6 6\n", error);
        ASSERT_TRUE(script) << error;
        engine.onFrame = [&] { script->apply(engine); };
        engine.advance(3.0);
        const std::vector<std::pair<std::string, uint64_t>> want = {
            {"began", 30}, {"ended", 31}, {"back", 31}, {"began", 60}, {"moved", 63}, {"ended", 66}};
        EXPECT_EQ(seen, want);
        EXPECT_TRUE(script->finished());
    }
    fs::remove_all(dir);
}
