// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The dress-up headless: the opening's live flags, the strip's pages, the girl switches and their
// timings, the rate popup and the game-done panel with their conditions, an item keeping its
// category while it flies, the flight under a banner shrink, the photo (saved and failed), and
// the whole scripted play from the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine.h"
#include "files.h"
#include "harness.h"
#include "host/host_bridge.h"
#include "menu.h"
#include "menus/scene_frame.h"
#include "promo/promotion.h"
#include "scenes/dress_up1.h"
#include "script.h"
#include "sprite.h"
#include "store.h"
#include "texture.h"
#include "timeline.h"

namespace {

namespace fs = std::filesystem;
using bm::GamePlaySceneDressUp1;
using D = GamePlaySceneDressUp1;

constexpr double kFrame = 1.0 / 30.0;
const eng::Vec2 kCross{600, 130};
const char* const kName = "GamePlaySceneDressUp1";
const std::string kPopup = "sounds/popup-come.mp3";
const std::string kSavePhoto = R"({"calling_method_name":"savePhoto"})";

// The picture a sprite shows.
std::string pic(const eng::Sprite* s) {
    return s && s->texture() ? s->texture()->name() : "";
}

// How many web addresses the game has opened.
int opened(bmtest::Harness& h) {
    int n = 0;
    for (const eng::TraceRecord& rec : h.trace().records()) n += rec.event == "open-url";
    return n;
}

int count(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
}

// The dress-up started on its own, past its big banner and loading overlay.
struct DressRun {
    explicit DressRun(bmtest::HarnessConfig config = {}, bool bannersAllowed = false)
        : h(std::move(config)) {
        h.app();
        h.store().setBool("touchState", true);
        if (bannersAllowed) h.store().setBool("bannerAllowed", true);
        h.start(D::createScene(h.game()));
        d = dynamic_cast<D*>(h.find(kName));
    }
    ~DressRun() { bm::Promotion::release(h.game()); }

    void passBanner() {
        h.advance(0.6);
        h.tap(kCross);
        h.advance(2.0);
        ASSERT_FALSE(d->bannerWaiting());
        for (int f = 0; f < 300 && d->interstitialOverlay(); ++f) h.frames(1);
        ASSERT_EQ(d->interstitialOverlay(), nullptr);
    }
    void tapNode(const eng::Node* node) { h.tap(h.centreOf(*node)); }
    void category(int c) { tapNode(d->categoryButton(c)); }
    // Takes the item in the slot of the page on show and lets it land.
    void take(int slot, double wait = 0.8) {
        tapNode(d->smallPicture(d->category(), d->page(), slot));
        h.advance(wait);
    }
    void dress(int c, int slot = 0) {
        category(c);
        take(slot);
    }
    void switchTo(int girl) {
        tapNode(d->girlSwitch(girl == 2 ? 1 : 2));
        h.advance(D::kSwitchDelay + 0.1);
    }

    bmtest::Harness h;
    D* d = nullptr;
};

// A build without the grown-ups' gate: the ways out open at the first tap.
bmtest::HarnessConfig gateOff() {
    return {.releaseJson = bmtest::releaseSettings(false)};
}

}  // namespace

