// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The interstitial overlay: what it puts up at once, and when it asks for the interstitial, ends
// its loading state and goes, for each use case.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "menu.h"
#include "progress_timer.h"
#include "sprite.h"
#include "store.h"

using namespace eng;

namespace {

constexpr double kFrame = 1.0 / 30.0;
// Differs from the requestAdMobInterstitial message that goes out as soon as the overlay is put
// up; this one follows later, at a time set by the use case.
const std::string kAsk =
    R"({"calling_method_name":"loadAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})";

int timesSent(const bmtest::Harness& h, const std::string& message) {
    int n = 0;
    for (const std::string& m : h.hostMessages()) n += m == message;
    return n;
}

}  // namespace

TEST(Interstitial, PutsUpTheOverlayAtOnce) {
    bmtest::Harness h;
    bmtest::TestScreen& screen = h.startTestScreen();
    // Starts away from 1 so that the check for full scale below can only pass if loadInterAd
    // resets it.
    screen.setScaleY(0.8f);
    auto menu = Menu::create();
    screen.addChild(menu);
    screen.loadInterAd(screen, menu.get());

    Sprite* overlay = screen.interstitialOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parent(), &screen);
    EXPECT_EQ(overlay->localZOrder(), 9);
    EXPECT_EQ(overlay->texture()->name(), "promotion/Adloading/bg.png");
    EXPECT_FALSE(overlay->texture()->isPlaceholder());
    ProgressTimer* bar = screen.interstitialBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parent(), overlay);
    EXPECT_EQ(bar->position(), (Vec2{320, 480 - 960 * 0.34f}));
    EXPECT_FLOAT_EQ(bar->percentage(), 0);
    EXPECT_FALSE(bar->sprite()->texture()->isPlaceholder());
    // The strip comes first and the bar second. The count is asserted before index 0 is read,
    // since an empty list would make that read invalid.
    ASSERT_EQ(overlay->children().size(), 2u);
    const Sprite* strip = dynamic_cast<const Sprite*>(overlay->children()[0].get());
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->texture()->name(), "promotion/Adloading/strip.png");
    EXPECT_FALSE(strip->texture()->isPlaceholder());

    EXPECT_FLOAT_EQ(screen.scaleY(), 1.0f);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_TRUE(h.store().getBool("isOnLoading"));
    // The default is true, so a key that was never written fails here: false has to have been
    // stored.
    EXPECT_FALSE(h.store().getBool("BigBannerload", true));
    EXPECT_EQ(
        h.hostMessages(),
        (std::vector<std::string>{
            R"({"calling_method_name":"hideAd"})",
            R"({"calling_method_name":"requestAdMobInterstitial","calling_method_params":{"bundleid":"loadADMob"}})"}));

    testing::internal::CaptureStderr();
    // No use case is stored in this test, so the launch defaults apply, and with them the overlay
    // is gone after 6.2 s.
    h.advance(6.2);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen.interstitialOverlay(), nullptr);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(h.store().getBool("BigBannerload"));
}

TEST(Interstitial, EachUseCaseAsksLoadsAndGoesOnTime) {
    // Except in use case 3, loading ends at load + 1 s and the overlay goes 0.2 s later. The bar
    // starts after 1 s and fills over load seconds, so with load 5 it is half full at 1 + 2.5 =
    // 3.5. In use case 1 the message is sent only at 8.0, long after the overlay went at 3.2. Use
    // case 3 follows fixed short times and ignores its load of 5.
    const struct {
        int useCase, load, show;
        double ask;      // "loadAdMobInterstitial" sent
        double loaded;   // "isOnLoading" false
        double gone;     // overlay removed, "BigBannerload" true
        double halfBar;  // when the bar is half full; 0: it never moves
    } cases[] = {
        {2, 5, 1, 6.0, 6.0, 6.2, 3.5},  // the launch defaults
        {1, 2, 3, 8.0, 3.0, 3.2, 2.0},
        {3, 5, 1, 0.2, 0.4, 0.4, 0},
        {7, 4, 0, 5.0, 5.0, 5.2, 3.0},  // unknown: as use case 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("use case " + std::to_string(c.useCase));
        bmtest::Harness h;
        bmtest::TestScreen& screen = h.startTestScreen();
        h.store().setInt("useCase", c.useCase);
        // All three settings are stored before loadInterAd is called, so that they are in place
        // whenever the overlay's timing reads them.
        h.store().setInt("load", c.load);
        h.store().setInt("show", c.show);
        testing::internal::CaptureStderr();
        screen.loadInterAd(screen, nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("AD: unknown interstitial use case 7") != std::string::npos,
                  c.useCase == 7);
        // Shares ownership of the bar, because its percentage is still read after the overlay, its
        // parent, has been removed.
        const std::shared_ptr<Node> bar = screen.interstitialBar()->shared_from_this();

        // Just before and at each moment; the state follows from the three marks.
        std::vector<double> times = {c.ask - kFrame,  c.ask,  c.loaded - kFrame, c.loaded,
                                     c.gone - kFrame, c.gone, c.gone + 2.0};
        if (c.halfBar > 0) times.push_back(c.halfBar);
        // Time can only move forward, and the marks are not in order as listed: in use case 1 the
        // message at 8.0 comes after every other moment.
        std::sort(times.begin(), times.end());
        const double start = h.now();
        for (double t : times) {
            testing::internal::CaptureStderr();
            // Each step is worked out from the common start, so frame rounding in one step does
            // not add up over the later ones. Marks that coincide give a step of about zero.
            h.advance(start + t - h.now());
            testing::internal::GetCapturedStderr();
            SCOPED_TRACE(t);
            auto reached = [&](double mark) { return t >= mark - 1e-6; };
            // Compared as a count, so a message sent a second time fails as well as one sent early
            // or late.
            EXPECT_EQ(timesSent(h, kAsk), reached(c.ask) ? 1 : 0);
            EXPECT_EQ(h.store().getBool("isOnLoading"), !reached(c.loaded));
            EXPECT_EQ(screen.interstitialOverlay() == nullptr, reached(c.gone));
            EXPECT_EQ(h.store().getBool("BigBannerload"), reached(c.gone));
            const float percent = static_cast<ProgressTimer&>(*bar).percentage();
            if (c.halfBar == 0) {
                EXPECT_FLOAT_EQ(percent, 0);
            } else if (t == c.halfBar) {
                // The exact comparison with halfBar works because t is a copy of that same value,
                // put in the list above.
                EXPECT_NEAR(percent, 50, 0.01);
            }
        }
    }
}
