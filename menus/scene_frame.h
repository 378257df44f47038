// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The frame every mini-game scene and the level selection are built on: the creation steps, the
// entry with its promotional hooks in their fixed order, the head of every touch, and leaving a
// scene along the chain. Depends on the screen family, the big banner, the exit-dialog object and
// the scene registry (the per-scene values and the scenes it leads to). A scene adds only its own
// parts through the hooks; the frame keeps no progress and handles no key.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "hint_hand.h"
#include "menus/scene_registry.h"
#include "physics.h"
#include "promo/big_banner_promotion.h"
#include "screen.h"

namespace eng {
class AccelerationListener;
class Node;
class ParticleSystem;
class Sprite;
class Timeline;
class TouchListener;
struct Touch;
}  // namespace eng

namespace bm {

// The middle of the design area, where most scenes place their effects at entry.
inline constexpr eng::Vec2 kSceneCentre{320, 480};

// The factory of a frame scene that lives in a physics world (the dress-up): a new scene with a
// world, holding the layer T::create(game, world) makes, both named `name`.
template <class T>
eng::ScenePtr makePhysicsFrameScene(const std::string& name, Game& game) {
    auto scene = eng::Scene::create();
    scene->setName(name);
    eng::PhysicsWorld& world = eng::addPhysicsWorld(*scene);
    if (auto layer = T::create(game, world)) {
        layer->setName(name);
        scene->addChild(std::move(layer));
    }
    return scene;
}

// What the entry does with an effect once it is placed.
enum class AtEntry { Run, Stop, Restart };

// How a scene deviates from the frame's common behaviour.
struct FrameOptions {
    // The scene's targets are tested before home and next: a step that fires claims the touch
    // and the buttons are not tested; otherwise home and next are, and a touch that hits neither
    // is claimed so that its moves and its end arrive.
    bool targetsFirst = false;
    bool silentHome = false;         // the home button leaves without the click sound
    bool pauseAtFirstFrame = false;  // the main timeline is paused at frame 0 at creation
    bool waitBeforePopup = false;    // the banner-wait flag is set at entry before the popup
    int rootZ = 0;                   // z-order of the scene root
    bool rootBeforeButtons = false;  // entry adds the root before the buttons (they draw over it)
    // The root is added at creation at the design centre with anchor (0.5, 0.5), and entry adds
    // no buttons, hint hand or effects (a scene with buttons of its own made at creation).
    bool rootAtCreation = false;
    int effectZ = 6;                                 // z-order of the particle effects
    std::optional<float> exitDialogGlobalZ = 10.0f;  // none: the exit-dialog object keeps its own
    bool loadSceneFile = true;  // false: an empty root and no timeline (the scene draws its own)
    std::optional<eng::Vec2> homeIfNone;  // a home button where the values have none
    std::string touchEffect = "particles/click_1.plist";  // the touch-feedback effect
    AtEntry touchEffectAtEntry = AtEntry::Stop;
    std::string clickSound = "sounds/selection.mp3";  // after the effect; "" for none
};

class SceneFrame : public loadAd {
public:
    SceneFrame(Game& game, SceneId id, FrameOptions options = {});
    ~SceneFrame() override;

    // Entry: interstitial, big banner, banner wait, banner scaling, buttons, sound toggle,
    // effects, scene root, exit-dialog object, then the engine's own entry.
    void onEnter() override;
    // Runs the scene's opening once the entry transition has finished.
    void onEnterTransitionDidFinish() override;

    // The scene's banner wait: sets the flag and clears it once the popup's cross has been
    // tapped (looked at every 2 s, an action on this layer).
    void loadBigBanner();
    bool bannerWaiting() const { return wait_.waiting(); }

    // Leaves for a new scene of `id`: every listener removed, the actions of this layer and of
    // every node below it and all sound effects stopped, the click played (unless `silent`),
    // then the 0.5 s fade.
    void leaveTo(SceneId id, bool silent = false);
    // The home and next buttons' leaving.
    void goHome();
    void goNext();

