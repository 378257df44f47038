// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The privacy popup: the page of the release settings in its frame, scrolled with the finger,
// closed by its cross and by nothing else, once; and what making one does to a menu and the gate.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine.h"
#include "main_menu_fixture.h"
#include "menu.h"
#include "menus/rss_apps_policy.h"
#include "sprite.h"
#include "web_view.h"

using bmtest::MenuRun;
using eng::Vec2;

namespace {

constexpr Vec2 kPrivacy{560, 56};
constexpr Vec2 kCross{596.63f, 803.21f};

bm::RssAppsPolicy* openPopup(MenuRun& r) {
    r.start();
    r.h.advance(2.5);
    r.h.tap(kPrivacy);
    return r.menu->privacyPopup();
}

size_t countOf(const std::vector<std::string>& messages, const std::string& method) {
    const std::string text = "{\"calling_method_name\":\"" + method + "\"}";
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), text));
}

}  // namespace

TEST(PrivacyPopup, ShowsThePrivacyPageInItsFrameAndScrollsWithTheFinger) {
    MenuRun r;
    bm::RssAppsPolicy* popup = openPopup(r);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(r.h.store().getBool("privacyload", true));
    EXPECT_EQ(r.h.hostMessages().back(), "{\"calling_method_name\":\"hideAd\"}");
    eng::WebView* page = popup->pageView();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->state(), eng::WebView::State::Shown);
    EXPECT_NE(page->text().find("Privacy policy"), std::string::npos);
    EXPECT_NE(page->text().find("There is no tracking"), std::string::npos);
    EXPECT_EQ(page->contentSize(), (eng::Size{540, 638}));
    ASSERT_GT(page->maxScrollOffset(), 0.0f);  // longer than its frame

    r.h.drag({{320, 300}, {320, 360}, {320, 420}, {320, 480}});
    EXPECT_GT(page->scrollOffset(), 100.0f);
    EXPECT_TRUE(popup->isOpen());
}

TEST(PrivacyPopup, APageNameLeadingOutOfTheContentShowsNoFileOfTheMachine) {
    // A file of ours outside the content, named through enough ".." parts to reach the root.
    std::string folder = (std::filesystem::temp_directory_path() / "bm-privacy-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::filesystem::path data = folder;
    std::ofstream(data / "secret.html") << "<p>not for children</p>";
    std::string page;
    for (const auto& part : std::filesystem::path(bmtest::contentDir()).relative_path()) {
        (void)part;
        page += "../";
    }
    page += (data / "secret.html").relative_path().string();
    {
        testing::internal::CaptureStderr();
        MenuRun r({.dataDir = (data / "run").string(),
                   .releaseJson = bmtest::releaseSettings(false, page)});
        bm::RssAppsPolicy* popup = openPopup(r);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->pageView(), nullptr);
        EXPECT_EQ(popup->pageView()->state(), eng::WebView::State::Failed);
        EXPECT_EQ(popup->pageView()->text().find("not for children"), std::string::npos);
        EXPECT_NE(log.find("outside the content"), std::string::npos) << log;
    }
    std::filesystem::remove_all(data);
}

TEST(PrivacyPopup, ThePageSaysWhatTheGameShowsOpensAndKeeps) {
    MenuRun r;
    bm::RssAppsPolicy* popup = openPopup(r);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->pageView(), nullptr);
    const std::string& text = popup->pageView()->text();
    // The map and every level open a full-screen card for another of our games; a tap on a
    // downloaded card opens a store page; the more-apps button opens at a tap.
    for (const char* said :
         {"full-screen card", "another of our games", "store page", "a tap on the more-apps button",
          // what the game keeps in its folder
          "settings.json", "GalleryImageName.png", "gameName0.png"}) {
        SCOPED_TRACE(said);
        EXPECT_NE(text.find(said), std::string::npos);
    }
    for (const char* untrue : {"shows no ads", "No ads", "held down"}) {
        SCOPED_TRACE(untrue);
        EXPECT_EQ(text.find(untrue), std::string::npos);
    }
}

TEST(PrivacyPopup, OnlyTheCrossClosesItAndOnlyOnce) {
    MenuRun r;
    bm::RssAppsPolicy* popup = openPopup(r);
    ASSERT_NE(popup, nullptr);
    const size_t shows = countOf(r.h.hostMessages(), "showAd");
    // the page, its frame's rim, the badge on top, the dimmed menu beside the cross
    for (Vec2 p : {Vec2{320, 450}, Vec2{34, 450}, Vec2{320, 862}, Vec2{540, 900}}) {
        SCOPED_TRACE(p.x * 1000 + p.y);
        r.h.tap(p);
        EXPECT_TRUE(popup->isOpen());
        EXPECT_FALSE(r.h.store().getBool("privacyload", true));
    }
    r.h.tap(kCross);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_TRUE(r.h.store().getBool("privacyload", false));
    EXPECT_EQ(countOf(r.h.hostMessages(), "showAd"), shows + 1);
    EXPECT_EQ(popup->pageView(), nullptr);  // taken off the popup
    for (const eng::NodePtr& n : popup->children()) EXPECT_FALSE(n->isVisible());

    r.h.tap(kCross);  // where the cross was
    EXPECT_EQ(countOf(r.h.hostMessages(), "showAd"), shows + 1);
}

TEST(PrivacyPopup, MakingOneHidesTheGivenMenuAndOpensTheGate) {
    bmtest::Harness h;
    bmtest::TestScreen& screen = h.startTestScreen();
    auto menu = eng::Menu::create();
    screen.addChild(menu);
    screen.disableSceneTouch();
    auto popup = bm::RssAppsPolicy::createRssAppsPolicy(h.game(), menu.get(), screen);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(screen.isSceneTouchEnable());
    EXPECT_FALSE(popup->isOpen());  // nothing shows before showpolicyBg
}