TEST(DressUp, NothingReactsBeforeTheOpeningThenGirlOnesCategoriesDo) {
    DressRun r;
    ASSERT_NE(r.d, nullptr);
    D& d = *r.d;
    EXPECT_EQ(d.sceneRoot()->parent(), &d);
    EXPECT_EQ(d.sceneRoot()->localZOrder(), 0);
    ASSERT_NE(d.exitDialog(), nullptr);
    EXPECT_EQ(d.exitDialog()->localZOrder(), 100);
    EXPECT_EQ(d.homeButton(), nullptr);  // its own buttons, not the frame's
    EXPECT_FLOAT_EQ(d.camera()->scaleX(), 0.01f);
    EXPECT_FALSE(d.strip()->isVisible());
    EXPECT_NE(r.h.find(std::string(kName) + "/EdgeBox"), nullptr);
    ASSERT_NE(d.girlTimeline(1), nullptr);
    EXPECT_EQ(d.girlTimeline(1)->animationName(), "Breathing");
    for (int c = 1; c <= D::kCategories; ++c) ASSERT_NE(d.target(c), nullptr) << c;
    // Made but not entered: no category and no switch reacts yet.
    eng::ScenePtr unentered = D::createScene(r.h.game());
    auto* early = dynamic_cast<D*>(unentered->getChildByName(kName));
    ASSERT_NE(early, nullptr);
    for (int c = 1; c <= D::kCategories; ++c) EXPECT_FALSE(early->categoryLive(c)) << c;
    EXPECT_FALSE(early->switchLive(1));
    ASSERT_NE(d.extraSprite(1, 0), nullptr);
    ASSERT_NE(d.extraSprite(1, 1), nullptr);
    ASSERT_NE(d.extraSprite(5, 0), nullptr);
    ASSERT_NE(d.extraSprite(10, 0), nullptr);

    r.passBanner();
    for (int c = 1; c <= D::kCategories; ++c) EXPECT_EQ(d.categoryLive(c), c <= 5) << c;
    EXPECT_TRUE(d.switchLive(1));
    EXPECT_FALSE(d.switchLive(2));
    EXPECT_EQ(d.mainTimeline()->animationName(), "btns_ready");
    EXPECT_TRUE(d.mainTimeline()->isPlaying());
}

TEST(DressUp, PagesWrapBothWaysAndStayAcrossCategories) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    // The arrows do nothing while the strip is closed.
    r.tapNode(d.pageArrow(1));
    EXPECT_EQ(d.page(), 0);

    r.category(2);
    ASSERT_TRUE(d.stripOpen());
    const struct {
        int arrow;
        int page;
    } steps[] = {{2, 3}, {2, 2}, {1, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 0}, {2, 3}};
    for (const auto& s : steps) {
        r.tapNode(d.pageArrow(s.arrow));
        EXPECT_EQ(d.page(), s.page);
        for (int slot = 0; slot < D::kSlots; ++slot) {
            EXPECT_TRUE(d.smallPicture(2, s.page, slot)->isVisible());
            EXPECT_FALSE(d.smallPicture(2, (s.page + 1) % D::kPages, slot)->isVisible());
        }
    }
    r.category(3);
    EXPECT_EQ(d.page(), 3);
    EXPECT_TRUE(d.smallPicture(3, 3, 0)->isVisible());
    EXPECT_FALSE(d.smallPicture(2, 3, 0)->isVisible());
    // Item 3 * page + slot lands: page 3, slot 1 is item 10.
    r.take(1);
    EXPECT_EQ(pic(d.target(3)), "DressUp/Appleditem3/10.png");
    EXPECT_TRUE(d.target(3)->isVisible());
    EXPECT_FALSE(d.stripOpen());
    EXPECT_FALSE(d.strip()->isVisible());
}

TEST(DressUp, TheSwitchesWakeThreeSecondsLaterAndTheNewGirlsCategoriesAtOnce) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    r.tapNode(d.girlSwitch(1));
    EXPECT_EQ(d.girl(), 2);
    EXPECT_EQ(d.girlsTimeline()->animationName(), "girl2_in");
    for (int c = 1; c <= D::kCategories; ++c) {
        EXPECT_EQ(d.categoryLive(c), c > 5) << c;
        EXPECT_EQ(d.categoryButton(c)->isVisible(), c > 5) << c;
    }
    EXPECT_FALSE(d.switchLive(1));
    // A tap lasts two frames: 3 s after the switch less three frames, then less one.
    r.h.advance(D::kSwitchDelay - 5 * kFrame);
    EXPECT_FALSE(d.switchLive(2));
    r.tapNode(d.girlSwitch(2));  // too early: nothing
    EXPECT_EQ(d.girl(), 2);
    EXPECT_FALSE(d.switchLive(2));
    EXPECT_LT(d.girlSwitch(2)->opacity(), 255);  // dimmed while it does not react
    r.h.advance(2 * kFrame);
    EXPECT_TRUE(d.switchLive(2));
    EXPECT_EQ(d.girlSwitch(2)->opacity(), 255);
    EXPECT_LT(d.girlSwitch(1)->opacity(), 255);

    // Girl 2's first category reacts at once after the switch.
    r.dress(6, 2);
    EXPECT_EQ(pic(d.target(6)), "DressUp/Appleditem6/2.png");

    r.tapNode(d.girlSwitch(2));
    EXPECT_EQ(d.girl(), 1);
    EXPECT_EQ(d.girlsTimeline()->animationName(), "BoyCome");
    for (int c = 1; c <= D::kCategories; ++c) EXPECT_EQ(d.categoryLive(c), c <= 5) << c;
    r.h.advance(D::kSwitchDelay - 4 * kFrame);
    EXPECT_FALSE(d.switchLive(1));
    r.h.advance(3 * kFrame);
    EXPECT_TRUE(d.switchLive(1));
}

