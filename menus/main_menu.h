// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The title screen: the scene file "MainScene" with the teacher and the clouds, the music and the
// welcome, a heart trail under the finger, and the play, more-apps, privacy and sound buttons,
// with the more-apps panel (privacy note, exit dialog) over it. Depends on the screen family, the
// engine's scene files, particles, physics and events, RssAppsPolicy and mainAd. It keeps no
// progress: everything it shares goes through the store.
#pragma once

#include <memory>

#include "screen.h"

namespace eng {
class Node;
class ParticleSystem;
class PhysicsWorld;
class Sprite;
class AccelerationListener;
class Timeline;
class TouchListener;
struct Touch;
}  // namespace eng

namespace bm {

class mainAd;
class RssAppsPolicy;

class MainMenu final : public loadAd {
public:
    static constexpr const char* kSceneFile = "MainScene";  // its node tree and timeline
    // The menu layer for a scene that carries `world` (the edge box goes into it); nothing if the
    // creation step fails.
    static std::shared_ptr<MainMenu> create(Game& game, eng::PhysicsWorld& world);
    // A scene named "MainMenu" with a physics world and one MainMenu layer.
    static eng::ScenePtr createScene(Game& game);

    explicit MainMenu(Game& game) : loadAd(game) {}
    // Creation step: drops the texture cache, builds the edge box, the touch listener, the
    // effects and "MainScene" (paused at frame 0) with the teacher's and the clouds' timelines,
    // and starts the music.
    bool init(eng::PhysicsWorld& world);

    // Entry: the sound toggle, the effects, the privacy button, the scene, then the more-apps
    // panel and the banner state.
    void onEnter() override;
    // Once shown: the teacher's endless loop and the title's opening with the welcome.
    void onEnterTransitionDidFinish() override;

    // Waits for the privacy popup to close (checks every 2 s); from then on, every second, wakes
    // the menu: clears the block, opens the gate and enables the three buttons.
    void privacyload();

    // For tests and the panel: what the tree owns, or nullptr before entry.
    eng::Node* sceneRoot() const { return root_; }
    eng::Timeline* mainTimeline() const { return mainTimeline_; }
    eng::Timeline* teacherTimeline() const { return teacherTimeline_; }
    eng::Timeline* cloudTimeline() const { return cloudTimeline_; }
    eng::Sprite* privacyButton() const { return privacyButton_.get(); }
    eng::ParticleSystem* heartTrail() const { return heartTrail_.get(); }
    mainAd* panel() const { return panel_.get(); }
    RssAppsPolicy* privacyPopup() const { return popup_.lock().get(); }
    // The accelerometer's listener (its handler does nothing); owned by the menu.
    eng::AccelerationListener* accelerationListener() const { return accelListener_.get(); }
    // Touches are refused: an ad or the privacy note is up, the popup wait has not yet woken the
    // menu, or a privacy popup is open.
    bool blocked() const;

private:
    bool onTouchBegan(const eng::Touch& touch);
    void onTouchMoved(const eng::Touch& touch);
    void onTouchEnded(const eng::Touch& touch);
    // The three buttons, tested in this order by onTouchBegan.
    void openPrivacyPopup();
    void startPlay();
    void openMoreApps();
    void wakeUp();

    std::shared_ptr<eng::TouchListener> listener_;
    std::shared_ptr<eng::AccelerationListener> accelListener_;
    std::shared_ptr<eng::ParticleSystem> heartTrail_;
    std::shared_ptr<eng::ParticleSystem> stars_;
    std::shared_ptr<eng::ParticleSystem> shine_;
    std::shared_ptr<eng::Sprite> privacyButton_;
    std::shared_ptr<eng::Node> rootHolder_;  // the scene file's tree until entry adds it
    std::shared_ptr<mainAd> panel_;
    std::weak_ptr<RssAppsPolicy> popup_;

    eng::Node* root_ = nullptr;
    eng::Timeline* mainTimeline_ = nullptr;
    eng::Node* play_ = nullptr;
    eng::Node* moreApps_ = nullptr;
    eng::Node* teacher_ = nullptr;
    eng::Timeline* teacherTimeline_ = nullptr;
    eng::Node* cloud_ = nullptr;
    eng::Timeline* cloudTimeline_ = nullptr;

    bool privacyEnabled_ = false;
    bool playEnabled_ = false;
    bool moreAppsEnabled_ = false;
    bool blocked_ = false;          // "isAdShowing" as read at the last touch
    bool waitingForPopup_ = false;  // set by the popup wait, cleared when it wakes the menu
};

}  // namespace bm
