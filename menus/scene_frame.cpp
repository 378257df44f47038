// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "scene_frame.h"

#include <cassert>

#include "action.h"
#include "engine.h"
#include "events.h"
#include "guided_steps.h"
#include "particles.h"
#include "promo/exit_menu.h"
#include "scene_file.h"
#include "sprite.h"
#include "texture.h"
#include "timeline.h"

namespace bm {

namespace {

// Z-orders among this layer's children: buttons at 1 draw over a root at its default 0, the popup
// at 4 covers the buttons, and the band at 20 stays above the effects at their default 6. Exit
// dialogs take theirs from the scene table, 30 or 100, and so end up above the band.
constexpr int kButtonZ = 1;
constexpr int kPopupZ = 4;
constexpr int kBandZ = 20;
const char* const kClick = "sounds/selection.mp3";

// Stops the actions of the node and of every node below it.
void stopActionsOfTree(eng::Node& node) {
    node.stopAllActions();
    for (const eng::NodePtr& child : node.children()) stopActionsOfTree(*child);
}

}  // namespace

// values_ is a reference into the static scene table, so it stays valid for the whole life of the
// scene; the options are the scene's own copy.
SceneFrame::SceneFrame(Game& game, SceneId id, FrameOptions options)
    : loadAd(game), values_(sceneValues(id)), options_(std::move(options)), wait_(game) {}

SceneFrame::~SceneFrame() = default;

bool SceneFrame::initFrame() {
    eng::Engine& engine = game_.engine;
    // Emptied before this scene makes its first sprite, so the textures loaded below are the ones
    // that stay cached.
    engine.textures().removeAll();

    // The accelerometer is on; no scene does anything with it.
    accel_ = std::make_shared<eng::AccelerationListener>();
    accel_->onAcceleration = [](const eng::Acceleration&) {};
    engine.events().addWithSceneGraphPriority(accel_, *this);

    listener_ = std::make_shared<eng::TouchListener>();
    listener_->swallow = true;
    listener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    // Moves and ends are converted to this layer's space like the beginning of the touch, because
    // the layer may be scaled for a banner.
    listener_->onMoved = [this](const eng::Touch& t) {
        touchMoved(convertToNodeSpace(t.location));
    };
    listener_->onEnded = [this](const eng::Touch& t) {
        touchEnded(convertToNodeSpace(t.location));
    };
    // A cancelled touch ends like a lifted finger, so a scene that lets go of something in
    // touchEnded does so in both cases.
    listener_->onCancelled = [this](const eng::Touch& t) {
        touchEnded(convertToNodeSpace(t.location));
    };
    engine.events().addWithSceneGraphPriority(listener_, *this);

    createEarlyParts();

    // The band above the design area that shows when the scene is shrunk for a banner.
    auto band = eng::Sprite::create(engine.textures(), "black.png");
    band->setName("BlackBand");
    // Anchored at its lower left corner, the band starts at y = 960, the height of the design
    // area, and extends upward from there.
    band->setAnchorPoint({0, 0});
    band->setScale(9.8f, 10);
    band->setPosition(0, 960);
    band_ = band.get();
    addChild(std::move(band), kBandZ);

    touchEffect_ = eng::ParticleSystem::create(engine, options_.touchEffect);
    // The touch effect goes through the same list as the scene's own effects and gets its parent
    // in addFrameParts. With rootAtCreation the entry skips that step, so such a scene has to add
    // the effects itself if they are to show.
    addEffect(touchEffect_, kSceneCentre, options_.touchEffectAtEntry);
    createEffects();

    eng::SceneReader& scenes = engine.scenes();
    if (options_.loadSceneFile && values_.sceneFile[0] != '\0') {
        rootHolder_ = scenes.load(values_.sceneFile);
        std::shared_ptr<eng::Timeline> timeline = scenes.loadTimeline(values_.sceneFile);
        // The plain pointer is taken before ownership moves into runTimeline. It stays null when
        // no scene file is loaded, so users of mainTimeline() must allow for nullptr.
        timeline_ = timeline.get();
        eng::runTimeline(*rootHolder_, std::move(timeline));
        if (options_.pauseAtFirstFrame) timeline_->gotoFrameAndPause(0);
    } else {
        rootHolder_ = eng::Node::create();
        rootHolder_->setName(values_.className);
        rootHolder_->setContentSize({640, 960});
    }
    // root_ keeps pointing at the root after addRoot has moved rootHolder_ into the tree.
    root_ = rootHolder_.get();
    if (options_.rootAtCreation) {
        rootHolder_->setAnchorPoint({0.5f, 0.5f});
        // A root of 640 x 960 with its anchor in the middle then covers the design area exactly:
        // 320 - 320 = 0 at the left and 480 - 480 = 0 at the bottom.
        rootHolder_->setPosition(kSceneCentre);
        addRoot();
    }
    // Comes last because the hook looks for children below root_, which is set just above.
    lookUpParts();
    return true;
}

void SceneFrame::addRejectingEdgeBox(eng::PhysicsWorld& world) {
    const eng::Engine& engine = game_.engine;
    const eng::Size visible = engine.visibleSize();
    const eng::Vec2 origin = engine.visibleOrigin();
    auto edge = eng::Node::create();
    edge->setName("EdgeBox");
    // The centre of the visible area: an origin of (0, 0) and a size of 640 x 960 give (320, 480).
    edge->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    eng::PhysicsBody::edgeBox(world, *edge, visible, 3);
    addChild(std::move(edge));
    world.onContactBegin = [](const eng::PhysicsContact&) { return false; };
    world.onContactPreSolve = [](const eng::PhysicsContact&) { return false; };
    world.onContactPostSolve = [](const eng::PhysicsContact&) {};
}

void SceneFrame::addRoot() {
    // Moving the holder out leaves it null, so a second call does nothing. onEnter relies on this
    // when it calls addRoot twice.
    if (rootHolder_) addChild(std::move(rootHolder_), options_.rootZ);
}

void SceneFrame::addEffect(std::shared_ptr<eng::ParticleSystem> effect, eng::Vec2 position,
                           AtEntry atEntry) {
    effects_.push_back({std::move(effect), position, atEntry});
}

void SceneFrame::onEnter() {
    // The first entry empties rootHolder_, and a second one would add the buttons and the popup
    // again. Scenes with rootAtCreation are exempt because their holder is already empty by now.
    assert((rootHolder_ || options_.rootAtCreation) && "a frame scene enters the stage once");

    if (options_.waitBeforePopup) wait_.setWaiting();
    if (values_.interstitial) loadInterAd(*this, nullptr);
    popup_ = BigBannerPromotion::createBigBannerPromotion(game_, nullptr, *this);
    if (popup_) {
        popup_->setName("BigBannerPromotion");
        addChild(popup_, kPopupZ);
    }
    loadBigBanner();
    setSceneScale(*this);

    // Adding the root first matters when rootZ equals the z-order of the buttons, since the order
    // of adding then decides which is drawn on top. The call after addFrameParts serves the scenes
    // without this option.
    if (options_.rootBeforeButtons) addRoot();
    if (!options_.rootAtCreation) addFrameParts();
    addRoot();

    if (values_.exitDialog) {
        if (auto dialog = exitMenu::createExitMenu(game_, nullptr, *this)) {
            dialog->setName("exitMenu");
            if (options_.exitDialogGlobalZ) dialog->setGlobalZOrder(*options_.exitDialogGlobalZ);
            exitDialog_ = dialog.get();
            addChild(std::move(dialog), values_.exitDialogZ);
        }
    }

    // Called last, so the parts added above are already children of the layer when the base class
    // runs its entry.
    loadAd::onEnter();
}

void SceneFrame::addFrameParts() {
    eng::TextureCache& textures = game_.engine.textures();
    // The position in the table wins over the option; with neither there is no home button and
    // home_ stays null.
    if (const auto home = values_.home ? values_.home : options_.homeIfNone) {
        home_ = eng::Sprite::create(textures, "home.png");
        home_->setName("Home");
        home_->setPosition(*home);
        addChild(home_, kButtonZ);
    }
    if (values_.hintHand) {
        hand_ = eng::Sprite::create(textures, "hand.png");
        hand_->setName("Hand");
        hand_->setVisible(false);
        pointer_.attach(hand_.get(), &game_.engine.trace());
        addChild(hand_, kButtonZ);
    }
    if (values_.next) {
        next_ = eng::Sprite::create(textures, "next.png");
        next_->setName("Next");
        next_->setPosition(*values_.next);
        addChild(next_, kButtonZ);
    }
    if (values_.sound) addSoundButton(*values_.sound, *this);

    for (PendingEffect& e : effects_) {
        e.effect->setPosition(e.position);
        // An effect that the scene has already put under a node of its own keeps that parent and
        // z-order; its position then counts in that parent's space.
        if (!e.effect->parent()) addChild(e.effect, options_.effectZ);
        if (e.atEntry == AtEntry::Stop) e.effect->stopSystem();
        if (e.atEntry == AtEntry::Restart) e.effect->resetSystem();
    }
}

void SceneFrame::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    opening();
}

