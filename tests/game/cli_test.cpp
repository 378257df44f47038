// The brindlemoor program's command line, run as a child process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

struct Outcome {
    int code = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the program with these arguments; stdout and stderr go to files in `dir`.
Outcome run(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), BM_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome r;
    if (posix_spawn(&pid, BM_PROGRAM, &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

struct Cli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "bm-cli-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(Cli, HelpAndVersion) {
    const Outcome help = run(dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--screenshot T:FILE"), std::string::npos);
    const Outcome version = run(dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("brindlemoor ", 0), 0u);
}

TEST_F(Cli, ABadCommandLineIsOneErrorLineAndExitCodeTwo) {
    std::ofstream(dir / "bad.txt") << "1 tap 10 10\n2 wiggle\n";
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--frobnicate"}, "brindlemoor: unknown option '--frobnicate' (see --help)\n"},
        {{"--headless", "--quit-after"}, "brindlemoor: --quit-after needs a value\n"},
        {{"--quit-after", "soon"}, "brindlemoor: --quit-after wants seconds, got 'soon'\n"},
        {{"--screenshot", "shot.png"}, "brindlemoor: --screenshot wants TIME:FILE, got 'shot.png'\n"},
        {{"--seed", "-3"}, "brindlemoor: --seed wants a whole number, got '-3'\n"},
        {{"--host-banner", "tall"}, "brindlemoor: --host-banner wants a height in pixels, got 'tall'\n"},
        {{"--host-banner", "0"}, "brindlemoor: --host-banner wants a height in pixels, got '0'\n"},
        {{"--script", (dir / "missing.txt").string()},
         "brindlemoor: cannot read script '" + (dir / "missing.txt").string() + "'\n"},
        {{"--script", (dir / "bad.txt").string()},
         "brindlemoor: " + (dir / "bad.txt").string() + ": line 2: unknown command 'wiggle'\n"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(dir, c.args);
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_EQ(r.err, c.line);
    }
}

TEST_F(Cli, AHeadlessRunWritesItsTraceAndScreenshotsAndQuits) {
    const fs::path trace = dir / "t.jsonl", shot = dir / "shot.png";
    const Outcome r = run(dir, {"--headless", "--data-dir", (dir / "data").string(), "--trace",
                            trace.string(), "--screenshot", "0.5:" + shot.string(), "--quit-after",
                            "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string lines = slurp(trace);
    EXPECT_EQ(lines.rfind("{\"t\": 0.0, \"event\": \"store\", \"key\": \"justOnce\"", 0), 0u) << lines;
    EXPECT_NE(lines.find("{\"t\": 0.0, \"event\": \"scene\", \"name\": \"Policy\"}"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("{\"t\": 0.5, \"event\": \"screenshot\", \"path\": \"" + shot.string() +
                         "\", \"ok\": true}"),
              std::string::npos)
        << lines;
    EXPECT_GT(fs::file_size(shot), 1000u);
}

TEST_F(Cli, TheWholeLaunchIsInTheTrace) {
    const fs::path trace = dir / "t.jsonl";
    const Outcome r = run(dir, {"--headless", "--data-dir", (dir / "data").string(), "--trace",
                                trace.string(), "--quit-after", "7"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string lines = slurp(trace);
    for (const char* line : {"{\"t\": 0.0, \"event\": \"scene\", \"name\": \"Policy\"}",
                             "{\"t\": 0.4, \"event\": \"scene\", \"name\": \"Splash\"}",
                             "{\"t\": 5.3, \"event\": \"scene\", \"name\": \"MainMenu\"}"})
        EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
}
