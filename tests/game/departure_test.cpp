// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The departure headless: the first 2 s, a tap between "BusIn" and the hand, taps during the
// 23 s of boarding, the door and the swaying next button, the silent home button, and the
// interstitial's request left running when the boarding starts early.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "particles.h"
#include "promo/promotion.h"
#include "scenes/departure.h"
#include "sprite.h"
#include "store.h"
#include "timeline.h"

namespace {

using bm::GamePlaySceneDeparture;

const eng::Vec2 kCross{600, 130};
const char* const kName = "GamePlaySceneDeparture";
const std::string kClick = "sounds/selection.mp3";

int count(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
}

struct StopRun {
    // Started on its own (the opening at once), or faded in from another screen as the
    // clean-up's next button does (the opening 0.5 s after entry).
    explicit StopRun(bool fadeIn = false) {
        h.app();
        h.store().setBool("touchState", true);
        if (fadeIn) {
            h.start(bm::makeScreenScene<bmtest::TestScreen>("Before", h.game()));
            h.engine().replaceScene(GamePlaySceneDeparture::createScene(h.game()), 0.5);
        } else {
            h.start(GamePlaySceneDeparture::createScene(h.game()));
        }
        stop = dynamic_cast<GamePlaySceneDeparture*>(h.find(kName));
    }
    ~StopRun() { bm::Promotion::release(h.game()); }

    // Closes the big banner at 0.6 s; the opening started at 0.5 s, when the fade ended.
    void passBanner() {
        h.advance(0.6);
        h.tap(kCross);
    }
    eng::Vec2 bus() const { return h.centreOf(*stop->bus()); }

    bmtest::Harness h;
    GamePlaySceneDeparture* stop = nullptr;
};

}  // namespace

TEST(Departure, TheBusIgnoresTapsInTheFirstTwoSeconds) {
    StopRun r(true);
    ASSERT_NE(r.stop, nullptr);
    GamePlaySceneDeparture& s = *r.stop;
    r.passBanner();
    r.h.advance(2.2 - r.h.now());  // the wait has noticed the cross at 2 s; 1.7 s into the opening
    ASSERT_FALSE(s.bannerWaiting());
    EXPECT_EQ(s.mainTimeline()->animationName(), "Wait");
    const double t = r.h.now();
    r.h.tap(r.bus());
    EXPECT_FALSE(s.busReady());
    for (const std::string& e : r.h.effectsSince(t)) EXPECT_EQ(e, kClick);
    EXPECT_EQ(s.birdTimeline()->animationName(), "Bird1");
    EXPECT_EQ(s.cloudTimeline()->animationName(), "CloudMove");
    r.h.advance(0.4);
    EXPECT_TRUE(s.busReady());
    EXPECT_EQ(s.mainTimeline()->animationName(), "BusIn");
}

TEST(Departure, AnEarlyTapBoardsAtOnceAndThePoolNeverStarts) {
    StopRun r;
    GamePlaySceneDeparture& s = *r.stop;
    r.passBanner();
    r.h.advance(2.1);  // 2.7 s into the opening: after "BusIn", before the pool and the hand
    ASSERT_TRUE(s.busReady());
    const size_t before = r.h.hostMessages().size();
    r.h.tap(r.bus());
    EXPECT_FALSE(s.busReady());
    EXPECT_EQ(s.mainTimeline()->animationName(), "Sky");
    EXPECT_EQ(s.busTimeline()->animationName(), "Blink");
    EXPECT_TRUE(s.stars()->isEmitting());
    r.h.advance(5.0);
    EXPECT_EQ(s.poolTimeline()->animationName(), "");
    EXPECT_FALSE(s.hand().visible());
    // The interstitial asked for at entry is still answered: only the opening was stopped.
    const std::vector<std::string> messages = r.h.hostMessages();
    const bool interstitial = std::any_of(
        messages.begin() + static_cast<long>(before), messages.end(),
        [](const std::string& m) { return m.find("Interstitial") != std::string::npos; });
    EXPECT_TRUE(interstitial);
}

TEST(Departure, TapsDuringTheBoardingDoNothingThenTheDoorShutsAndNextSways) {
    StopRun r;
    GamePlaySceneDeparture& s = *r.stop;
    r.passBanner();
    r.h.advance(5.0);  // the hand points at the bus
    EXPECT_EQ(s.poolTimeline()->animationName(), "Pool");
    ASSERT_TRUE(s.hand().visible());
    EXPECT_NEAR(s.hand().sprite()->position().x, GamePlaySceneDeparture::busHand().x, 1.5);
    r.h.tap(r.bus());
    EXPECT_FALSE(s.hand().visible());
    const double boarded = r.h.now();
    for (double at : {1.0, 8.0, 15.0, 22.5}) {
        SCOPED_TRACE(at);
        r.h.advance(boarded + at - r.h.now());
        const double t = r.h.now();
        r.h.tap(r.bus());
        EXPECT_FALSE(s.busReady());
        EXPECT_FALSE(s.doorReady());
        EXPECT_EQ(s.mainTimeline()->animationName(), "Sky");
        for (const std::string& e : r.h.effectsSince(t)) EXPECT_EQ(e, kClick);
    }
    r.h.advance(boarded + GamePlaySceneDeparture::kBoarding + 0.05 - r.h.now());
    EXPECT_EQ(s.busTimeline()->animationName(), "Empty");
    EXPECT_FALSE(s.doorReady());
    r.h.advance(1.0);
    ASSERT_TRUE(s.doorReady());
    EXPECT_TRUE(s.hand().visible());
    EXPECT_NEAR(s.hand().sprite()->position().x, GamePlaySceneDeparture::doorHand().x, 1.5);

    const double t = r.h.now();
    r.h.tap(r.bus());
    EXPECT_FALSE(s.doorReady());
    EXPECT_FALSE(s.hand().visible());
    r.h.advance(0.1);
    EXPECT_EQ(s.busTimeline()->animationName(), "Door");
    EXPECT_FALSE(s.finished());
    r.h.advance(1.0);
    EXPECT_TRUE(s.finished());
    EXPECT_GT(s.nextButton()->numberOfRunningActions(), 0u);
    const auto played = r.h.effectsSince(t);
    EXPECT_EQ(count(played, "sounds/completion.mp3"), 1);
    EXPECT_EQ(count(played, "sounds/congratulation2.mp3"), 1);
    // A third tap on the bus does nothing more.
    const double after = r.h.now();
    r.h.tap(r.bus());
    r.h.advance(1.5);
    for (const std::string& e : r.h.effectsSince(after)) EXPECT_EQ(e, kClick);
}

// Home leaves without a click of its own; next clicks and leads to the farm-house spa.
TEST(Departure, HomeIsSilentAndNextClicks) {
    const struct {
        bool home;
        int clicks;  // the touch's, and next's own
        const char* leadsTo;
    } cases[] = {{true, 1, "MainMenu"}, {false, 2, "GamePlaySceneFarmHouseSpa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leadsTo);
        StopRun r;
        GamePlaySceneDeparture& s = *r.stop;
        const auto keep = s.shared_from_this();
        r.passBanner();
        r.h.advance(3.0);
        const double t = r.h.now();
        r.h.tap(c.home ? s.homeButton()->position() : s.nextButton()->position());
        r.h.advance(0.6);
        EXPECT_EQ(r.h.scenesEntered().back(), c.leadsTo);
        EXPECT_EQ(count(r.h.effectsSince(t), kClick), c.clicks);
    }
}