    // For tests and scenes: what the tree owns, or nullptr.
    SceneId sceneId() const { return values_.id; }
    const SceneValues& values() const { return values_; }
    const FrameOptions& options() const { return options_; }
    eng::Node* sceneRoot() const { return root_; }
    eng::Timeline* mainTimeline() const { return timeline_; }
    eng::Sprite* homeButton() const { return home_.get(); }
    eng::Sprite* nextButton() const { return next_.get(); }
    eng::Sprite* hintHand() const { return hand_.get(); }
    // The hint hand's pointing and its one bob (does nothing in scenes without a hand).
    HintHand& hand() { return pointer_; }
    const HintHand& hand() const { return pointer_; }
    // The touch areas of the steps ready now: what a tap fires on, or where a held tool works.
    // Wherever the hand shows while one is ready, its fingertip lies in one of them.
    virtual std::vector<const eng::Node*> readyTargets() const { return {}; }
    eng::ParticleSystem* touchEffect() const { return touchEffect_.get(); }
    eng::Sprite* blackBand() const { return band_; }
    BigBannerPromotion* bigBanner() const { return popup_.get(); }
    eng::Node* exitDialog() const { return exitDialog_; }
    eng::AccelerationListener* accelerationListener() const { return accel_.get(); }
    eng::TouchListener* touchListener() const { return listener_.get(); }

protected:
    // The frame's creation step; the scene's init calls it. False only if the layer fails.
    bool initFrame();
    // What the entry adds of the frame's own: buttons, hint hand, sound toggle, effects.
    void addFrameParts();
    void addRoot();
    // Keeps the scene's physics world still: a static edge box the size of the visible area
    // (walls 3 thick) on a node "EdgeBox" at its centre, and contact hooks that reject every
    // contact.
    void addRejectingEdgeBox(eng::PhysicsWorld& world);

    // Hooks, each run once at its place in creation or entry; all default to nothing.
    // Before the black band (the level selection's pick effect).
    virtual void createEarlyParts() {}
    // Step 6 of creation: the scene's own effects (register them with addEffect).
    virtual void createEffects() {}
    // After the scene file: the named children and their own timelines.
    virtual void lookUpParts() {}
    // After the entry transition: the scene's opening sequence.
    virtual void opening() {}

    // The scene's own targets at the touch point (this layer's space). Nothing when none was
    // hit; otherwise whether the scene wants the rest of the touch.
    virtual std::optional<bool> touchTargets(eng::Vec2 point);
    // The feedback of an admitted touch: the effect moved and restarted, then the click.
    virtual void touchFeedback(eng::Vec2 point);
    virtual void touchMoved(eng::Vec2 point);
    virtual void touchEnded(eng::Vec2 point);

    // An effect the entry places at `position`, adds at z-order 6, then runs on, stops or
    // restarts as `atEntry` says.
    void addEffect(std::shared_ptr<eng::ParticleSystem> effect, eng::Vec2 position,
                   AtEntry atEntry);
    // Whether the node's bounding box, in its parent's space, holds the point of this layer.
    bool hits(const eng::Node* node, eng::Vec2 point) const;

private:
    bool onTouchBegan(const eng::Touch& touch);

    struct PendingEffect {
        std::shared_ptr<eng::ParticleSystem> effect;
        eng::Vec2 position;
        AtEntry atEntry;
    };

    const SceneValues& values_;
    FrameOptions options_;
    BigBannerWait wait_;
    std::shared_ptr<eng::TouchListener> listener_;
    std::shared_ptr<eng::AccelerationListener> accel_;
    std::shared_ptr<eng::ParticleSystem> touchEffect_;
    std::vector<PendingEffect> effects_;
    std::shared_ptr<eng::Node> rootHolder_;  // the scene file's tree until entry adds it
    std::shared_ptr<BigBannerPromotion> popup_;
    std::shared_ptr<eng::Sprite> home_;
    std::shared_ptr<eng::Sprite> next_;
    std::shared_ptr<eng::Sprite> hand_;
    HintHand pointer_;
    eng::Node* root_ = nullptr;
    eng::Timeline* timeline_ = nullptr;
    eng::Sprite* band_ = nullptr;
    eng::Node* exitDialog_ = nullptr;
};

}  // namespace bm
