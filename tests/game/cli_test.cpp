// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The brindlemoor program's command line, run as a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "harness.h"

namespace fs = std::filesystem;
// Runs the built program as a child process and judges it from outside: by exit code, by what it
// prints, and by the trace, settings and screenshot files it leaves. start spawns the child with
// its output going to two files, finish waits for it and reads them back into an Outcome, and run
// does both in turn. Those two files keep the same names from run to run, so a child has to be
// finished before the next one starts in the same folder. The Cli fixture gives each test a
// temporary folder of its own for this.
extern char** environ;

namespace {

// The code stays -1 unless the child ended by a normal exit, so a failed spawn, a kill at the time
// limit and a death by signal all differ from the exit codes 0 and 2 the tests expect.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error. The signal test relies on this
// when it polls a trace that may not exist yet.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Starts the program with these arguments in working folder `cwd` (empty: the test's own),
// with the environment less the variables named in `unset`; stdout and stderr go to files in
// `dir`. Gives the process id, or 0.
pid_t start(const fs::path& dir, std::vector<std::string> args, const fs::path& cwd = {},
            const std::vector<std::string>& unset = {}) {
    // By convention argv[0] is the program itself; the caller's arguments follow it.
    args.insert(args.begin(), BM_PROGRAM);
    std::vector<char*> argv;
    // These pointers lead into the strings of `args`, so `args` must not change between here and
    // the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry = *e;
        bool dropped = false;
        // The "=" makes the whole name match: dropping DISPLAY leaves a variable such as
        // DISPLAY_MODE alone, and WAYLAND_DISPLAY has to be named on its own.
        for (const std::string& name : unset) dropped |= entry.starts_with(name + "=");
        // The kept entries are borrowed from the test's own environment, which itself stays as it
        // was.
        if (!dropped) env.push_back(*e);
    }
    env.push_back(nullptr);
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // O_TRUNC empties what an earlier run in this folder left, so a child that prints nothing
    // yields empty text and not the last run's.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child carries out these actions in the order they were added, so both output files are
    // opened before the folder changes. The program is looked up after the change, so a relative
    // BM_PROGRAM would be sought from `cwd`.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = 0;
    // posix_spawn returns an error number on failure and leaves the pid unspecified, hence the
    // reset to 0, which finish takes as "never started".
    if (posix_spawn(&pid, BM_PROGRAM, &fa, nullptr, argv.data(), env.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Waits for a started program for at most `seconds` of wall time (then kills it: code -1).
Outcome finish(const fs::path& dir, pid_t pid, double seconds = 120) {
    Outcome r;
    if (pid > 0) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        pid_t done = 0;
        // With WNOHANG, waitpid gives 0 while the child still runs, so the loop polls every 5 ms
        // until it ends or the time is up.
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Still 0 here means the limit passed. The second waitpid blocks until the killed child is
        // gone, which leaves no zombie and no one writing to the files read below.
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        } else {
            // WEXITSTATUS has a meaning only after a normal exit; a child ended by a signal, as in
            // a crash, gives -1.
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    // Both texts are read after a kill too, so a failing test can show what the program had
    // printed by then.
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
}

// Runs the program to its end (see start).
Outcome run(const fs::path& dir, std::vector<std::string> args, const fs::path& cwd = {},
            const std::vector<std::string>& unset = {}) {
    // The wait has finish's default limit of 120 seconds.
    return finish(dir, start(dir, std::move(args), cwd, unset));
}

// The first line of a file.
std::string firstLine(const fs::path& p) {
    // The line comes without its newline, and is empty if the file cannot be read.
    std::ifstream f(p);
    std::string line;
    std::getline(f, line);
    return line;
}

struct Cli : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes over the six X's in place, so it needs this writable string; the result
        // is copied into `dir` before the string goes.
        std::string t = (fs::temp_directory_path() / "bm-cli-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    // Googletest calls this after a failed ASSERT as well, so a failing test leaves no folder
    // behind.
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(Cli, HelpAndVersion) {
    const Outcome help = run(dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--screenshot T:FILE"), std::string::npos);
    const Outcome version = run(dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    // With position 0, rfind can match only at the very start, so this checks the prefix and
    // leaves the version number open.
    EXPECT_EQ(version.out.rfind("brindlemoor ", 0), 0u);
}

TEST_F(Cli, ABadCommandLineIsOneErrorLineAndExitCodeTwo) {
    std::ofstream(dir / "bad.txt") << "1 tap 10 10\n2 wiggle\n";
    std::ofstream(dir / "nan.txt") << "1 tap 10 10\nnan back\n";
    // A token of 5 MB is shown cut to its first 60 bytes.
    std::ofstream(dir / "huge.txt") << "1 " << std::string(5 << 20, 'z') << "\n";
    fs::create_directories(dir / "folder.txt");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "other");
    // One unrelated file makes this folder non-empty, so it gets the "holds no game content"
    // message and not the "is empty" one.
    std::ofstream(dir / "other" / "notes.txt") << "not the game\n";
    const std::string banner =
        "brindlemoor: --host-banner wants a height from 1 to 959 pixels, got ";
    // Each line is the whole of the expected stderr. Long input is cut to 60 characters before the
    // dots: for the 200 a's that is the two dashes and 58 a's. The banner cases 0 and 960 lie just
    // outside the range 1 to 959, and 1e400 is too large for a double.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--frobnicate"}, "brindlemoor: unknown option '--frobnicate' (see --help)\n"},
        {{"--" + std::string(200, 'a')},
         "brindlemoor: unknown option '--" + std::string(58, 'a') + "...' (see --help)\n"},
        {{"--headless", "--quit-after"}, "brindlemoor: --quit-after needs a value\n"},
        {{"--quit-after", "soon"}, "brindlemoor: --quit-after wants seconds, got 'soon'\n"},
        {{"--quit-after", "nan"}, "brindlemoor: --quit-after wants seconds, got 'nan'\n"},
        {{"--quit-after", "inf"}, "brindlemoor: --quit-after wants seconds, got 'inf'\n"},
        {{"--quit-after", "1e400"}, "brindlemoor: --quit-after wants seconds, got '1e400'\n"},
        {{"--quit-after", "-2"}, "brindlemoor: --quit-after wants seconds, got '-2'\n"},
        {{"--screenshot", "shot.png"},
         "brindlemoor: --screenshot wants TIME:FILE, got 'shot.png'\n"},
        {{"--screenshot", "inf:F"}, "brindlemoor: --screenshot wants TIME:FILE, got 'inf:F'\n"},
        {{"--screenshot", "nan:F"}, "brindlemoor: --screenshot wants TIME:FILE, got 'nan:F'\n"},
        {{"--seed", "-3"}, "brindlemoor: --seed wants a whole number, got '-3'\n"},
        {{"--seed", "99999999999999999999999"},
         "brindlemoor: --seed wants a whole number, got '99999999999999999999999'\n"},
        {{"--host-banner", "tall"}, banner + "'tall'\n"},
        {{"--host-banner", "0"}, banner + "'0'\n"},
        {{"--host-banner", "960"}, banner + "'960'\n"},
        {{"--host-banner", "100000"}, banner + "'100000'\n"},
        {{"--host-banner", "-5"}, banner + "'-5'\n"},
        {{"--script", (dir / "missing.txt").string()},
         "brindlemoor: cannot read script '" + (dir / "missing.txt").string() + "'\n"},
        {{"--script", (dir / "folder.txt").string()},
         "brindlemoor: script '" + (dir / "folder.txt").string() + "' is a folder, not a file\n"},
        {{"--script", (dir / "bad.txt").string()},
         "brindlemoor: " + (dir / "bad.txt").string() + ": line 2: unknown command 'wiggle'\n"},
        {{"--script", (dir / "nan.txt").string()},
         "brindlemoor: " + (dir / "nan.txt").string() +
             ": line 2: 'nan' is not a time in seconds\n"},
        {{"--script", (dir / "huge.txt").string()},
         "brindlemoor: " + (dir / "huge.txt").string() + ": line 1: unknown command '" +
             std::string(60, 'z') + "...'\n"},
        {{"--headless", "--content", (dir / "none").string()},
         "brindlemoor: content folder '" + (dir / "none").string() + "' not found\n"},
        {{"--headless", "--content", (dir / "bad.txt").string()},
         "brindlemoor: content '" + (dir / "bad.txt").string() + "' is not a folder\n"},
        {{"--headless", "--content", (dir / "empty").string()},
         "brindlemoor: content folder '" + (dir / "empty").string() + "' is empty\n"},
        {{"--headless", "--content", (dir / "other").string()},
         "brindlemoor: content folder '" + (dir / "other").string() +
             "' holds no game content (no scenes/loadingSc.json)\n"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(dir, c.args);
        EXPECT_EQ(r.code, 2) << c.line;
        // Comparing for equality also rules out a second line or any other output on stderr.
        EXPECT_EQ(r.err, c.line);
    }
}

TEST_F(Cli, ARelativeConfigIsReadFromTheWorkingFolder) {
    // The content has a release.json of its own: the one named must be the working folder's.
    fs::create_directories(dir / "out");
    // A number where a text is wanted draws a complaint that names the file, and that shows which
    // release.json was read.
    std::ofstream(dir / "out" / "release.json") << R"({"storePageUrl": 7})";
    const Outcome r = run(dir,
                          {"--headless", "--data-dir", (dir / "data").string(), "--config",
                           "out/release.json", "--quit-after", "0.1"},
                          dir);
    // The bad value is reported but does not stop the run.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("CONFIG: " + (dir / "out" / "release.json").string() +
                         ": 'storePageUrl' is not a text\n"),
              std::string::npos)
        << r.err;
}

TEST_F(Cli, AHeadlessRunWritesItsTraceAndScreenshotsAndQuits) {
    const fs::path trace = dir / "t.jsonl", shot = dir / "shot.png";
    const Outcome r =
        run(dir, {"--headless", "--data-dir", (dir / "data").string(), "--trace", trace.string(),
                  "--screenshot", "0.5:" + shot.string(), "--quit-after", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string lines = slurp(trace);
    // The launch event must open the trace; the text stops before the seed, which differs between
    // runs.
    EXPECT_EQ(lines.rfind("{\"t\": 0.0, \"event\": \"launch\", \"seed\": ", 0), 0u) << lines;
    EXPECT_NE(lines.find("\n{\"t\": 0.0, \"event\": \"store\", \"key\": \"justOnce\""),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("{\"t\": 0.0, \"event\": \"scene\", \"name\": \"Policy\"}"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("{\"t\": 0.5, \"event\": \"screenshot\", \"path\": \"" + shot.string() +
                         "\", \"ok\": true}"),
              std::string::npos)
        << lines;
    // The size only rules out an empty or stub image; the picture itself is not compared.
    EXPECT_GT(fs::file_size(shot), 1000u);
}

TEST_F(Cli, TheWholeLaunchIsInTheTrace) {
    const fs::path trace = dir / "t.jsonl";
    // Seven seconds leave 1.7 to spare after the main menu, which is due at 5.3.
    const Outcome r = run(dir, {"--headless", "--data-dir", (dir / "data").string(), "--trace",
                                trace.string(), "--quit-after", "7"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string lines = slurp(trace);
    for (const char* line : {"{\"t\": 0.0, \"event\": \"scene\", \"name\": \"Policy\"}",
                             "{\"t\": 0.4, \"event\": \"scene\", \"name\": \"Splash\"}",
                             "{\"t\": 5.3, \"event\": \"scene\", \"name\": \"MainMenu\"}"})
        EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
}

TEST_F(Cli, EachLaunchDrawsAFreshSeedUnlessOneIsGiven) {
    // regex_match has to cover the whole line; group 1 is the seed, group 2 whether it was given.
    const std::regex launch(
        R"(\{"t": 0\.0, "event": "launch", "seed": (\d+), "seedGiven": (true|false)\})");
    const struct {
        std::vector<std::string> seed;
        const char* given;
    } cases[] = {{{}, "false"},
                 {{}, "false"},
                 {{"--seed", "4000000000"}, "true"},
                 {{"--seed", "4000000000"}, "true"}};
    // Its size also numbers the trace files, t0 to t3, so no launch reads another's trace.
    std::vector<std::string> seeds;
    for (const auto& c : cases) {
        const fs::path trace = dir / ("t" + std::to_string(seeds.size()) + ".jsonl");
        std::vector<std::string> args = {"--headless", "--data-dir",   (dir / "data").string(),
                                         "--trace",    trace.string(), "--quit-after",
                                         "0.1"};
        // The seed 4000000000 is above 2147483647, so it would not survive being held in a signed
        // 32-bit number.
        args.insert(args.end(), c.seed.begin(), c.seed.end());
        const Outcome r = run(dir, args);
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string line = firstLine(trace);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, launch)) << line;
        EXPECT_EQ(m[2], c.given) << line;
        seeds.push_back(m[1]);
    }
    EXPECT_NE(seeds[0], seeds[1]);  // two launches, two seeds
    EXPECT_EQ(seeds[2], "4000000000");
    EXPECT_EQ(seeds[3], "4000000000");
}

TEST_F(Cli, ThePlaysDebugNotesGoToTheTraceAndToStandardErrorOnlyWhenVerbose) {
    const std::vector<std::string> notes = {"policy", "policy splash call", "app delegate"};
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        const fs::path trace = dir / (verbose ? "verbose.jsonl" : "quiet.jsonl");
        std::vector<std::string> args = {"--headless", "--data-dir",   (dir / "data").string(),
                                         "--trace",    trace.string(), "--quit-after",
                                         "7"};
        if (verbose) args.push_back("--verbose");
        const Outcome r = run(dir, args);
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string lines = slurp(trace);
        for (const std::string& note : notes) {
            EXPECT_NE(lines.find("\"event\": \"debug\", \"text\": \"" + note + "\"}"),
                      std::string::npos)
                << note;
            // One check serves both passes: the note must be on stderr when verbose and must be
            // missing when not.
            EXPECT_EQ(r.err.find(note + "\n") != std::string::npos, verbose) << r.err;
        }
        if (!verbose) {
            EXPECT_EQ(r.err, "");  // a normal launch prints nothing
        }
    }
}

TEST_F(Cli, WithoutADisplayAWindowRunIsOneErrorLineAndExitCodeTwo) {
    // --quit-after only bounds a run that wrongly goes on without a window.
    const Outcome r = run(dir, {"--data-dir", (dir / "data").string(), "--quit-after", "3"}, {},
                          {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.code, 2) << r.err;
    // The reason in the brackets is left open; the newline count below holds the message to one
    // line.
    EXPECT_EQ(r.err.rfind("brindlemoor: no display to open the window on (", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir / "data" / "settings.json"));  // nothing started
}

TEST_F(Cli, SigtermAndSigintEndAHeadlessRunCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(name);
        // Separate folders and traces keep the second pass from being satisfied by files of the
        // first.
        const fs::path data = dir / name, trace = dir / (name + ".jsonl");
        // No --quit-after: only the signal ends it.
        const pid_t pid =
            start(dir, {"--headless", "--data-dir", data.string(), "--trace", trace.string()});
        // This must stop the test when the spawn failed: kill with pid 0 would signal the test's
        // own process group.
        ASSERT_GT(pid, 0);
        // Once the main menu is up, the game is well under way.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // If the menu has not shown after 60 seconds the signal is sent all the same, and the
        // checks below decide.
        while (slurp(trace).find("\"name\": \"MainMenu\"") == std::string::npos &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, signal);
        // A program that ignores the signal is killed after 20 seconds and shows up as code -1.
        const Outcome r = finish(dir, pid, 20);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string lines = slurp(trace);
        const size_t last = lines.rfind("\"event\": ");
        ASSERT_NE(last, std::string::npos);
        // The text from the last event to the end of the file must match, so nothing may follow
        // the signal event and its line must be complete.
        EXPECT_EQ(lines.substr(last), "\"event\": \"signal\", \"signal\": \"" + name + "\"}\n");
        // The store is whole on disk, with what the launch set.
        EXPECT_NE(slurp(data / "settings.json").find("\"justOnce\": true"), std::string::npos);
        // A leftover temporary file would mean that a save was cut short.
        EXPECT_FALSE(fs::exists(data / "settings.json.tmp"));
    }
}
