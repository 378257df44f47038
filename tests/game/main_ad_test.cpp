// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The more-apps panel over the main menu: its start, the back key's order (dialog, then the
// note's closing once, then the dialog's closing), the privacy note, the exit dialog's "no" and
// "yes" (the whole program, in a child process), the buttons that answer only while the dialog is
// shown, the gate kept closed under the dialog whatever the back key does, the closed gate that
// leaves only the dialog live, the dialog over the privacy popup, and a menu that has gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine.h"
#include "events.h"
#include "main_menu_fixture.h"
#include "menus/main_menu.h"
#include "menus/rss_apps_policy.h"
#include "promo/main_ad.h"
#include "sprite.h"
#include "timeline.h"

extern char** environ;

using bmtest::kFrame;
using bmtest::MenuRun;
using eng::Vec2;

namespace {

constexpr Vec2 kInfo{440, 56};     // the panel's note button
constexpr Vec2 kPrivacy{560, 56};  // the menu's own privacy button
constexpr Vec2 kYes{200, 302};     // the dialog's buttons while it is up
constexpr Vec2 kNo{440, 302};
constexpr Vec2 kSoundToggle{60, 250};
constexpr const char* kHideAd = "{\"calling_method_name\":\"hideAd\"}";

struct PanelRun : MenuRun {
    bm::mainAd* panel = nullptr;
    // Past the panel's start timer, with the title in and the buttons up.
    void start() {
        MenuRun::start();
        panel = menu->panel();
        h.advance(bm::mainAd::kStartGate + 0.5);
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

// The node's box on screen, in design coordinates.
eng::Rect worldBox(const eng::Node& node) {
    const eng::Rect box = node.boundingBox();
    const Vec2 a = node.parent()->convertToWorldSpace(box.origin);
    const Vec2 b = node.parent()->convertToWorldSpace(
        {box.origin.x + box.size.width, box.origin.y + box.size.height});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

bool onScreen(const eng::Rect& r) {
    return r.origin.x < 640 && r.origin.x + r.size.width > 0 && r.origin.y < 960 &&
           r.origin.y + r.size.height > 0;
}

}  // namespace

TEST(MainAd, TheStartTimerLeavesTheGateClosedUnderAnOpenDialog) {
    MenuRun r;
    r.start();
    bm::mainAd* panel = r.menu->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_FALSE(panel->isFirstTime());
    EXPECT_TRUE(r.gateOpen());
    r.h.advance(2.0);
    r.h.back();  // the dialog closes the gate...
    ASSERT_TRUE(panel->isDialogOpen());
    r.h.advance(bm::mainAd::kStartGate + kFrame - r.h.now());
    EXPECT_FALSE(r.gateOpen());  // ...and the start timer does not open it under the dialog
    EXPECT_TRUE(panel->isDialogOpen());
    r.h.back();  // the note's closing, once
    r.h.back();
    EXPECT_FALSE(panel->isDialogOpen());
    r.h.advance(bm::mainAd::kSettle + kFrame);
    EXPECT_TRUE(r.gateOpen());
}

// Each closing schedules the gate's reopening; opening the dialog again cancels it, so however
// the back key is pressed, the gate is closed while the dialog shows and a tap on the menu
// behind it does nothing. (The second key closes the privacy note once, then keys toggle.)
TEST(MainAd, BackKeySequencesNeverLeaveTheGateOpenUnderTheDialog) {
    struct Case {
        const char* name;
        int presses;
        double wait;      // seconds after the last press before the tap
        bool dialogOpen;  // after the sequence
    };
    const Case cases[] = {
        {"single", 1, 1.0, true},
        {"double", 2, 1.0, true},
        {"three", 3, 1.0, false},
        {"spam of ten", 10, 0.2, true},
        {"spam of ten, then a wait", 10, 1.5, true},
        {"spam of nine, then a wait", 9, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRun r;
        r.start();
        for (int i = 0; i < c.presses; ++i) {
            r.h.back();
            r.h.advance(0.1);
        }
        r.h.advance(c.wait - 0.1);
        ASSERT_EQ(r.panel->isDialogOpen(), c.dialogOpen);
        EXPECT_EQ(r.gateOpen(), !c.dialogOpen);
        r.tapOn("MainScene/Play");
        r.h.advance(1.0);
        const bool mapEntered = r.h.scenesEntered().back() == "GamePlaySceneLevelSelection";
        EXPECT_EQ(mapEntered, !c.dialogOpen);
    }
}

TEST(MainAd, TheBackKeyOpensTheDialogThenClosesTheNoteOnceThenClosesTheDialog) {
    PanelRun r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    ASSERT_NE(r.panel, nullptr);
    EXPECT_TRUE(r.panel->privacyButton()->isVisible());
    EXPECT_FALSE(r.panel->onMain());  // "isOnMain" is written after the first panel is made

    r.h.back();
    EXPECT_TRUE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitIn");
    EXPECT_EQ(r.h.hostMessages().back(), kHideAd);
    EXPECT_FALSE(r.panel->privacyButton()->isVisible());
    EXPECT_FALSE(r.gateOpen());
    EXPECT_EQ(r.noteAnimation(), "policyOutGoing");

    // The second key is taken as closing the note: it flies out again, the dialog stays, and so
    // does its closed gate.
    r.h.advance(1.0);
    EXPECT_FALSE(r.panel->panelTimeline()->isPlaying());
    r.h.store().setBool("isAdShowing", true);
    r.h.back();
    const double second = r.h.now();
    EXPECT_EQ(r.noteAnimation(), "policyOutGoing");
    EXPECT_TRUE(r.panel->panelTimeline()->isPlaying());
    EXPECT_TRUE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitIn");
    EXPECT_FALSE(r.panel->privacyButton()->isVisible());
    r.h.advance(second + bm::mainAd::kSettle + kFrame - r.h.now());
    EXPECT_FALSE(r.gateOpen());  // never under the dialog
    EXPECT_FALSE(r.h.store().getBool("isAdShowing", true));
    EXPECT_TRUE(r.panel->isDialogOpen());

    // The third closes the dialog; on a first visit it leaves the banner alone.
    r.h.advance(1.0);
    const size_t sent = r.h.hostMessages().size();
    r.h.back();
    const double third = r.h.now();
    EXPECT_FALSE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitOut");
    EXPECT_EQ(r.h.hostMessages().size(), sent);
    r.h.advance(third + bm::mainAd::kSettle - r.h.now());
    EXPECT_TRUE(r.gateOpen());

    r.h.advance(1.0);
    r.h.back();
    EXPECT_TRUE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitIn");
    EXPECT_FALSE(r.panel->privacyButton()->isVisible());  // it does not come back
}

TEST(MainAd, OnALaterVisitClosingTheDialogByTheKeyHidesTheBanner) {
    PanelRun r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    r.h.engine().replaceScene(bm::MainMenu::createScene(r.h.game()), 0.5);
    r.h.advance(1.0);
    auto* menu = dynamic_cast<bm::MainMenu*>(r.h.find("MainMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->panel(), nullptr);
    EXPECT_TRUE(menu->panel()->onMain());
    r.h.advance(bm::mainAd::kStartGate);
    for (int i = 0; i < 2; ++i) {
        r.h.back();
        r.h.advance(1.0);
    }
    ASSERT_TRUE(menu->panel()->isDialogOpen());
    const size_t sent = r.h.hostMessages().size();
    r.h.back();
    EXPECT_FALSE(menu->panel()->isDialogOpen());
    ASSERT_EQ(r.h.hostMessages().size(), sent + 1);
    EXPECT_EQ(r.h.hostMessages().back(), kHideAd);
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
    EXPECT_FALSE(r.panel->privacyButton()->isVisible());
    r.expectGateOpensAt(closed + bm::mainAd::kSettle);
    EXPECT_FALSE(r.h.store().getBool("isAdShowing", true));

    r.h.back();
    EXPECT_TRUE(r.panel->isDialogOpen());
    EXPECT_EQ(r.dialogAnimation(), "exitIn");
}

TEST(MainAd, TheNoteStaysOutOfViewWhileItsClosingPlaysAndTheNoteWasNeverOpened) {
    // Opening the exit dialog plays the note's closing whether the note was up or not; then,
    // and after a real closing, neither the note nor its shade may show at any frame.
    for (const bool noteOpened : {false, true}) {
        SCOPED_TRACE(noteOpened ? "note opened and closed" : "note never opened");
        PanelRun r;
        r.start();
        if (noteOpened) {
            r.h.tap(kInfo);
            r.h.advance(1.0);
            ASSERT_TRUE(r.panel->isModalOpen());
            r.h.tap(r.h.centreOf(*r.h.find("MainMenu/mainAd/mainAdPort/modal/btnOk")));
        } else {
            r.h.back();
            ASSERT_TRUE(r.panel->isDialogOpen());
        }
        ASSERT_EQ(r.noteAnimation(), "policyOutGoing");
        const eng::Node* card = r.h.find("MainMenu/mainAd/mainAdPort/modal/card");
        const eng::Node* shade = r.h.find("MainMenu/mainAd/mainAdPort/shade");
        ASSERT_NE(card, nullptr);
        ASSERT_NE(shade, nullptr);
        for (int frame = 0; frame < 30; ++frame) {
            SCOPED_TRACE(frame);
            EXPECT_FALSE(onScreen(worldBox(*card)));
            EXPECT_EQ(shade->opacity(), 0);
            r.h.frames(1);
        }
    }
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
    EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneLevelSelection");
}

TEST(MainAd, TheContentKeepsYesAndNoOffScreenWhileTheDialogIsClosed) {
    PanelRun r;
    r.start();
    auto expectButtons = [&](bool shown) {
        for (const eng::Node* button : {r.panel->yesButton(), r.panel->noButton()}) {
            ASSERT_NE(button, nullptr);
            SCOPED_TRACE(button->name());
            EXPECT_EQ(onScreen(worldBox(*button)), shown);
        }
    };
    {
        SCOPED_TRACE("frame 0");
        expectButtons(false);
    }
    r.h.back();
    r.h.advance(1.0);
    {
        SCOPED_TRACE("open");
        expectButtons(true);
    }
    r.h.tap(kNo);
    r.h.advance(1.0);
    {
        SCOPED_TRACE("after exitOut");
        expectButtons(false);
    }
}

// "yes" and "no" answer only while the dialog is open and fully in: a closed or moving dialog's
// buttons may stand anywhere (a banner-shrunk scene brings the hidden "yes" into reach).
TEST(MainAd, TheDialogsButtonsAnswerOnlyWhileItIsShown) {
    struct Case {
        const char* name;
        int backKeys;        // before the tap
        double wait;         // seconds after them
        bool moveIntoReach;  // the closed dialog's buttons brought where a finger is
        bool tapNoFirst;     // "no" tapped just before the tap
        Vec2 at;
        bool exitOut;  // the dialog plays its closing
        bool ends;     // the game ends
    };
    const Case cases[] = {
        {"closed: no", 0, 0, true, false, kNo, false, false},
        {"closed: yes", 0, 0, true, false, kYes, false, false},
        {"coming in: yes", 1, 0.1, false, false, kYes, false, false},
        {"shown: no", 1, 1.0, false, false, kNo, true, false},
        {"shown: yes", 1, 1.0, false, false, kYes, false, true},
        {"shown: beside them", 1, 1.0, false, false, {320, 150}, false, false},
        {"yes just after no", 1, 1.0, false, true, kYes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRun r;
        r.start();
        for (int i = 0; i < c.backKeys; ++i) r.h.back();
        r.h.advance(c.wait);
        if (c.moveIntoReach) r.h.find("MainMenu/mainAd/exitMenu/text")->setPosition(0, 0);
        if (c.tapNoFirst) r.h.tap(kNo);
        r.h.tap(c.at);
        EXPECT_EQ(r.dialogAnimation() == "exitOut", c.exitOut);
        EXPECT_EQ(r.h.engine().ended(), c.ends);
    }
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
        ASSERT_FALSE(r.gateOpen());
        r.h.tap(kInfo);  // the note's button does not open the note
        EXPECT_FALSE(r.panel->isModalOpen());
        r.h.find("MainMenu/mainAd/exitMenu/text")->setPosition(0, 0);
        r.h.tap(kNo);  // nor does the closed dialog's "no", even within reach
        EXPECT_NE(r.dialogAnimation(), "exitOut");
    }
}

TEST(MainAd, AfterThePrivacyPopupTheMenusWakeKeepsTheGateShutUnderTheDialog) {
    PanelRun r;
    r.start();
    // Opened and closed once: from then on the menu wakes every second.
    r.h.tap(kPrivacy);
    ASSERT_NE(r.menu->privacyPopup(), nullptr);
    r.h.tap(r.h.centreOf(*r.menu->privacyPopup()->closeCross()));
    ASSERT_FALSE(r.menu->privacyPopup()->isOpen());
    r.h.advance(4.0);
    ASSERT_TRUE(r.gateOpen());
    r.h.back();
    r.h.advance(3.5);  // three wakes while the dialog is up
    EXPECT_FALSE(r.gateOpen());
    const int clicks = r.count("sounds/selection.mp3");
    const Vec2 play = r.h.centreOf(*r.node("MainScene/Play"));
    const Vec2 moreApps = r.h.centreOf(*r.node("MainScene/MoreApps"));
    r.h.tap(moreApps);
    r.h.tap(play);
    r.h.advance(1.0);
    EXPECT_EQ(r.h.scenesEntered(), std::vector<std::string>{"MainMenu"});
    EXPECT_TRUE(r.h.trace().find("gate").empty());
    EXPECT_TRUE(r.h.trace().find("open-url").empty());
    EXPECT_EQ(r.count("sounds/selection.mp3"), clicks);
    // "No" closes the dialog and the menu answers again.
    r.h.tap(kNo);
    r.h.advance(1.5);
    EXPECT_TRUE(r.gateOpen());
    r.h.tap(play);
    r.h.advance(0.1);
    EXPECT_EQ(r.h.scenesEntered(),
              (std::vector<std::string>{"MainMenu", "GamePlaySceneLevelSelection"}));
}

TEST(MainAd, TheDialogOverThePrivacyPopupHearsItsButtons) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        PanelRun r;
        r.start();
        r.h.tap(kPrivacy);
        r.h.back();  // the dialog opens over the popup and its page
        r.h.advance(1.0);
        ASSERT_TRUE(r.menu->privacyPopup()->isOpen());
        ASSERT_TRUE(r.panel->isDialogOpen());
        r.h.tap(yes ? kYes : kNo);
        EXPECT_EQ(r.h.engine().ended(), yes);
        EXPECT_EQ(r.panel->isDialogOpen(), yes);
        EXPECT_TRUE(r.menu->privacyPopup()->isOpen());  // the popup goes by its own cross
    }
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
    std::vector<std::string> args = {BM_PROGRAM,     "--headless",
                                     "--data-dir",   (dir / "data").string(),
                                     "--script",     script.string(),
                                     "--trace",      trace.string(),
                                     "--screenshot", "8.9:" + before.string(),
                                     "--screenshot", "12:" + after.string(),
                                     "--quit-after", "30"};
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
        dialog = dialog ||
                 (line.rfind("{\"t\": 8.0,", 0) == 0 && line.find("hideAd") != std::string::npos);
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(fs::exists(before));
    EXPECT_FALSE(fs::exists(after));
    fs::remove_all(dir);
}
