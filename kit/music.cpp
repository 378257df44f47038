// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "music.h"

#include "action.h"
#include "audio.h"
#include "engine.h"
#include "menu.h"
#include "store.h"

namespace bm {

namespace {

const char* togglePicture(bool soundOn) {
    return soundOn ? "soundOn.png" : "soundOff.png";
}

}  // namespace

Music::Music(Game& game) : musicGame_(game) {
    const eng::Store& store = musicGame_.engine.store();
    soundOn_ = store.getBool("soundState");
    effectsOn_ = store.getBool("effectState");
    // The volume belongs to the engine's audio, not to this object, so each new Music brings it
    // back in line with the stored setting.
    setbackGroundMusicVolume(soundOn_ ? 1.0f : 0.0f);
}

void Music::playbackGroundMusic(std::string_view file) {
    // A track skipped here is not remembered: toggleSound only changes the volume, so after
    // switching the sound on the caller has to ask for the music again.
    if (soundOn_) musicGame_.engine.audio().playMusic(file, true);
}

void Music::setbackGroundMusicVolume(float volume) {
    musicGame_.engine.audio().setMusicVolume(volume);
}

int Music::playEffect(std::string_view file, bool loop) {
    return musicGame_.engine.audio().playEffect(file, loop);
}

void Music::stopAllEffect() {
    musicGame_.engine.audio().stopAllEffects();
}

void Music::addSoundButton(eng::Vec2 position, eng::Node& layer) {
    eng::TextureCache& pictures = musicGame_.engine.textures();
    const char* picture = togglePicture(soundOn_);
    auto item = eng::MenuItemImage::create(
        pictures, picture, picture,
        [this, alive = std::weak_ptr<char>(alive_)](eng::MenuItemImage& sender) {
            if (!alive.expired()) menuSoundCallback(sender);
        });
    item->setPosition(position);
    auto menu = eng::Menu::create();
    // At the origin the menu adds no offset, so the item's position reads as a position in the
    // layer.
    menu->setPosition(0, 0);
    menu->addChild(item);
    // The handles are taken before the menu is moved into the layer. A second call replaces them,
    // and the earlier button's presses then fail the sender test in menuSoundCallback.
    toggleItem_ = item;
    toggleMenu_ = menu;
    layer.addChild(std::move(menu), 2);
}

void Music::toggleSound() {
    auto item = toggleItem_.lock();
    if (!item) return;
    eng::Store& store = musicGame_.engine.store();
    const bool gateOpen = store.getBool("touchState", true);
    // The squeeze runs even with the gate closed, so the press is still answered. It takes 0.4 s
    // in all, down to 0.8 and back to 1.
    item->runAction(eng::sequence({eng::eased(eng::Ease::CubicInOut, eng::scaleTo(0.2, 0.8f)),
                                   eng::eased(eng::Ease::CubicInOut, eng::scaleTo(0.2, 1.0f))}));
    if (!gateOpen) return;
    // The flip comes first because the stored value, the volume and both pictures are all derived
    // from the new state.
    soundOn_ = !soundOn_;
    store.setBool("soundState", soundOn_);
    setbackGroundMusicVolume(soundOn_ ? 1.0f : 0.0f);
    eng::TextureCache& pictures = musicGame_.engine.textures();
    item->setNormalPicture(pictures, togglePicture(soundOn_));
    item->setPressedPicture(pictures, togglePicture(soundOn_));
}

void Music::menuSoundCallback(eng::MenuItemImage& sender) {
    if (&sender == toggleItem_.lock().get()) toggleSound();
}

void Music::showSoundBtn() {
    if (auto menu = toggleMenu_.lock()) {
        menu->setVisible(true);
        menu->setEnabled(true);
    }
}

void Music::hideSoundBtn() {
    if (auto menu = toggleMenu_.lock()) {
        menu->setVisible(false);
        menu->setEnabled(false);
    }
}

eng::MenuItemImage* Music::soundToggle() const {
    return toggleItem_.lock().get();
}
eng::Menu* Music::soundMenu() const {
    return toggleMenu_.lock().get();
}

}  // namespace bm