// The category and the item go with the flight: a category tapped while it flies does not
// change which sprite it lands on or which sleeves go with it.
TEST(DressUp, AFlyingItemKeepsItsCategory) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    r.category(1);
    r.tapNode(d.smallPicture(1, 0, 2));  // shirt 2
    r.h.advance(0.2);
    r.category(5);
    ASSERT_EQ(d.category(), 5);
    r.h.advance(0.7);
    EXPECT_EQ(d.uses(1), 1);
    EXPECT_EQ(d.uses(5), 0);
    EXPECT_EQ(pic(d.target(1)), "DressUp/Appleditem1/2.png");
    EXPECT_EQ(pic(d.extraSprite(1, 0)), "DressUp/left_arm/2.png");
    EXPECT_EQ(pic(d.extraSprite(1, 1)), "DressUp/right_arm/2.png");
    EXPECT_NE(pic(d.target(5)), "DressUp/Appleditem5/2.png");

    r.take(0);  // shoe 0, with its second shoe
    EXPECT_EQ(pic(d.target(5)), "DressUp/Appleditem5/0.png");
    EXPECT_EQ(pic(d.extraSprite(5, 0)), "DressUp/shoe_g1/0.png");
}

// Shrunk for a banner, the flying item still ends on the girl.
TEST(DressUp, TheFlightEndsOnTheTargetWhenTheSceneIsShrunk) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    d.setAnchorPoint({0, 0});
    d.setScale(1, 0.8f);
    r.category(3);
    r.tapNode(d.smallPicture(3, 0, 0));
    r.h.advance(D::kFlight - 3 * kFrame);  // the tap took two frames
    eng::Node* flying = d.getChildByName("Flying");
    ASSERT_NE(flying, nullptr);
    const eng::Sprite* bag = d.target(3);
    const eng::Vec2 target = bag->parent()->convertToWorldSpace(bag->position());
    const eng::Vec2 at = d.convertToWorldSpace(flying->position());
    EXPECT_NEAR(at.x, target.x, 3);
    EXPECT_NEAR(at.y, target.y, 3);
    r.h.advance(2 * kFrame);
    EXPECT_EQ(d.getChildByName("Flying"), nullptr);
    EXPECT_EQ(d.uses(3), 1);
}

TEST(DressUp, TheRatePopupWaitsForACategoryFourArrivalAfterOneToFour) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    const eng::Vec2 rateAt = r.h.centreOf(*d.rateButton());
    // Its buttons do nothing while it is hidden (the rate button would leave for the store).
    r.h.tap(rateAt);
    EXPECT_EQ(opened(r.h), 0);
    EXPECT_FALSE(d.rateUs()->isVisible());

    for (int c : {4, 1, 2, 3}) r.dress(c);
    EXPECT_FALSE(d.rateUs()->isVisible());
    EXPECT_TRUE(d.ratePending());
    const double before = r.h.now();
    r.dress(4, 1);
    EXPECT_TRUE(d.rateUs()->isVisible());
    EXPECT_FALSE(d.ratePending());
    EXPECT_EQ(d.rateUs()->getChildByName("screen_1") != nullptr, true);
    EXPECT_EQ(count(r.h.effectsSince(before), kPopup), 1);
    EXPECT_FALSE(d.categoryButton(1)->isVisible() && d.categoryButton(1)->scaleX() > 0.5f);
    EXPECT_FLOAT_EQ(d.camera()->scaleX(), 0.01f);

    r.h.advance(1.1);  // "ani1" has brought the buttons in
    r.tapNode(d.laterButton());
    r.h.advance(kFrame);
    EXPECT_FLOAT_EQ(d.rateUs()->scaleX(), 0.01f);
    for (int c = 1; c <= D::kCategories; ++c) {
        EXPECT_EQ(d.categoryButton(c)->isVisible(), c <= 5) << c;
        EXPECT_FLOAT_EQ(d.categoryButton(c)->scaleX(), 1.0f) << c;
    }
    // Never again in this scene.
    r.dress(4, 2);
    EXPECT_FLOAT_EQ(d.rateUs()->scaleX(), 0.01f);
}

