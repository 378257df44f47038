// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The desktop host: photos saved as new files in the pictures folder, the stand-in banner's
// answer one second after a banner request and its strip, and where the pictures folder is.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "files.h"
#include "harness.h"
#include "host/host_bridge.h"
#include "platform/desktop/desktop_host.h"
#include "store.h"

using namespace eng;
using bm::writeNewPhoto;
namespace fs = std::filesystem;

namespace {

// One clock step, so a test can stop a single frame short of a deadline and then step onto it.
constexpr double kFrame = 1.0 / 30.0;
const std::string kBannerWithReport =
    R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})";

// Reads in binary so photo bytes compare exactly. A file that cannot be opened gives an empty
// string, which fails a comparison with any expected content.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The colour of one pixel of a PNG, as 0xRRGGBB.
uint32_t pixel(const std::string& png, int x, int y) {
    // An unreadable picture returns 0xffffffff, which no 24-bit colour can equal, so the
    // comparison fails instead of the test crashing.
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return 0xffffffffu;
    // RGBA32 puts the bytes in memory as R, G, B, A on either byte order, which is what the
    // offsets 0, 1 and 2 below rely on.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    // Rows may be padded, so the row offset uses the pitch and not width * 4. For (320, 48) that
    // is 48 pitches plus 1280 bytes.
    const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 4;
    const uint32_t c = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    SDL_FreeSurface(rgb);
    return c;
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "bm-host-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs the string's own
        // writable buffer.
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(DesktopHost, SavePhotoCopiesTheCaptureIntoANewFileEveryTime) {
    bmtest::Harness h;
    const fs::path pictures = fs::path(h.dataDir()) / "Pictures";
    const fs::path capture = h.engine().files().writablePath() + "GalleryImageName.png";
    // The optional last group is the counter that keeps names apart when several photos are saved
    // within one second, as this loop can do.
    const std::regex name(R"(Brindlemoor-\d{8}-\d{6}(-\d+)?\.png)");
    std::set<fs::path> seen;
    for (const char* photo : {"first photo", "second photo", "third photo"}) {
        // The stream is a temporary, closed at the end of this statement, so the capture is
        // complete on disk before the host is asked to copy it.
        std::ofstream(capture, std::ios::binary) << photo;
        h.game().host.SendMessageWithParams("savePhoto");
        const fs::path saved = h.app().desktopHost().lastPhoto();
        EXPECT_EQ(saved.parent_path(), pictures);
        EXPECT_TRUE(std::regex_match(saved.filename().string(), name)) << saved;
        EXPECT_TRUE(seen.insert(saved).second) << "written over: " << saved;
        EXPECT_EQ(slurp(saved), photo);
    }
    // The earlier photos are as they were.
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 3);
    // The count above includes hidden files, so it also shows that no temporary file stayed
    // behind. The set then shows that the three files hold three different photos.
    std::set<std::string> contents;
    for (const auto& f : fs::directory_iterator(pictures)) contents.insert(slurp(f.path()));
    EXPECT_EQ(contents, (std::set<std::string>{"first photo", "second photo", "third photo"}));
    // A message sent without parameters carries the method name alone, with no
    // "calling_method_params" key.
    EXPECT_EQ(h.hostMessages(),
              std::vector<std::string>(3, R"({"calling_method_name":"savePhoto"})"));
}

TEST(DesktopHost, SavePhotoWithoutACaptureSavesNothing) {
    bmtest::Harness h;
    testing::internal::CaptureStderr();
    h.game().host.SendMessageWithParams("savePhoto");
    const std::string log = testing::internal::GetCapturedStderr();
    // rfind from position 0 is a "starts with" check; the path that follows differs from run to
    // run.
    EXPECT_EQ(log.rfind("HOST: savePhoto: no captured photo at ", 0), 0u) << log;
    EXPECT_EQ(h.app().desktopHost().lastPhoto(), "");
    EXPECT_FALSE(fs::exists(fs::path(h.dataDir()) / "Pictures"));
}

namespace {

// Bytes enough for several write steps, none of them alike.
std::string photoBytes() {
    std::string bytes(200 << 10, '\0');
    // A fixed start gives the same bytes on every run, so a failing step can be repeated. It must
    // not be zero: shifts and xors of zero stay zero.
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// The photos in a folder (hidden temporary files aside).
std::vector<fs::path> photosIn(const fs::path& folder) {
    std::vector<fs::path> found;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(folder, ec))
        if (f.path().filename().string().front() != '.') found.push_back(f.path());
    return found;
}

// The steps of writing `bytes` as a photo, counted in a dry run.
int photoSteps(const std::string& bytes, const fs::path& folder) {
    int steps = 0;
    // The callback is told each step's number, from 0, before the step runs; returning 0 lets it
    // go ahead, and an errno value makes it fail. The highest number plus one is the count. This
    // really writes a photo, so callers pass a folder of its own.
    writeNewPhoto(bytes, folder.string(), "Brindlemoor-dry", [&](int step) {
        steps = std::max(steps, step + 1);
        return 0;
    });
    return steps;
}

// What each step of a photo write does, in order.
std::vector<std::string> photoStepNames(int steps) {
    std::vector<std::string> names = {"create"};
    // "create" and the five closing steps are fixed, which leaves steps - 6 writes: 10 steps mean
    // 4 writes. With fewer than 6 steps the list comes out too long, and the callers' size check
    // stops the test.
    for (int i = 0; i < steps - 6; ++i) names.push_back("write");
    for (const char* name : {"sync", "close", "link", "unlink", "folder"}) names.push_back(name);
    return names;
}

}  // namespace