void SceneFrame::loadBigBanner() {
    wait_.loadBigBanner(*this);
}

bool SceneFrame::onTouchBegan(const eng::Touch& touch) {
    if (!isSceneTouchEnable()) return false;
    // While the banner wait lasts, a touch is turned down before any feedback, so neither the
    // effect nor the click sound answers it.
    if (wait_.waiting()) return false;
    // Touches arrive in design coordinates; the hit tests work in this layer's space.
    const eng::Vec2 point = convertToNodeSpace(touch.location);
    touchFeedback(point);

    // A step that fires first keeps the touch: a tool lying over a button is picked up, and
    // the child's progress is not lost to the button under it.
    if (options_.targetsFirst && touchTargets(point)) return true;
    if (hits(home_.get(), point)) {
        goHome();
        return false;
    }
    if (hits(next_.get(), point)) {
        goNext();
        return false;
    }
    if (options_.targetsFirst) return true;
    // Without targetsFirst the scene's own answer decides, and a touch that hit nothing is not
    // claimed.
    return touchTargets(point).value_or(false);
}

std::optional<bool> SceneFrame::touchTargets(eng::Vec2) {
    return std::nullopt;
}

void SceneFrame::touchFeedback(eng::Vec2 point) {
    touchEffect_->setPosition(point);
    touchEffect_->resetSystem();
    if (!options_.clickSound.empty()) playEffect(options_.clickSound);
}

void SceneFrame::touchMoved(eng::Vec2) {}
void SceneFrame::touchEnded(eng::Vec2) {}

bool SceneFrame::hits(const eng::Node* node, eng::Vec2 point) const {
    return boxHolds(*this, node, point);
}

void SceneFrame::leaveTo(SceneId id, bool silent) {
    // Goes first so that no further tap can reach a button during the fade and start a second
    // change of scene.
    game_.engine.events().removeAll();
    // Step sequences may run on any node of the scene: none of them may fire during the fade.
    stopActionsOfTree(*this);
    // Must come before the click, which it would otherwise cut off.
    stopAllEffect();
    if (!silent) playEffect(kClick);
    // Made after the listeners are gone: the new scene registers its own.
    runScene(makeSceneFor(game_, id));
}

void SceneFrame::goHome() {
    leaveTo(SceneId::MainMenu, options_.silentHome);
}

void SceneFrame::goNext() {
    assert(values_.nextScene && "a scene with a next button has a next scene");
    leaveTo(*values_.nextScene);
}

}  // namespace bm
