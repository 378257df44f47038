// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Content look-up through the search paths, the writable folder and the per-user data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "files.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable string,
        // which afterwards holds the real folder name.
        std::string pattern = testing::TempDir() + "files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        root_ = dir_ + "/content/";
        // The same names in several folders show which folder wins.
        for (const char* name :
             {"Level1.json", "bg.mp3", "particles/click.plist", "sounds/bg.mp3", "sounds/click.wav",
              "sounds/tap.wav", "music/tap.wav", "music/theme.ogg"}) {
            // Each file contains its own path relative to the root, so reading one back tells
            // which copy was found.
            make(root_ + name, name);
        }
        fs::create_directories(root_ + "sounds/folder.wav");  // a folder is never a match
        make(root_ + "music/folder.wav", "music/folder.wav");
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void make(const std::string& file, const std::string& text) {
        // An ofstream does not create missing folders, so they are made first. The temporary
        // stream closes at the end of its statement, leaving the file complete for the next
        // look-up.
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << text;
    }

    std::string dir_;
    std::string root_;
};

// Sets or unsets an environment variable for one scope, then restores it.
class ScopedEnv {
public:
    // Keeps the name's pointer and not a copy, so the name must outlive this object; the tests
    // pass literals. The old value is copied, because changing the variable can invalidate what
    // getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was not set before is unset again, which differs from leaving it empty.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST_F(FilesTest, LooksInTheRootFirstThenTheAddedPathsInOrder) {
    Files files(root_, dir_ + "/data");
    files.addSearchPath("sounds");
    // Given with a slash while "sounds" has none, yet both are listed as absolute folders ending
    // in one.
    files.addSearchPath("music/");
    files.addSearchPath("sounds");  // already there: not added again
    EXPECT_EQ(files.searchPaths(),
              (std::vector<std::string>{root_, root_ + "sounds/", root_ + "music/"}));

    // folder.wav is a directory in sounds/, so the search must pass over it and go on to the file
    // in music/. A name may also carry its own folder, as in "sounds/tap.wav", which is found from
    // the root.
    const struct {
        const char* name;
        std::optional<std::string> found;  // relative to the content root
    } cases[] = {
        {"Level1.json", "Level1.json"},
        {"bg.mp3", "bg.mp3"},  // root before sounds/
        {"particles/click.plist", "particles/click.plist"},
        {"click.wav", "sounds/click.wav"},
        {"tap.wav", "sounds/tap.wav"},  // sounds/ before music/
        {"theme.ogg", "music/theme.ogg"},
        {"folder.wav", "music/folder.wav"},
        {"sounds/tap.wav", "sounds/tap.wav"},
        {"missing.png", std::nullopt},
        {"particles", std::nullopt},
        {"", std::nullopt},
    };
    for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from the cache
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::optional<std::string> expected;
            if (c.found) expected = root_ + *c.found;
            EXPECT_EQ(files.fullPath(c.name), expected);
        }
    }
}

TEST_F(FilesTest, AFileAddedAfterAMissIsFound) {
    Files files(root_, dir_ + "/data");
    files.addSearchPath("music");
    // This miss must not be remembered, or the file made next would stay hidden.
    EXPECT_EQ(files.fullPath("late.json"), std::nullopt);
    make(root_ + "music/late.json", "{}");
    EXPECT_EQ(files.fullPath("late.json"), root_ + "music/late.json");
}

TEST_F(FilesTest, AbsoluteNamesAreTakenAsGiven) {
    Files files(root_, dir_ + "/data");
    EXPECT_EQ(files.fullPath(root_ + "sounds/tap.wav"), root_ + "sounds/tap.wav");
    EXPECT_EQ(files.fullPath(root_ + "sounds/none.wav"), std::nullopt);
    EXPECT_EQ(files.fullPath("/Level1.json"), std::nullopt);  // not looked up in the root
}

