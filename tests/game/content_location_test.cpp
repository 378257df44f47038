// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Where the program finds its content, on folder layouts made per case: installed under a
// prefix, a portable folder, the build tree, a link to the program, and nothing at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "content_location.h"

namespace fs = std::filesystem;

namespace {

class ContentLocation : public testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "bm-location-XXXXXX").string();
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        root = fs::canonical(t);
    }
    void TearDown() override { fs::remove_all(root); }

    // Makes these folders and an empty program file; returns the program's path.
    fs::path layout(const std::string& program, const std::vector<std::string>& dirs) {
        for (const auto& d : dirs) fs::create_directories(root / d);
        fs::create_directories((root / program).parent_path());
        std::ofstream(root / program) << "";
        return root / program;
    }
    std::optional<std::string> find(const fs::path& program, const std::string& buildDir = "") {
        return bm::contentDirFor(program.string(), buildDir, (root / "build/content").string());
    }
    std::string at(const std::string& relative) { return (root / relative).string(); }

    fs::path root;
};

}  // namespace

TEST_F(ContentLocation, InstalledPortableAndBuildTreeInThatOrder) {
    struct Case {
        std::string program;
        std::vector<std::string> dirs;
        std::optional<std::string> want;
    };
    const std::vector<Case> cases = {
        {"usr/bin/brindlemoor", {"usr/share/brindlemoor"}, "usr/share/brindlemoor"},
        {"opt/bm/bin/brindlemoor",
         {"opt/bm/share/brindlemoor", "opt/bm/bin/content"},
         "opt/bm/share/brindlemoor"},  // installed wins over a stray folder beside it
        {"games/bm/brindlemoor", {"games/bm/content"}, "games/bm/content"},
        {"usr/bin/brindlemoor", {"usr/share/other"}, std::nullopt},
        {"usr/bin/brindlemoor", {"build/content"}, std::nullopt},  // not the build's program
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path program = layout(c.program, c.dirs);
        const auto want = c.want ? std::optional<std::string>(at(*c.want)) : std::nullopt;
        EXPECT_EQ(find(program), want) << c.program;
    }
}

TEST_F(ContentLocation, TheBuildsContentOnlyForTheProgramInTheBuildTree) {
    const fs::path program = layout("build/app/brindlemoor", {"build/content"});
    EXPECT_EQ(find(program, at("build/app")), at("build/content"));
    EXPECT_EQ(find(program, at("elsewhere")), std::nullopt);
    // An installed copy of the build's program uses its own content, not the build's.
    const fs::path installed = layout("prefix/bin/brindlemoor", {"prefix/share/brindlemoor"});
    EXPECT_EQ(find(installed, at("build/app")), at("prefix/share/brindlemoor"));
}

TEST_F(ContentLocation, ALinkToTheProgramFindsTheContentOfTheRealOne) {
    const fs::path program = layout("opt/bm/bin/brindlemoor", {"opt/bm/share/brindlemoor"});
    fs::create_directories(root / "home/bin");
    fs::create_symlink(program, root / "home/bin/brindlemoor");
    EXPECT_EQ(find(root / "home/bin/brindlemoor"), at("opt/bm/share/brindlemoor"));
}