TEST(DesktopHost, APhotoWriterKilledAtAnyStepLeavesNoPhotoOrAWholeOne) {
    TempDir dir;
    const std::string bytes = photoBytes();
    const int steps = photoSteps(bytes, dir.path / "dry");
    const std::vector<std::string> names = photoStepNames(steps);
    ASSERT_EQ(static_cast<int>(names.size()), steps);
    ASSERT_GE(steps, 10);  // four chunks at least
    // "link" is third from the end, before "unlink" and "folder". It is the step that gives the
    // finished file its visible name, so it divides "no photo" from "whole photo".
    const int link = steps - 3;

    // One child per step, killed just before it; and one killed after the whole write.
    for (int killAt = 0; killAt <= steps; ++killAt) {
        const std::string step = killAt < steps ? names[static_cast<size_t>(killAt)] : "done";
        SCOPED_TRACE("killed before step " + std::to_string(killAt) + " (" + step + ")");
        const fs::path folder = dir.path / ("kill-" + std::to_string(killAt));
        fs::create_directories(folder);
        // A photo of the same second is there already: the new one must not touch it.
        std::ofstream(folder / "Brindlemoor-s.png", std::ios::binary) << "earlier";
        // A separate process takes the kill, and the parent then looks at what is left on disk.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The callback runs before its step, so a kill at s leaves exactly steps 0 to s - 1
            // done. SIGKILL cannot be caught, so no destructor or error path tidies up.
            writeNewPhoto(bytes, folder.string(), "Brindlemoor-s", [killAt](int s) {
                if (s == killAt) raise(SIGKILL);
                return 0;
            });
            // Reached only when killAt equals steps. It also keeps the child from returning into
            // the test runner and from deleting the parent's temporary folder.
            raise(SIGKILL);  // after the write: no clean-up either way
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        EXPECT_EQ(slurp(folder / "Brindlemoor-s.png"), "earlier");
        const auto photos = photosIn(folder);
        // Two visible files are the earlier photo and the new one, which takes the suffix -2
        // because its name was in use. A hidden temporary file left by the kill is not counted.
        const bool whole = photos.size() == 2 && slurp(folder / "Brindlemoor-s-2.png") == bytes;
        EXPECT_TRUE(photos.size() == 1 || whole) << photos.size() << " files";
        // With 10 steps, link is 7: kills at 0 to 7 come before the link and leave no photo, kills
        // at 8 to 10 leave a whole one.
        EXPECT_EQ(whole, killAt > link);
        std::printf("kill before %-6s (step %2d): %s\n", step.c_str(), killAt,
                    whole                ? "whole photo"
                    : photos.size() == 1 ? "no photo"
                                         : "TORN");
    }
}

TEST(DesktopHost, ASaveCutShortByTheFileSizeLimitLeavesNoHalfPhoto) {
    bmtest::Harness h;
    const fs::path pictures = fs::path(h.dataDir()) / "Pictures";
    const std::string bytes = photoBytes();
    std::ofstream(h.engine().files().writablePath() + "GalleryImageName.png", std::ios::binary)
        << bytes;
    // The system kills a process that writes past its file size limit: here, inside the copy.
    for (const rlim_t limit :
         {rlim_t{1}, rlim_t{4096}, rlim_t{65536}, rlim_t{65537}, rlim_t{bytes.size() - 1}}) {
        // The limits run from a single byte to one byte short of the photo, where only the last
        // byte does not fit.
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        fs::remove_all(pictures);
        fs::create_directories(pictures);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // SIGXFSZ dumps core by default, so the core size is set to zero. Both limits are set
            // in the child only, leaving the test process unrestricted.
            const rlimit noCore{0, 0}, size{limit, limit};
            setrlimit(RLIMIT_CORE, &noCore);
            setrlimit(RLIMIT_FSIZE, &size);
            h.game().host.SendMessageWithParams("savePhoto");
            // A save that got through would end here by SIGKILL, so the SIGXFSZ check below proves
            // that the limit was what stopped it.
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        for (const fs::path& photo : photosIn(pictures))
            EXPECT_EQ(slurp(photo).size(), bytes.size()) << "torn: " << photo;
    }
}