TEST(DressUp, WithoutTheGateTheRateButtonOpensTheStorePageAndBringsTheButtonsBack) {
    DressRun r(gateOff());
    r.passBanner();
    D& d = *r.d;
    for (int c : {1, 2, 3, 4}) r.dress(c);
    ASSERT_TRUE(d.rateUs()->isVisible());
    r.h.advance(1.1);
    r.tapNode(d.rateButton());
    EXPECT_EQ(opened(r.h), 1);
    EXPECT_FLOAT_EQ(d.rateUs()->scaleX(), 0.01f);
    EXPECT_TRUE(d.categoryButton(5)->isVisible());
    EXPECT_FLOAT_EQ(d.categoryButton(5)->scaleX(), 1.0f);
    // Hidden again, its place does nothing.
    r.tapNode(d.rateButton());
    EXPECT_EQ(opened(r.h), 1);
}

// Every later arrival shows the panel again; the arrival that completes both conditions
// shows the game-done panel alone; one popup sound, not ten.
TEST(DressUp, GameDoneShowsAtEveryArrivalOnceAllTenAreUsed) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    // Its buttons do nothing while it is hidden.
    r.tapNode(d.doneButton("home"));
    r.tapNode(d.doneButton("reply"));
    r.h.advance(0.6);
    ASSERT_EQ(r.h.scenesEntered().back(), kName);
    ASSERT_EQ(r.h.find(kName), &d);
    for (int c : {1, 2, 3, 5}) r.dress(c);
    r.switchTo(2);
    for (int c = 6; c <= 10; ++c) r.dress(c);
    EXPECT_FALSE(d.gameDone()->isVisible());
    r.switchTo(1);
    double before = r.h.now();
    r.dress(4);
    EXPECT_TRUE(d.gameDone()->isVisible());
    EXPECT_FALSE(d.rateUs()->isVisible());
    EXPECT_EQ(d.gameDoneTimeline() == nullptr, false);
    EXPECT_EQ(count(r.h.effectsSince(before), kPopup), 1);

    // The category buttons under the panel are shrunk away: a tap where one stood opens no strip.
    r.h.advance(1.1);
    ASSERT_FALSE(d.stripOpen());
    for (int c : {4, 1, 5}) {
        SCOPED_TRACE(c);
        r.category(c);
        EXPECT_FALSE(d.stripOpen());
        EXPECT_TRUE(d.gameDone()->isVisible());
    }

    // "reply" starts a fresh dress-up.
    r.h.advance(1.1);
    r.tapNode(d.doneButton("reply"));
    r.h.advance(0.6);
    auto* fresh = dynamic_cast<D*>(r.h.find(kName));
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, &d);
    for (int c = 1; c <= D::kCategories; ++c) EXPECT_EQ(fresh->uses(c), 0);
    EXPECT_EQ(r.h.store().getInt("HandPointerPosition"), 4);
}

TEST(DressUp, APhotoClosesTheGateHidesTheButtonsAndIsSaved) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    r.dress(1, 1);
    ASSERT_FLOAT_EQ(d.camera()->scaleX(), 1.0f);
    const fs::path pictures = fs::path(r.h.dataDir()) / "Pictures";
    r.h.touchDown(r.h.centreOf(*d.camera()));
    EXPECT_TRUE(d.photoRunning());
    EXPECT_FALSE(d.isSceneTouchEnable());
    EXPECT_FALSE(d.smallHome()->isVisible());
    EXPECT_FALSE(d.categoryButton(1)->isVisible());
    EXPECT_FALSE(d.girlSwitch(1)->isVisible());
    EXPECT_FALSE(d.soundMenu()->isVisible());
    EXPECT_EQ(count(r.h.hostMessages(), kSavePhoto), 0);
    r.h.touchUp(r.h.centreOf(*d.camera()));
    r.h.advance(3 * kFrame);
    EXPECT_FALSE(d.photoRunning());
    EXPECT_TRUE(d.isSceneTouchEnable());
    EXPECT_TRUE(d.smallHome()->isVisible());
    EXPECT_TRUE(d.girlSwitch(1)->isVisible());
    EXPECT_TRUE(d.soundMenu()->isVisible());
    for (int c = 1; c <= D::kCategories; ++c) EXPECT_EQ(d.categoryButton(c)->isVisible(), c <= 5);
    EXPECT_EQ(count(r.h.hostMessages(), kSavePhoto), 1);
    ASSERT_TRUE(fs::exists(pictures));
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
    // Only girl 1's five react after it.
    r.category(1);
    EXPECT_TRUE(d.stripOpen());
}

