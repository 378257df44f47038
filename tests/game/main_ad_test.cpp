// The more-apps panel over the main menu: the back key's order (note, then dialog), the privacy
// note, the exit dialog's "no" and "yes" (the whole program, in a child process), the closed gate
// that leaves only the dialog live, and a menu that has gone.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine.h"
#include "events.h"
#include "main_menu_fixture.h"
#include "menus/rss_apps_policy.h"
#include "promo/main_ad.h"
#include "timeline.h"

extern char** environ;

using bmtest::kFrame;
using bmtest::MenuRun;
using eng::Vec2;

namespace {

constexpr Vec2 kInfo{450, 42};    // the panel's note button
constexpr Vec2 kPrivacy{550, 40};  // the menu's own privacy button
constexpr Vec2 kYes{200, 302};     // the dialog's buttons while it is up
constexpr Vec2 kNo{440, 302};
constexpr Vec2 kSoundToggle{50, 250};
constexpr const char* kHideAd = "{\"calling_method_name\":\"hideAd\"}";

struct PanelRun : MenuRun {
    bm::mainAd* panel = nullptr;
    void start() {
        MenuRun::start();
        panel = menu->panel();
        h.advance(2.5);  // the title is in, the buttons are up
    }
    std::string dialogAnimation() const { return panel->dialogTimeline()->animationName(); }
    std::string noteAnimation() const { return panel->panelTimeline()->animationName(); }
    // The gate is closed now and one frame before `settled`, and open from `settled` on.
    void expectGateOpensAt(double settled) {
        SCOPED_TRACE(settled);
        h.advance(settled - kFrame - h.now());
        EXPECT_FALSE(gateOpen());
        h.advance(kFrame);
        EXPECT_TRUE(gateOpen());
    }
};

}  // namespace

TEST(MainAd, TheBackKeyOpensTheDialogThenClosesItThenOpensItAgain) {
    PanelRun r;
    r.start();
    ASSERT_NE(r.panel, nullptr);
    EXPECT_TRUE(r.panel->privacyButton()->isVisible());
    EXPECT_TRUE(r.panel->onMain());

    r.h.back();
    EXPECT_TRUE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitIn");
    EXPECT_EQ(r.h.hostMessages().back(), kHideAd);
    EXPECT_FALSE(r.panel->privacyButton()->isVisible());
    EXPECT_FALSE(r.gateOpen());
    EXPECT_EQ(r.noteAnimation(), "");  // the note was never in: nothing flies out

    r.h.advance(1.0);
    r.h.back();
    const double closed = r.h.now();
    EXPECT_FALSE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitOut");
    r.expectGateOpensAt(closed + bm::mainAd::kSettle);

    r.h.back();
    EXPECT_TRUE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitIn");
    EXPECT_FALSE(r.panel->privacyButton()->isVisible());  // it does not come back
}

TEST(MainAd, TheNoteBlocksTheMenuAndItsOkClosesItForGood) {
    PanelRun r;
    r.start();
    const double opened = r.h.now();
    r.h.tap(kInfo);
    EXPECT_TRUE(r.panel->isModalOpen());
    EXPECT_EQ(r.noteAnimation(), "policyInComing");
    EXPECT_TRUE(r.h.store().getBool("isAdShowing", false));
    EXPECT_TRUE(r.h.find("MainMenu/mainAd/mainAdPort/modal/link")->isVisible());
    EXPECT_FALSE(r.gateOpen());
    r.expectGateOpensAt(opened + bm::mainAd::kSettle);
    // The note is up: the menu behind it refuses every touch.
    const int clicks = r.count("sounds/selection.mp3");
    r.h.tap({380, 150});
    EXPECT_EQ(r.count("sounds/selection.mp3"), clicks);

    r.h.tap(r.h.centreOf(*r.h.find("MainMenu/mainAd/mainAdPort/modal/btnOk")));
    const double closed = r.h.now() - 2 * kFrame;
    EXPECT_FALSE(r.panel->isModalOpen());
    EXPECT_EQ(r.noteAnimation(), "policyOutGoing");
    EXPECT_FALSE(r.h.find("MainMenu/mainAd/mainAdPort/modal/link")->isVisible());
    EXPECT_TRUE(r.h.store().getBool("isAdShowing", false));
    r.expectGateOpensAt(closed + bm::mainAd::kSettle);
    EXPECT_FALSE(r.h.store().getBool("isAdShowing", true));
    EXPECT_FALSE(r.panel->privacyButton()->isVisible());

    r.h.advance(1.0);
    r.h.tap(kInfo);  // the button's old place
    EXPECT_FALSE(r.panel->isModalOpen());
}

TEST(MainAd, TheBackKeyClosesAnOpenNoteBeforeItOpensTheDialog) {
    PanelRun r;
    r.start();
    r.h.tap(kInfo);
    r.h.advance(1.0);
    r.h.back();
    const double closed = r.h.now();
    EXPECT_FALSE(r.panel->isModalOpen());
    EXPECT_FALSE(r.panel->isDialogOpen());
    EXPECT_EQ(r.noteAnimation(), "policyOutGoing");
    r.expectGateOpensAt(closed + bm::mainAd::kSettle);
    EXPECT_FALSE(r.h.store().getBool("isAdShowing", true));

    r.h.back();
    EXPECT_TRUE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitIn");
}

