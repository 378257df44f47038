// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Platform services: which addresses reach the browser and how, reaping the opener, and ending
// the game with an exit code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine.h"
#include "headless_engine.h"
#include "platform.h"
#include "trace.h"

using namespace eng;
using enginetest::TempDir;
namespace fs = std::filesystem;

namespace {

// Checks which addresses the platform service opens, what it logs and traces, how a started opener
// is collected, and how the game ends. Each test gets a fresh headless engine in its own temporary
// directory. The engine's own platform only traces addresses, so tests that need a real process
// build a second Platform on the same engine with startPrograms on. Openers are reaped by frames,
// so a test must step frames before it expects the running count to fall.
struct PlatformTest : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Engine> engine;
    void SetUp() override { engine = enginetest::makeHeadlessEngine(dir.path); }
    void TearDown() override { engine.reset(); }

    // Steps frames (which reap) until done() holds; false after ten seconds of wall time.
    bool framesUntil(const std::function<bool()>& done) {
        // A steady clock keeps the deadline right even if the system time is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->stepFrame();
            // The pause gives the child process real time to run between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

// Counts newline characters, so a last line without one is not counted.
size_t lineCount(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST_F(PlatformTest, RefusesAnythingButHttpAndHttpsWithOneLogLineAndNoTrace) {
    const std::string refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/file",
        "mailto:a@b.org",
        "",
        "http:/x",
        "https://example.org/two words",
        "http://",
        "https://:443/page",
        "https://example.org/\x01",
        "https//example.org",
        "httpx://example.org",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(engine->platform().openUrl(url));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(log), 1u) << log;
        // rfind from position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(log.rfind("PLATFORM: ", 0), 0u) << log;
        EXPECT_FALSE(isWebAddress(url));
    }
    EXPECT_TRUE(engine->trace().find("open-url").empty());
}

TEST_F(PlatformTest, AcceptsWebAddressesAndHeadlessOnlyTracesThem) {
    const std::string accepted[] = {
        "http://example.org",
        "HTTPS://Example.org/privacy?lang=en#top",
        "https://user@[::1]:8080/p",
        "hTTp://example.org:80",
    };
    // A working opener is set so that the zero count below cannot come from having none to start.
    engine->platform().setOpener({"/bin/sh", "-c", "exit 0"});
    testing::internal::CaptureStderr();
    for (const std::string& url : accepted) EXPECT_TRUE(engine->platform().openUrl(url)) << url;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto traced = engine->trace().find("open-url");
    ASSERT_EQ(traced.size(), std::size(accepted));
    for (size_t i = 0; i < traced.size(); ++i) EXPECT_EQ(traced[i]->fields.at("url"), accepted[i]);
    EXPECT_EQ(engine->platform().openersRunning(), 0u);  // nothing was started
}

TEST_F(PlatformTest, TheOpenerGetsTheAddressAsOneLiteralArgumentAndIsReaped) {
    if (access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh to record the arguments";
    const std::string script = dir.path + "/opener.sh";
    // The script records the argument count and the first argument, then renames the finished
    // file, so "args" never exists half written.
    std::ofstream(script) << "out=\"$(dirname \"$0\")/args\"\n"
                             "{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > \"$out.part\"\n"
                             "mv \"$out.part\" \"$out\"\n";
    // Anything a shell would act on: a command, a substitution, quotes, a pipe, a background.
    const std::string url = "https://example.org/a;touch${IFS}" + dir.path +
                            "/pwned?q=$(touch${IFS}" + dir.path + "/pwned)&r=`id`'x'\"y\"|z";
    Platform desktop(*engine, {.startPrograms = true, .opener = {"/bin/sh", script}});
    EXPECT_TRUE(desktop.openUrl(url));
    // No frame has run yet, so the opener counts as running even if its script has already
    // finished.
    EXPECT_EQ(desktop.openersRunning(), 1u);

    const std::string args = dir.path + "/args";
    ASSERT_TRUE(framesUntil([&] { return fs::exists(args) && desktop.openersRunning() == 0; }));
    std::stringstream got;
    got << std::ifstream(args).rdbuf();
    EXPECT_EQ(got.str(), "1\n" + url);
    // Checked after the opener has been reaped; any earlier, a missing file would prove little.
    EXPECT_FALSE(fs::exists(dir.path + "/pwned"));
    ASSERT_EQ(engine->trace().find("open-url").size(), 1u);
}

TEST_F(PlatformTest, AnOpenerThatCannotStartOrFailsIsLogged) {
    Platform desktop(*engine, {.startPrograms = true, .opener = {"/nonexistent/bm-opener"}});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(desktop.openUrl("https://example.org"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(log), 1u) << log;
    EXPECT_NE(log.find("PLATFORM: cannot start /nonexistent/bm-opener"), std::string::npos) << log;
    EXPECT_EQ(desktop.openersRunning(), 0u);

    if (access("/bin/sh", X_OK) != 0) GTEST_SKIP() << "no /bin/sh for a failing opener";
    // With sh -c, the word after the command becomes $0, so the address lands in $1 and is not
    // run.
    desktop.setOpener({"/bin/sh", "-c", "exit 3", "opener"});
    testing::internal::CaptureStderr();
    // True means only that the program started; its exit code is known later, when a frame reaps
    // it.
    EXPECT_TRUE(desktop.openUrl("https://example.org"));
    const bool reaped = framesUntil([&] { return desktop.openersRunning() == 0; });
    // The capture is closed before the assertion, which could otherwise leave the test with stderr
    // still captured.
    log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(reaped);
    EXPECT_EQ(log, "PLATFORM: /bin/sh exited with 3\n");
}

TEST_F(PlatformTest, ExitGameEndsTheLoopAfterThisFrameWithTheCode) {
    engine->runWithScene(Scene::create());
    engine->onFrame = [this] {
        if (engine->frames() == 3) engine->platform().exitGame(7);
    };
    EXPECT_EQ(engine->run(), 7);
    EXPECT_TRUE(engine->ended());
    EXPECT_EQ(engine->exitCode(), 7);
    // The hook already sees 3 during the third frame, and the count stays 3 because no fourth
    // frame begins.
    EXPECT_EQ(engine->frames(), 3u);
}