// Unlike a kill, a failed step returns to the writer, which must report it and tidy up. The folder
// is not made here: the writer creates it, even when its first step fails.
TEST(DesktopHost, APhotoWriteStepThatFailsLeavesNothingBehind) {
    TempDir dir;
    const std::string bytes = photoBytes();
    const int steps = photoSteps(bytes, dir.path / "dry");
    const std::vector<std::string> names = photoStepNames(steps);
    const int link = steps - 3;
    for (int failAt = 0; failAt < steps; ++failAt) {
        const std::string& step = names[static_cast<size_t>(failAt)];
        SCOPED_TRACE("failed at step " + std::to_string(failAt) + " (" + step + ")");
        const fs::path folder = dir.path / ("fail-" + std::to_string(failAt));
        testing::internal::CaptureStderr();
        const auto saved = writeNewPhoto(bytes, folder.string(), "Brindlemoor-f",
                                         [failAt](int s) { return s == failAt ? ENOSPC : 0; });
        const std::string log = testing::internal::GetCapturedStderr();
        // One newline means one log line per failure, carrying the system's text for the error.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(std::strerror(ENOSPC)), std::string::npos) << log;
        // A failed link still counts as no photo, hence <= here, where the kill test has a strict
        // comparison.
        if (failAt <= link) {
            EXPECT_FALSE(saved);
            EXPECT_NE(log.find("(" + step + ": "), std::string::npos) << log;
            EXPECT_TRUE(fs::is_empty(folder));  // the temporary file is gone too
        } else {
            // Whole under its name already; only the tidying after it failed.
            ASSERT_TRUE(saved);
            EXPECT_EQ(slurp(*saved), bytes);
        }
    }
}

TEST(DesktopHost, AStandInBannerAnswersParameterisedRequestsOneSecondLater) {
    const struct {
        int banner;
        bool withParams;
        bool answered;
    } cases[] = {{90, true, true}, {90, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.banner) + (c.withParams ? " with params" : " without"));
        bmtest::Harness h({.hostBanner = c.banner});
        h.start(Scene::create());
        h.frames(3);
        if (c.withParams)
            h.game().host.SendMessageWithParams("loadAdMobBanner", bm::loadAdMobParams());
        else
            h.game().host.SendMessageWithParams("loadAdMobBanner");
        testing::internal::CaptureStderr();
        h.advance(1.0 - kFrame);
        EXPECT_FALSE(h.store().has("adData"));
        h.advance(kFrame);
        // The default of -1 tells "nothing stored" from a stored 0, which matters for the case
        // with a banner height of 0.
        EXPECT_EQ(h.store().getInt("adData", -1), c.answered ? c.banner : -1);
        EXPECT_EQ(h.store().getBool("scaleY"), c.answered);
        // Two more seconds give a late or repeated answer time to show up in the message count.
        h.advance(2.0);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(h.hostMessages().size(), c.answered ? 2u : 1u);  // the request, then "hideAd"
        if (c.answered) {
            EXPECT_EQ(h.hostMessages().back(), R"({"calling_method_name":"hideAd"})");
        }
    }
}

TEST(DesktopHost, TheStripFillsTheBandTheShrinkLeavesWhileTheBannerShows) {
    bmtest::Harness h({.hostBanner = 96});
    h.start(Scene::create());  // black
    testing::internal::CaptureStderr();
    h.game().host.SendMessageWithParams("loadAdMobBanner", bm::loadAdMobParams());
    h.advance(1.0);
    const std::string hidden = h.screenshot("hidden.png");  // reported, then hidden by "hideAd"
    h.game().host.SendMessageWithParams("showAd");
    const std::string shown = h.screenshot("shown.png");
    h.game().host.SendMessageWithParams("hideAd");
    const std::string after = h.screenshot("after.png");
    testing::internal::GetCapturedStderr();
    // The shrink leaves 96 / 960 of the view: the top 96 design rows.
    EXPECT_EQ(pixel(shown, 320, 48), 0xdfe6eeu);
    // Row 100 lies just below the 96-row band, so black here shows that the strip does not spill
    // over the scene.
    EXPECT_EQ(pixel(shown, 320, 100), 0x000000u);
    EXPECT_EQ(pixel(hidden, 320, 48), 0x000000u);
    EXPECT_EQ(pixel(after, 320, 48), 0x000000u);
}

TEST(DesktopHost, PicturesGoWhereTheDesktopKeepsThem) {
    TempDir home;
    const char* oldHome = std::getenv("HOME");
    // Copied before HOME is changed, because setenv may invalidate the pointer getenv returned.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.path.c_str(), 1);
    // This folder does not exist yet, so the first lookup finds no settings and falls back to
    // "Pictures" under HOME.
    setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
    EXPECT_EQ(bm::picturesFolder(), (home.path / "Pictures").string());  // nothing configured
    fs::create_directories(home.path / "config");
    std::ofstream(home.path / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // The second call sees the new file, so the setting is read again on each call, and $HOME in
    // it is expanded. "Bilder" was never created: the lookup returns the path without needing the
    // folder.
    EXPECT_EQ(bm::picturesFolder(), (home.path / "Bilder").string());
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
}
