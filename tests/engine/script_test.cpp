// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Timed input scripts: the text format and playing it on the engine clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine.h"
#include "events.h"
#include "script.h"

using namespace eng;
namespace fs = std::filesystem;

// Commands are sorted by time, not by line: "up" at 2.0 comes first in the text but third in the
// result, after "down" at 0.5 and "move" at 1. Comments and empty lines give no command, so nine
// lines leave seven.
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
    // Stops before the result is read, and shows the parser's own message as the reason.
    ASSERT_TRUE(s) << error;
    const auto& c = s->commands();
    ASSERT_EQ(c.size(), 7u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Down);
    // Times are compared as doubles and coordinates as floats.
    EXPECT_DOUBLE_EQ(c[0].time, 0.5);
    EXPECT_EQ(c[1].kind, ScriptCommand::Move);
    EXPECT_FLOAT_EQ(c[1].point.x, 15.5f);
    EXPECT_EQ(c[2].kind, ScriptCommand::Up);
    EXPECT_EQ(c[6].kind, ScriptCommand::Foreground);
}

TEST(Script, BadLinesNameTheLineAndTheProblem) {
    // 5 << 20 is 5,242,880 characters, of which a message shows 60 and "...". In the last case 59
    // letters and a two-byte character make 61 bytes, so that character is left out whole and 59
    // letters remain.
    const std::string longWord(5 << 20, 'q');
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"1 down 10\n", "line 1: 'down' needs x and y"},
        {"\n\nsoon tap 1 2\n", "line 3: 'soon' is not a time in seconds"},
        {"-1 back\n", "line 1: '-1' is not a time in seconds"},
        {"1 jump 3 4\n", "line 1: unknown command 'jump'"},
        {"1\n", "line 1: a command must follow the time"},
        {"1 back now\n", "line 1: unexpected 'now'"},
        // Times that are no point on the clock: a nan would break the ordering of the rest.
        {"1 back\nnan back\n2 back\n", "line 2: 'nan' is not a time in seconds"},
        {"inf back\n", "line 1: 'inf' is not a time in seconds"},
        {"1e400 back\n", "line 1: '1e400' is not a time in seconds"},
        {"+1 back\n", "line 1: '+1' is not a time in seconds"},
        {"0x10 back\n", "line 1: '0x10' is not a time in seconds"},
        {"1 tap nan 2\n", "line 1: 'nan' is not a coordinate"},
        {"1 tap 2 1e99\n", "line 1: '1e99' is not a coordinate"},
        // A huge or unprintable token is shown short and on one line.
        {longWord + " back\n",
         "line 1: '" + std::string(60, 'q') + "...' is not a time in seconds"},
        {"1 " + longWord + "\n", "line 1: unknown command '" + std::string(60, 'q') + "...'"},
        {"1 back \x1b[2J\n", "line 1: unexpected '?[2J'"},
        {"1 " + std::string(59, 'a') +
             "\xc3\xa9"
             "b\n",  // not cut inside the two-byte e-acute
         "line 1: unknown command '" + std::string(59, 'a') + "...'"},
    };
    for (const auto& c : cases) {
        // New for each case, so a message left by the case before cannot pass for this one.
        std::string error;
        // Cut to 80 characters, or a failure in a long case would print megabytes.
        EXPECT_FALSE(Script::parse(c.text, error)) << c.text.substr(0, 80);
        EXPECT_EQ(error, c.error);
    }
}

TEST(Script, TimesAreFiniteDecimalSeconds) {
    const struct {
        const char* text;
        // Empty when the text must be refused.
        std::optional<double> seconds;
    } cases[] = {
        {"0", 0.0},
        {"2", 2.0},
        {"0.25", 0.25},
        {"1e3", 1000.0},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-0.5", std::nullopt},
        {"1e400", std::nullopt},
        {" 1", std::nullopt},
        {"1s", std::nullopt},
    };
    // The whole text has to be the number: an exponent is fine, but a leading space or a unit
    // after it is not. Comparing optionals checks both whether there is a value and which.
    for (const auto& c : cases) EXPECT_EQ(parseSeconds(c.text), c.seconds) << c.text;
}

TEST(Script, LoadRefusesWhatIsNotAScriptFile) {
    std::string t = (fs::temp_directory_path() / "bm-script-XXXXXX").string();
    const std::string dir = mkdtemp(t.data());
    std::string error;
    EXPECT_FALSE(Script::load("/nonexistent/input.txt", error));
    EXPECT_EQ(error, "cannot read script '/nonexistent/input.txt'");
    // A folder gets a message of its own, apart from a path that cannot be read.
    EXPECT_FALSE(Script::load(dir, error));
    EXPECT_EQ(error, "script '" + dir + "' is a folder, not a file");
    {
        // The block closes the stream, so the file has its full size before it is loaded.
        std::ofstream big(dir + "/big.txt", std::ios::binary);
        const std::string line(1 << 20, '#');
        // The loop includes its upper end: with the bound at 16 MiB, as the message gives it, i
        // runs from 0 to 16 and writes 17 MiB. The content is one long comment, so size is the
        // reason for refusing it.
        for (size_t i = 0; i <= Script::kMaxFileBytes >> 20; ++i) big << line;
    }
    EXPECT_FALSE(Script::load(dir + "/big.txt", error));
    EXPECT_EQ(error, "script '" + dir + "/big.txt' is larger than 16 MiB");
    std::ofstream(dir + "/ok.txt") << "1 back\n";
    EXPECT_TRUE(Script::load(dir + "/ok.txt", error)) << error;
    fs::remove_all(dir);
}

// The engine lives in an inner block, so it is gone before its folder is removed.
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
        // Each event with the number of the frame it arrived in, so one comparison checks both
        // order and timing.
        std::vector<std::pair<std::string, uint64_t>> seen;
        auto touches = std::make_shared<TouchListener>();
        touches->onBegan = [&](const Touch&) {
            seen.push_back({"began", engine.frames()});
            return true;
        };
        touches->onMoved = [&](const Touch&) { seen.push_back({"moved", engine.frames()}); };
        touches->onEnded = [&](const Touch&) { seen.push_back({"ended", engine.frames()}); };
        engine.events().addWithSceneGraphPriority(touches, *scene);
        auto keys = std::make_shared<KeyListener>();
        keys->onBack = [&] { seen.push_back({"back", engine.frames()}); };
        engine.events().addWithSceneGraphPriority(keys, *scene);

        std::string error;
        auto script = Script::parse(
            "1.0 tap 10 10\n1.0 back\n2.0 down 5 5\n2.1 move 6 6\n2.2 up 6 6\n", error);
        ASSERT_TRUE(script) << error;
        // The script moves only when apply is called, so this has to be set before the clock is
        // advanced.
        engine.onFrame = [&] { script->apply(engine); };
        engine.advance(3.0);
        // At 30 frames a second, 1.0 s is frame 30, and 2.0, 2.1 and 2.2 s are frames 60, 63 and
        // 66. The tap presses in frame 30 and lifts in 31. "back" is also due at 1.0 but comes
        // after the tap in the text, so it waits for the lift and arrives in 31 as well.
        const std::vector<std::pair<std::string, uint64_t>> want = {{"began", 30}, {"ended", 31},
                                                                    {"back", 31},  {"began", 60},
                                                                    {"moved", 63}, {"ended", 66}};
        EXPECT_EQ(seen, want);
        // The last command ran at frame 66 and the clock went on to 3.0 s, so nothing is left to
        // play.
        EXPECT_TRUE(script->finished());
    }
    fs::remove_all(dir);
}
