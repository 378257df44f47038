// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The sound service every screen and popup carries as a second base: effects and background music
// through the engine's audio, the stored sound setting, and the sound toggle button. Depends on
// the engine's audio, store and menu, and game.h. It does not start the music by itself.
#pragma once

#include <memory>
#include <string_view>

#include "game.h"
#include "geometry.h"

namespace eng {
class Menu;
class MenuItemImage;
class Node;
}  // namespace eng

namespace bm {

class Music {
public:
    // Reads "soundState" and "effectState" (false when absent) and sets the music volume to 1
    // when the sound is on, else 0.
    explicit Music(Game& game);
    virtual ~Music() = default;
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Starts the file as looping background music when the sound is on; otherwise nothing.
    void playbackGroundMusic(std::string_view file);
    // Sets the background-music volume, 0 to 1.
    void setbackGroundMusicVolume(float volume);
    // Plays an effect at full gain, whatever the sound setting; returns its id (0: none plays).
    int playEffect(std::string_view file, bool loop = false);
    // Stops every playing effect.
    void stopAllEffect();

    // Builds the sound toggle at `position` (design units) in a one-item menu added to `layer`
    // at z-order 2; the layer's tree owns both.
    void addSoundButton(eng::Vec2 position, eng::Node& layer);
    // The toggle's press: a squeeze of the button, and when the scene-touch gate is open, the
    // music switched off (volume 0) or on (volume 1) with its stored setting and picture.
    void toggleSound();
    // Runs toggleSound when the sender is this object's toggle.
    void menuSoundCallback(eng::MenuItemImage& sender);
    // Shows and enables, or hides and disables, the toggle's menu (nothing before addSoundButton).
    void showSoundBtn();
    void hideSoundBtn();

    bool soundOn() const { return soundOn_; }
    bool effectsOn() const { return effectsOn_; }  // kept as read; nothing consults it
    // The toggle and its menu once built, else nullptr (the layer's tree owns them).
    eng::MenuItemImage* soundToggle() const;
    eng::Menu* soundMenu() const;

private:
    Game& musicGame_;
    bool soundOn_ = false;
    bool effectsOn_ = false;
    std::weak_ptr<eng::MenuItemImage> toggleItem_;
    std::weak_ptr<eng::Menu> toggleMenu_;
    // The toggle's callback holds this weakly: a toggle left in another layer goes quiet when
    // this object is gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace bm
