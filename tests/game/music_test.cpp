// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The sound service: what construction reads, the music that only starts with the sound on,
// effects that play regardless, and the toggle with its press and its gate rule.
#include <gtest/gtest.h>

#include <string>

#include "audio.h"
#include "harness.h"
#include "menu.h"
#include "store.h"

using namespace eng;

namespace {

// Used both to place the toggle and to tap it, so a tap in these tests lands on the button
// wherever this point is moved.
constexpr Vec2 kToggle{580, 830};

// The tests tell the on state from the off state by the texture name of the item's normal sprite.
std::string picture(const MenuItemImage& item) {
    return item.normalSprite().texture()->name();
}

}  // namespace

// The settings are stored before the screen starts, because the volume and the on state are
// checked as construction left them, with no toggle pressed.
TEST(Music, ConstructionFollowsTheStoredSoundSetting) {
    const struct {
        bool stored;
        float volume;
        bool musicStarts;
    } cases[] = {{true, 1.0f, true}, {false, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        bmtest::Harness h;
        h.store().setBool("soundState", c.stored);
        h.store().setBool("effectState", true);
        bmtest::TestScreen& screen = h.startTestScreen();
        EXPECT_EQ(screen.soundOn(), c.stored);
        EXPECT_TRUE(screen.effectsOn());
        EXPECT_FLOAT_EQ(h.engine().audio().musicVolume(), c.volume);
        screen.playbackGroundMusic("bg.mp3");
        // With the sound off, the request must leave no music record at all; a track started at
        // volume zero would fail here.
        EXPECT_EQ(h.trace().find("music").size(), c.musicStarts ? 1u : 0u);
        // Effects play whatever the setting says.
        EXPECT_GT(screen.playEffect("sounds/selection.mp3"), 0);
        // Counting from time 0 also shows that building the screen and asking for music played no
        // effect.
        EXPECT_EQ(h.effectsSince(0), std::vector<std::string>{"sounds/selection.mp3"});
    }
}

// The four rows cross the gate with the stored sound. With the gate closed, soundAfter equals
// soundBefore, while the press animation is still expected.
TEST(Music, TheTogglePressesAlwaysAndSwitchesOnlyWithTheGateOpen) {
    const struct {
        bool gateOpen;
        bool soundBefore;
        bool soundAfter;
        const char* pictureAfter;
    } cases[] = {
        {true, true, false, "soundOff.png"},
        {true, false, true, "soundOn.png"},
        {false, true, true, "soundOn.png"},
        {false, false, false, "soundOff.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gateOpen ? "gate open, " : "gate closed, ") +
                     (c.soundBefore ? "sound on" : "sound off"));
        bmtest::Harness h;
        h.store().setBool("soundState", c.soundBefore);
        bmtest::TestScreen& screen = h.startTestScreen();
        screen.addSoundButton(kToggle, screen);
        MenuItemImage* toggle = screen.soundToggle();
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(screen.soundMenu()->localZOrder(), 2);
        EXPECT_EQ(picture(*toggle), c.soundBefore ? "soundOn.png" : "soundOff.png");
        EXPECT_FALSE(toggle->normalSprite().texture()->isPlaceholder());
        // The gate closes only after the toggle is built and its first picture checked, so both
        // kinds of row start alike.
        if (!c.gateOpen) screen.disableSceneTouch();

        h.touchDown(kToggle);
        h.frames(1);
        h.touchUp(kToggle);  // the press starts here
        h.advance(0.2);
        // The button is small 0.2 s after the release and full size again 0.2 s later. Both checks
        // run for closed-gate rows too, and the setting is read only once the press is over.
        EXPECT_FLOAT_EQ(toggle->scaleX(), 0.8f);
        h.advance(0.2);
        EXPECT_FLOAT_EQ(toggle->scaleX(), 1.0f);

        EXPECT_EQ(h.store().getBool("soundState"), c.soundAfter);
        EXPECT_EQ(screen.soundOn(), c.soundAfter);
        EXPECT_FLOAT_EQ(h.engine().audio().musicVolume(), c.soundAfter ? 1.0f : 0.0f);
        EXPECT_EQ(picture(*toggle), c.pictureAfter);
        // The pressed sprite must change along with the normal one, or a finger held on the button
        // would show the old state.
        EXPECT_EQ(toggle->pressedSprite().texture()->name(), c.pictureAfter);
    }
}

TEST(Music, AHiddenToggleIgnoresTapsUntilShownAgain) {
    bmtest::Harness h;
    h.store().setBool("soundState", true);
    bmtest::TestScreen& screen = h.startTestScreen();
    screen.hideSoundBtn();  // before the toggle exists: nothing to hide
    screen.addSoundButton(kToggle, screen);
    screen.hideSoundBtn();
    EXPECT_FALSE(screen.soundMenu()->isVisible());
    EXPECT_FALSE(screen.soundMenu()->isEnabled());
    h.tap(kToggle);
    EXPECT_TRUE(h.store().getBool("soundState"));
    screen.showSoundBtn();
    EXPECT_TRUE(screen.soundMenu()->isVisible());
    // The same tap at the same point now switches the sound, so the earlier one failed because of
    // the hiding and not because it missed.
    h.tap(kToggle);
    EXPECT_FALSE(h.store().getBool("soundState"));
}