TEST(MainAd, NoClosesTheDialogAndTheMenuWorksHalfASecondLater) {
    PanelRun r;
    r.start();
    r.h.back();
    r.h.advance(1.0);
    const size_t hides = r.h.hostMessages().size();
    const double pressed = r.h.now();
    r.h.tap(kNo);
    EXPECT_FALSE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitOut");
    ASSERT_EQ(r.h.hostMessages().size(), hides + 1);
    EXPECT_EQ(r.h.hostMessages().back(), kHideAd);
    r.expectGateOpensAt(pressed + bm::mainAd::kSettle);
    r.h.advance(1.0);
    EXPECT_FALSE(r.h.engine().ended());
    r.tapOn("MainScene/Play");
    r.h.advance(0.5);
    EXPECT_EQ(r.h.scenesEntered().back(), "Placeholder");
}

TEST(MainAd, WhileTheGateIsClosedATouchReachesOnlyTheDialog) {
    {
        SCOPED_TRACE("the dialog is up");
        PanelRun r;
        r.start();
        r.h.back();
        r.h.advance(1.0);
        const int clicks = r.count("sounds/selection.mp3");
        r.h.tap(r.h.centreOf(*r.node("MainScene/Play")));
        r.h.tap(kSoundToggle);
        r.h.tap(kPrivacy);
        r.h.tap(kInfo);
        r.h.advance(1.0);
        EXPECT_EQ(r.count("sounds/selection.mp3"), clicks);
        EXPECT_EQ(r.h.scenesEntered(), std::vector<std::string>{"MainMenu"});
        EXPECT_TRUE(r.h.store().getBool("soundState", false));
        EXPECT_EQ(r.menu->privacyPopup(), nullptr);
        EXPECT_FALSE(r.panel->isModalOpen());
        EXPECT_TRUE(r.panel->isDialogOpen());
        r.h.tap(kNo);  // and the dialog still hears its own
        EXPECT_FALSE(r.panel->isDialogOpen());
    }
    {
        SCOPED_TRACE("the privacy popup is up, the dialog is not");
        PanelRun r;
        r.start();
        r.h.tap(kPrivacy);
        ASSERT_NE(r.menu->privacyPopup(), nullptr);
        r.h.tap(kInfo);
        // The closed dialog's buttons are off screen; even where they can be reached, they
        // are not live.
        r.h.find("MainMenu/mainAd/exitMenu/text")->setPosition(0, 0);
        r.h.tap(kYes);
        r.h.tap(kNo);
        r.h.advance(1.0);
        EXPECT_EQ(r.dialogAnimation(), "");
        EXPECT_FALSE(r.panel->isModalOpen());
        EXPECT_FALSE(r.h.engine().ended());
    }
}

TEST(MainAd, TheDialogOverThePrivacyPopupKeepsTheGateUntilItCloses) {
    PanelRun r;
    r.start();
    r.h.tap(kPrivacy);
    r.h.back();  // the dialog opens over the popup
    r.h.advance(1.0);
    r.h.tap({596.63f, 803.21f});  // the popup's cross, beside the dialog
    EXPECT_FALSE(r.menu->privacyPopup()->isOpen());
    r.h.advance(4.0);  // the menu has woken up behind the dialog
    EXPECT_FALSE(r.menu->blocked());
    EXPECT_FALSE(r.gateOpen());
    r.h.tap(kNo);
    r.h.advance(bm::mainAd::kSettle);
    EXPECT_TRUE(r.gateOpen());
}

TEST(MainAd, ALeftMenuNoLongerHearsTheBackKey) {
    PanelRun r;
    r.start();
    r.h.engine().replaceScene(eng::Scene::create(), 0.5);
    r.h.advance(1.0);
    const size_t sent = r.h.hostMessages().size();
    r.h.back();
    EXPECT_EQ(r.h.hostMessages().size(), sent);
    EXPECT_EQ(r.h.engine().events().size(), 0u);
}

// "yes" ends the program itself: the real game in a child process, its run cut short.
TEST(MainAd, YesEndsTheProgramWithExitCodeZero) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "bm-exit-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path script = dir / "script.txt", trace = dir / "trace.jsonl";
    // The menu is shown from 5.8 s; the dialog is in 0.5 s after the key.
    std::ofstream(script) << "8.0 back\n9.0 tap " << kYes.x << " " << kYes.y << "\n";
    const fs::path before = dir / "before.png", after = dir / "after.png";
    std::vector<std::string> args = {BM_PROGRAM, "--headless", "--data-dir", (dir / "data").string(),
                                     "--script", script.string(), "--trace", trace.string(),
                                     "--screenshot", "8.9:" + before.string(),
                                     "--screenshot", "12:" + after.string(), "--quit-after", "30"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, (dir / "err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, BM_PROGRAM, &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The dialog was up before the tap, and the run ended at it, long before --quit-after.
    std::ifstream in(trace);
    std::string line;
    bool dialog = false;
    while (std::getline(in, line))
        dialog = dialog || (line.rfind("{\"t\": 8.0,", 0) == 0 && line.find("hideAd") != std::string::npos);
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(fs::exists(before));
    EXPECT_FALSE(fs::exists(after));
    fs::remove_all(dir);
}