TEST_F(FilesTest, ARelativeRootIsMadeAbsoluteSoFoundPathsReadBack) {
    const fs::path before = fs::current_path();
    // The relative names are resolved against this folder while Files is constructed, so it must
    // be current before that and can be left straight after.
    fs::current_path(dir_);
    Files files("content", "data");
    fs::current_path(before);  // found paths must not depend on the working folder
    files.addSearchPath("sounds");
    EXPECT_EQ(files.fullPath("click.wav"), root_ + "sounds/click.wav");
    EXPECT_EQ(files.readFile("click.wav"), "sounds/click.wav");
    EXPECT_EQ(files.writablePath(), dir_ + "/data/");
}

TEST_F(FilesTest, ReadFileGivesTheBytesOfTheFoundFile) {
    Files files(root_, dir_ + "/data");
    files.addSearchPath("sounds");
    EXPECT_EQ(files.readFile("click.wav"), "sounds/click.wav");
    EXPECT_EQ(files.readFile("bg.mp3"), "bg.mp3");
    EXPECT_EQ(files.readFile("missing.wav"), std::nullopt);
}

TEST_F(FilesTest, TheOverlaysCopyStandsForTheFileInEverySearchPath) {
    // A language's copies: one of a root file, one of a file in a search path.
    make(root_ + "lang/de/Level1.json", "de/Level1.json");
    // An overlay repeats the layout below the root, so the copy of a file found in sounds/ lies in
    // the overlay's own sounds/ folder. Asking for plain "click.wav" still reaches it.
    make(root_ + "lang/de/sounds/click.wav", "de/sounds/click.wav");
    Files files(root_, dir_ + "/data");
    files.addSearchPath("sounds");
    struct Case {
        std::string overlay, name, read;
    };
    // One Files object serves all cases, so an answer found under one overlay must not stick after
    // a change. click.wav is read from the German copy first and from sounds/ once lang/fr is set,
    // a folder with no files.
    for (const Case& c : {Case{"lang/de", "Level1.json", "de/Level1.json"},
                          Case{"lang/de", "click.wav", "de/sounds/click.wav"},
                          Case{"lang/de", "tap.wav", "sounds/tap.wav"},  // no copy: the file
                          Case{"lang/de", "bg.mp3", "bg.mp3"},
                          Case{"", "Level1.json", "Level1.json"},  // overlay off again
                          Case{"lang/fr", "click.wav", "sounds/click.wav"}}) {
        SCOPED_TRACE(c.overlay + " " + c.name);
        files.setOverlay(c.overlay);
        EXPECT_EQ(files.readFile(c.name), c.read);
    }
}

TEST_F(FilesTest, WritableFolderIsCreatedAndEndsInASlash) {
    // Neither folder exists yet, and a/b lacks its parent as well, so the whole chain has to be
    // created. The second name already ends in a slash and must not gain another.
    for (std::string given : {dir_ + "/a/b", dir_ + "/c/"}) {
        Files files(root_, given);
        std::string expected = given.back() == '/' ? given : given + "/";
        EXPECT_EQ(files.writablePath(), expected);
        EXPECT_TRUE(fs::is_directory(expected)) << expected;
    }
}

TEST(DefaultDataDir, FollowsXdgDataHomeElseHome) {
    // XDG_DATA_HOME counts only when it holds an absolute path; otherwise the folder goes under
    // HOME. With neither variable set, the result is a bare relative name.
    const struct {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/data", "/home/kid", "/x/data/brindlemoor"},
        {"", "/home/kid", "/home/kid/.local/share/brindlemoor"},
        {nullptr, "/home/kid", "/home/kid/.local/share/brindlemoor"},
        {"relative", "/home/kid", "/home/kid/.local/share/brindlemoor"},  // invalid per XDG
        {nullptr, nullptr, "brindlemoor"},
    };
    for (const auto& c : cases) {
        // The null check matters because a std::string cannot be built from a null pointer.
        SCOPED_TRACE(std::string("XDG_DATA_HOME ") + (c.xdg ? c.xdg : "unset"));
        // Both guards end with each pass of the loop, so every case starts from the real
        // environment and the test leaves it unchanged.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(defaultDataDir(), c.expected);
    }
}
