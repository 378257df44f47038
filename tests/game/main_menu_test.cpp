// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The main menu: its two opening sequences and the teacher's loop, the music and the sound
// toggle across visits, the order of its buttons, the block while an ad or the privacy popup is
// up (and its wait that wakes the menu every second from then on), the play button, the heart
// trail, the more-apps button and the accelerometer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio.h"
#include "engine.h"
#include "events.h"
#include "main_menu_fixture.h"
#include "menu.h"
#include "menus/rss_apps_policy.h"
#include "particles.h"
#include "physics.h"
#include "promo/main_ad.h"
#include "release_config.h"
#include "timeline.h"

using bmtest::kFrame;
using bmtest::MenuRun;
using eng::Vec2;

namespace {

constexpr Vec2 kEmptyGrass{380, 180};  // no button here
constexpr Vec2 kPrivacy{560, 56};
constexpr Vec2 kSoundToggle{60, 250};
constexpr Vec2 kCross{596.63f, 803.21f};

// Down and up at once, at the current time; true if the menu took the touch (it clicks).
bool admitted(MenuRun& r, Vec2 p) {
    const int before = r.count("sounds/selection.mp3");
    r.h.touchDown(p);
    r.h.touchUp(p);
    return r.count("sounds/selection.mp3") > before;
}

std::string animationOf(const eng::Timeline* t) {
    return t ? t->animationName() : "(none)";
}

}  // namespace

TEST(MainMenu, OpeningSequencesAndTheTeachersLoopRunOnTime) {
    MenuRun r;
    r.start();
    ASSERT_NE(r.menu, nullptr);
    EXPECT_EQ(r.menu->mainTimeline()->currentFrame(), 0);
    EXPECT_FALSE(r.menu->mainTimeline()->isPlaying());
    const auto music = r.h.trace().find("music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]->fields.at("file"), "bg.mp3");
    EXPECT_EQ(music[0]->fields.at("loop"), "true");
    auto* world = r.h.scene()->component<eng::PhysicsWorld>();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->bodyCount(), 1u);  // the edge box

    struct Probe {
        double time;
        const char* title;
        const char* teacher;
        const char* cloud;
        int welcomes;
    };
    // A step that falls between two frames runs on the frame after it: 5.43 s on frame 163.
    const Probe probes[] = {
        {0.5 - kFrame, "", "", "", 0},
        {0.5, "Ani", "Breathing", "", 0},
        {4.5 - kFrame, "Ani", "Breathing", "", 0},
        {4.5, "Breathing", "Breathing", "", 1},
        {4.6 - kFrame, "Breathing", "Breathing", "", 1},
        {4.6, "Breathing", "HandMovement", "", 1},
        {5.4, "Breathing", "HandMovement", "", 1},
        {163 * kFrame, "Breathing", "HandMovement", "CloudMove", 1},
        // the teacher's loop starts again 21.43 s after the first: 21.93 s and 26.03 s
        {21.9, "Breathing", "HandMovement", "CloudMove", 1},
        {658 * kFrame, "Breathing", "Breathing", "CloudMove", 1},
        {26.0, "Breathing", "Breathing", "CloudMove", 1},
        {781 * kFrame, "Breathing", "HandMovement", "CloudMove", 1},
    };
    for (const Probe& p : probes) {
        r.h.advance(p.time - r.h.now());
        SCOPED_TRACE(p.time);
        EXPECT_EQ(animationOf(r.menu->mainTimeline()), p.title);
        EXPECT_EQ(animationOf(r.menu->teacherTimeline()), p.teacher);
        EXPECT_EQ(animationOf(r.menu->cloudTimeline()), p.cloud);
        EXPECT_EQ(r.count("sounds/welcome.mp3"), p.welcomes);
    }
    EXPECT_TRUE(r.menu->mainTimeline()->isPlaying());  // the title breathes on, looping
    EXPECT_TRUE(r.menu->cloudTimeline()->isPlaying());
}