TEST(DressUp, UnderAHostBannerThePhotoHoldsTheSceneWithoutTheBannersStrip) {
    // As the main menu leaves it: banners allowed, so entry asks the host for one.
    DressRun r({.hostBanner = 100}, true);
    r.passBanner();
    // The host has reported its banner; shown again (as the next scene's entry asks), its
    // strip stands over the top band.
    r.h.game().host.SendMessageWithParams("showAd");
    r.h.advance(0.1);
    D& d = *r.d;
    constexpr uint32_t kStrip = 0xdfe6ee;
    const std::string screen = r.h.screenshot("screen.png");
    ASSERT_EQ(bmtest::pixelAt(screen, 320, 940), kStrip);
    r.dress(1, 1);
    r.tapNode(d.camera());
    r.h.advance(3 * kFrame);
    const std::string photo = r.h.engine().files().writablePath() + D::kPhotoFile;
    ASSERT_TRUE(fs::exists(photo));
    for (const int y : {955, 940, 900}) {
        SCOPED_TRACE(y);
        EXPECT_NE(bmtest::pixelAt(photo, 320, y), kStrip);
        EXPECT_NE(bmtest::pixelAt(photo, 320, y), 0xffffffffu);  // the photo reads
    }
}

TEST(DressUp, AFailedCaptureRestoresTheButtonsAndTheGateWithoutSavePhoto) {
    DressRun r;
    r.passBanner();
    D& d = *r.d;
    r.dress(2, 0);
    // A folder where the photo should go: the capture cannot be written.
    fs::create_directories(r.h.engine().files().writablePath() + D::kPhotoFile);
    testing::internal::CaptureStderr();
    r.tapNode(d.camera());
    r.h.advance(3 * kFrame);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(d.isSceneTouchEnable());
    EXPECT_TRUE(d.smallHome()->isVisible());
    EXPECT_TRUE(d.categoryButton(2)->isVisible());
    EXPECT_EQ(count(r.h.hostMessages(), kSavePhoto), 0);
}

// The script in tests/ plays the dress-up from the map: every category, a photo, "reply".
TEST(DressUp, TheScriptedPlayDressesBothGirlsAndSavesAPhoto) {
    std::string error;
    std::optional<eng::Script> script =
        eng::Script::load(std::string(BM_TEST_DATA) + "/../scripts/dressup_play.txt", error);
    ASSERT_TRUE(script) << error;
    bmtest::Harness h;
    h.launch();
    D* seen = nullptr;
    bool allUsed = false;
    h.engine().onFrame = [&] {
        script->apply(h.engine());
        if (auto* d = dynamic_cast<D*>(h.find(kName))) {
            if (!seen) seen = d;
            if (d == seen) {
                bool all = true;
                for (int c = 1; c <= D::kCategories; ++c) all = all && d->uses(c) >= 1;
                allUsed = allUsed || all;
            }
        }
    };
    h.advance(script->commands().back().time + 1);
    EXPECT_TRUE(allUsed);
    EXPECT_EQ(count(h.hostMessages(), kSavePhoto), 1);
    const fs::path pictures = fs::path(h.dataDir()) / "Pictures";
    ASSERT_TRUE(fs::exists(pictures));
    EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
    const auto scenes = h.scenesEntered();
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), kName), 2);  // "reply" started afresh
    auto* fresh = dynamic_cast<D*>(h.find(kName));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->uses(1), 0);
    bm::Promotion::release(h.game());
}