TEST(MainMenu, SoundSwitchedOffHereKeepsTheWelcomeAndTheTogglePicture) {
    MenuRun r;
    r.start();
    r.h.advance(2.5);
    r.h.tap(kSoundToggle);
    EXPECT_FALSE(r.h.store().getBool("soundState", true));
    EXPECT_FLOAT_EQ(r.h.engine().audio().musicVolume(), 0.0f);

    // The next visit: a new menu after the fade.
    r.h.engine().replaceScene(bm::MainMenu::createScene(r.h.game()), 0.5);
    r.h.advance(0.5);
    auto* menu = dynamic_cast<bm::MainMenu*>(r.h.find("MainMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->soundToggle(), nullptr);
    EXPECT_EQ(menu->soundToggle()->normalSprite().texture()->name(), "soundOff.png");
    EXPECT_EQ(r.h.trace().find("music").size(), 1u);  // not started again
    const double shown = r.h.now();
    r.h.advance(4.5);
    EXPECT_EQ(r.count("sounds/welcome.mp3", shown), 1);
}

TEST(MainMenu, ATouchOnThePrivacyButtonOverThePlayButtonOpensOnlyThePopup) {
    MenuRun r;
    r.start();
    r.h.advance(2.5);
    r.node("MainScene/Play")->setPosition(kPrivacy.x, kPrivacy.y);
    r.h.tap(kPrivacy);
    ASSERT_NE(r.menu->privacyPopup(), nullptr);
    EXPECT_TRUE(r.menu->privacyPopup()->isOpen());
    r.h.advance(1.0);
    EXPECT_FALSE(r.h.engine().inTransition());
    EXPECT_EQ(r.h.scenesEntered(), std::vector<std::string>{"MainMenu"});
}

TEST(MainMenu, RefusesTouchesWhileAnAdShowsAndUntilThePopupHasLetGo) {
    MenuRun r;
    r.start();
    r.h.advance(2.5);
    r.h.store().setBool("isAdShowing", true);
    EXPECT_FALSE(admitted(r, kEmptyGrass));
    r.h.store().setBool("isAdShowing", false);
    EXPECT_TRUE(admitted(r, kEmptyGrass));

    // The popup's wait looks every 2 s; closed at 2.5 s, the menu wakes 1 s after the look at 4 s.
    const double opened = r.h.now();
    r.h.tap(kPrivacy);
    ASSERT_NE(r.menu->privacyPopup(), nullptr);
    EXPECT_FALSE(r.gateOpen());
    EXPECT_FALSE(admitted(r, kEmptyGrass));
    r.h.advance(opened + 2.5 - r.h.now());
    r.h.tap(kCross);
    EXPECT_FALSE(r.menu->privacyPopup()->isOpen());
    EXPECT_TRUE(r.h.store().getBool("privacyload", false));
    r.h.advance(opened + 5.0 - kFrame - r.h.now());
    EXPECT_FALSE(admitted(r, kEmptyGrass));
    r.h.advance(kFrame);
    EXPECT_TRUE(r.gateOpen());
    EXPECT_TRUE(admitted(r, kEmptyGrass));
    r.tapOn("MainScene/Play");
    r.h.advance(0.5);
    EXPECT_EQ(r.h.scenesEntered().back(), "GamePlaySceneLevelSelection");
}

TEST(MainMenu, PlayPressesTheButtonAndLeavesWithNothingListening) {
    MenuRun r;
    r.start();
    r.h.advance(2.5);
    const double at = r.h.now();
    r.tapOn("MainScene/Play");
    EXPECT_EQ(r.menu->mainTimeline()->animationName(), "Play");
    EXPECT_EQ(r.count("sounds/selection.mp3", at), 2);  // the touch's click and the button's
    EXPECT_TRUE(r.h.engine().inTransition());
    // The menu's listeners are gone; what listens is the map's, entered for the fade: its touch
    // and accelerometer listeners, its big banner's and its sound toggle's. Being a new screen,
    // the map has reopened the gate.
    EXPECT_EQ(r.h.engine().events().size(), 4u);
    EXPECT_TRUE(r.gateOpen());
    r.h.advance(0.5);
    EXPECT_EQ(r.h.scenesEntered(),
              (std::vector<std::string>{"MainMenu", "GamePlaySceneLevelSelection"}));
}

TEST(MainMenu, TheHeartTrailFollowsTheFingerAndStopsWithIt) {
    MenuRun r;
    r.start();
    r.h.advance(2.5);
    eng::ParticleSystem* trail = r.menu->heartTrail();
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(trail->isEmitting());  // stopped at entry
    r.h.touchDown(kEmptyGrass);
    r.h.frames(1);
    EXPECT_TRUE(trail->isEmitting());
    for (Vec2 p : {Vec2{400, 200}, Vec2{430, 240}, Vec2{470, 300}}) {
        r.h.touchMove(p);
        r.h.frames(1);
        EXPECT_EQ(trail->position(), p);
    }
    r.h.touchUp({470, 300});
    r.h.frames(1);
    EXPECT_FALSE(trail->isEmitting());
}

TEST(MainMenu, TheHeartTrailStopsWhenTheFingerLiftsWhicheverButtonItStartedOn) {
    // The privacy button blocks the menu during the touch that opens the popup: the menu must
    // still hear that touch end. Play leaves the menu, which then hears nothing more.
    for (const char* button : {"privacy", "play", "more apps", "note", "sound", "grass"}) {
        SCOPED_TRACE(button);
        MenuRun r;
        r.start();
        r.h.advance(bm::mainAd::kStartGate + 0.5);
        const std::string b = button;
        Vec2 p = kEmptyGrass;
        if (b == "privacy") p = r.h.centreOf(*r.menu->privacyButton());
        if (b == "play") p = r.h.centreOf(*r.node("MainScene/Play"));
        if (b == "more apps") p = r.h.centreOf(*r.node("MainScene/MoreApps"));
        if (b == "note") p = r.h.centreOf(*r.menu->panel()->privacyButton());
        if (b == "sound") p = r.h.centreOf(*r.menu->soundToggle());
        r.h.touchDown(p);
        r.h.frames(2);
        r.h.touchMove(p + Vec2{3, 3});
        r.h.frames(2);
        r.h.touchUp(p + Vec2{3, 3});
        r.h.frames(1);
        EXPECT_FALSE(r.menu->heartTrail()->isEmitting());
    }
}

TEST(MainMenu, WithoutTheGateATapOnMoreAppsOpensThePublishersPageAtOnce) {
    MenuRun r({.releaseJson = bmtest::releaseSettings(false)});
    r.start();
    r.h.advance(2.5);
    const Vec2 button = r.h.centreOf(*r.node("MainScene/MoreApps"));
    r.h.touchDown(button);
    // Down is enough: the page opens before the finger lifts.
    const auto opened = r.h.trace().find("open-url");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->fields.at("url"), r.h.game().release.publisherAppsUrl);
    EXPECT_EQ(r.count("sounds/updated/selection.mp3"), 1);
    r.h.touchUp(button);
    r.h.advance(2.5);
    EXPECT_EQ(r.h.trace().find("open-url").size(), 1u);  // once per tap
    EXPECT_EQ(r.h.scenesEntered(), std::vector<std::string>{"MainMenu"});

    // Refused while an ad shows.
    r.h.store().setBool("isAdShowing", true);
    r.h.tap(button);
    EXPECT_EQ(r.h.trace().find("open-url").size(), 1u);
}

TEST(MainMenu, TheAccelerometerIsOnAndChangesNothing) {
    MenuRun r;
    r.start();
    r.h.advance(2.5);
    eng::AccelerationListener* listener = r.menu->accelerationListener();
    ASSERT_NE(listener, nullptr);
    ASSERT_TRUE(listener->onAcceleration);
    const size_t registered = r.h.engine().events().size();
    r.h.engine().injectAcceleration(0.3f, -0.9f, 0.1f);
    r.h.advance(0.5);
    EXPECT_EQ(r.count("sounds/selection.mp3"), 0);
    EXPECT_EQ(r.h.scenesEntered(), std::vector<std::string>{"MainMenu"});
    r.h.engine().events().remove(listener);
    EXPECT_EQ(r.h.engine().events().size(), registered - 1);  // it was registered
}

TEST(MainMenu, OnceThePopupHasClosedTheMenuWakesEverySecond) {
    MenuRun r;
    r.start();
    r.h.advance(2.5);
    // The wait looks 2 s after the privacy button, wakes the menu 1 s later, then every second.
    const double woke = r.h.now() + 3.0;
    r.h.tap(kPrivacy);
    r.h.tap(kCross);
    r.h.advance(woke - r.h.now());
    ASSERT_TRUE(r.gateOpen());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        r.h.store().setBool("touchState", false);
        r.h.advance(woke + i - kFrame - r.h.now());
        EXPECT_FALSE(r.gateOpen());
        r.h.advance(kFrame);
        EXPECT_TRUE(r.gateOpen());
    }
    // A second popup opens; the wake goes on opening the gate, yet the menu under it stays shut.
    r.h.tap(kPrivacy);
    ASSERT_NE(r.menu->privacyPopup(), nullptr);
    EXPECT_TRUE(r.menu->privacyPopup()->isOpen());
    bm::RssAppsPolicy* second = r.menu->privacyPopup();
    r.h.advance(1.5);
    EXPECT_TRUE(r.gateOpen());
    // Outside the page (which takes the touches on it): the privacy button again.
    EXPECT_FALSE(admitted(r, kPrivacy));
    EXPECT_EQ(r.menu->privacyPopup(), second);
    r.h.tap(kCross);
    EXPECT_FALSE(r.menu->privacyPopup()->isOpen());
    r.h.advance(3.0);  // the second popup's own wait has looked and woken the menu too
    EXPECT_TRUE(admitted(r, kEmptyGrass));
}
