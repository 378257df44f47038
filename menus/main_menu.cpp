// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "main_menu.h"

#include <cassert>
#include <string>

#include "action.h"
#include "engine.h"
#include "events.h"
#include "host/host_bridge.h"
#include "log.h"
#include "menus/rss_apps_policy.h"
#include "menus/scene_registry.h"
#include "particles.h"
#include "physics.h"
#include "platform.h"
#include "promo/main_ad.h"
#include "promo/parental_gate.h"
#include "release_config.h"
#include "scene_file.h"
#include "scene_parts.h"
#include "sprite.h"
#include "store.h"
#include "texture.h"
#include "timeline.h"

namespace bm {

namespace {

// The node is reachable and its bounding box (in its parent's space) holds the design point.
bool hits(const eng::Node* node, eng::Vec2 world) {
    return node && node->parent() && node->hitAt(world);
}

}  // namespace

std::shared_ptr<MainMenu> MainMenu::create(Game& game, eng::PhysicsWorld& world) {
    return makeScreen<MainMenu>(game, world);
}

eng::ScenePtr MainMenu::createScene(Game& game) {
    auto scene = eng::Scene::create();
    scene->setName("MainMenu");
    eng::PhysicsWorld& world = eng::addPhysicsWorld(*scene);
    if (auto layer = create(game, world)) {
        layer->setName("MainMenu");
        scene->addChild(std::move(layer));
    }
    return scene;
}

bool MainMenu::init(eng::PhysicsWorld& world) {
    eng::Engine& engine = game_.engine;
    engine.textures().removeAll();
    blocked_ = false;

    // The edge box keeps bodies of the scene file on screen, with room above the top edge.
    const eng::Size visible = engine.visibleSize();
    auto edge = eng::Node::create();
    edge->setName("EdgeBox");
    edge->setPosition(visible.width / 2, visible.height / 2);
    eng::PhysicsBody::edgeBox(world, *edge, {visible.width, visible.height + 200}, 3);
    addChild(std::move(edge));

    // The accelerometer is on; the menu does nothing with it.
    accelListener_ = std::make_shared<eng::AccelerationListener>();
    accelListener_->onAcceleration = [](const eng::Acceleration&) {};
    engine.events().addWithSceneGraphPriority(accelListener_, *this);

    listener_ = std::make_shared<eng::TouchListener>();
    listener_->swallow = true;
    listener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    listener_->onMoved = [this](const eng::Touch& t) { onTouchMoved(t); };
    listener_->onEnded = [this](const eng::Touch& t) { onTouchEnded(t); };
    listener_->onCancelled = [this](const eng::Touch& t) { onTouchEnded(t); };
    engine.events().addWithSceneGraphPriority(listener_, *this);

    privacyEnabled_ = playEnabled_ = moreAppsEnabled_ = true;

    heartTrail_ = eng::ParticleSystem::create(engine, "particles/playHeart.plist");
    stars_ = eng::ParticleSystem::create(engine, "particles/stars.plist");
    shine_ = eng::ParticleSystem::create(engine, "particles/shineStar.plist");

    eng::SceneReader& scenes = engine.scenes();
    rootHolder_ = scenes.load(kSceneFile);
    root_ = rootHolder_.get();
    root_->setPosition(0, 0);
    std::shared_ptr<eng::Timeline> timeline = scenes.loadTimeline(kSceneFile);
    mainTimeline_ = timeline.get();
    eng::runTimeline(*root_, std::move(timeline));
    mainTimeline_->gotoFrameAndPause(0);

    playbackGroundMusic("bg.mp3");

    play_ = sceneChild(*root_, "MENU", "Play");
    moreApps_ = sceneChild(*root_, "MENU", "MoreApps");
    teacher_ = sceneChild(*root_, "MENU", "Teacher");
    cloud_ = sceneChild(*root_, "MENU", "Cloud");
    teacherTimeline_ = runOwnTimeline(scenes, teacher_, "Teacher");
    cloudTimeline_ = runOwnTimeline(scenes, cloud_, "Cloud");
    return true;
}

void MainMenu::onEnter() {
    assert(rootHolder_ && "the main menu enters the stage once");
    // The buttons stand wholly on screen (the sound toggle, the privacy button in the corner).
    addSoundButton({60, 250}, *this);

    heartTrail_->setPosition(480, 320);
    addChild(heartTrail_, 6);
    heartTrail_->stopSystem();

    privacyButton_ = eng::Sprite::create(game_.engine.textures(), "privacybtn.png");
    privacyButton_->setName("PrivacyButton");
    privacyButton_->setPosition(560, 56);
    addChild(privacyButton_, 1);

    shine_->setPosition(290, 220);
    addChild(shine_, 6);
    stars_->setPosition(480, 320);
    addChild(stars_, 6);

    addChild(std::move(rootHolder_), 0);

    eng::Store& store = game_.engine.store();
    store.setBool("bannerAllowed", true);
    panel_ = mainAd::createmainAd(game_, nullptr, *this);
    store.setBool("isAdShowing", false);
    store.setBool("isOnMain", true);
    game_.host.SendMessageWithParams("hideAd");

    setScaleY(1);
    if (panel_) {
        panel_->setName("mainAd");
        addChild(panel_, 30);
    }
    setSceneScale(*this);

    loadAd::onEnter();
}

void MainMenu::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // The teacher breathes, waves with a sprinkle of stars, and the clouds drift on.
    runAction(eng::repeatForever(eng::sequence({
        eng::delay(0.5),
        eng::call([this] { playOn(teacherTimeline_, "Breathing", false); }),
        eng::delay(4.1),
        eng::call([this] {
            playOn(teacherTimeline_, "HandMovement", false);
            stars_->resetSystem();
        }),
        eng::delay(0.83),
        eng::call([this] { playOn(cloudTimeline_, "CloudMove", true); }),
        eng::delay(16),
    })));
    // The title comes in, then the welcome, and the title breathes from then on.
    runAction(eng::sequence({
        eng::delay(0.5),
        eng::call([this] { playOn(mainTimeline_, "Ani", false); }),
        eng::delay(4),
        eng::call([this] {
            playEffect("sounds/welcome.mp3");
            playOn(mainTimeline_, "Breathing", true);
        }),
        eng::delay(3),
    }));
}

bool MainMenu::onTouchBegan(const eng::Touch& touch) {
    blocked_ = game_.engine.store().getBool("isAdShowing", false);
    if (!isSceneTouchEnable() || blocked()) return false;

    playEffect("sounds/selection.mp3");
    heartTrail_->setPosition(convertToNodeSpace(touch.location));
    heartTrail_->resetSystem();

    // The privacy button first: it clears the play flag, so a touch on both opens only the popup.
    if (privacyEnabled_ && hits(privacyButton_.get(), touch.location)) {
        // A page from the web is a way out of the game: the grown-ups' gate comes first.
        if (!eng::isWebAddress(game_.release.privacyPolicyUrl)) {
            openPrivacyPopup();
        } else {
            ParentalGate::guard(game_, *this, "privacy-page", [this] { openPrivacyPopup(); });
            return true;
        }
    }
    if (playEnabled_ && hits(play_, touch.location)) {
        startPlay();
        return true;
    }
    if (moreAppsEnabled_ && hits(moreApps_, touch.location)) openMoreApps();
    // Claimed even when the privacy button has just blocked the menu: the trail started, so the
    // menu must hear this finger lift to stop it.
    return true;
}

void MainMenu::onTouchMoved(const eng::Touch& touch) {
    heartTrail_->setPosition(convertToNodeSpace(touch.location));
}

void MainMenu::onTouchEnded(const eng::Touch&) {
    heartTrail_->stopSystem();
}

bool MainMenu::blocked() const {
    // A second popup can open while the wait wakes the menu every second: an open popup blocks,
    // and so does the exit dialog (nothing under it answers).
    const auto popup = popup_.lock();
    return blocked_ || waitingForPopup_ || (popup && popup->isOpen()) ||
           (panel_ && panel_->isDialogOpen());
}

void MainMenu::openPrivacyPopup() {
    stopAllEffect();
    waitingForPopup_ = true;
    playEffect("sounds/selection.mp3");
    game_.host.SendMessageWithParams("hideAd");
    game_.engine.store().setBool("privacyload", false);
    if (auto popup = RssAppsPolicy::createRssAppsPolicy(game_, nullptr, *this)) {
        popup->setName("RssAppsPolicy");
        popup_ = popup;
        addChild(popup, 3);
        popup->showpolicyBg();
    }
    // Closed after the popup is made: making a popup opens the gate.
    disableSceneTouch();
    privacyEnabled_ = moreAppsEnabled_ = playEnabled_ = false;
    privacyload();
}

void MainMenu::startPlay() {
    stopAllEffect();
    // Every listener goes, so this finger's lift is never heard: the trail stops now.
    heartTrail_->stopSystem();
    game_.engine.events().removeAll();
    disableSceneTouch();
    playOn(mainTimeline_, "Play", false);
    playEffect("sounds/selection.mp3");
    shine_->resetSystem();
    runScene(makeSceneFor(game_, SceneId::LevelSelection));
}

void MainMenu::openMoreApps() {
    const std::string& url = game_.release.publisherAppsUrl;
    auto open = [this, url] {
        stopAllEffect();
        playEffect("sounds/updated/selection.mp3");
        if (!url.empty()) game_.engine.platform().openUrl(url);
    };
    // Nothing to open: the button only clicks, as it always did.
    if (url.empty()) {
        open();
    } else {
        ParentalGate::guard(game_, *this, "more-apps", std::move(open));
    }
}

void MainMenu::privacyload() {
    waitingForPopup_ = true;
    const bool closed = game_.engine.store().getBool("privacyload", false);
    if (!closed) {
        runAction(eng::sequence({eng::delay(2), eng::call([this] { privacyload(); })}));
        return;
    }
    // From now on, every second for as long as the menu is shown.
    runAction(eng::repeatForever(eng::sequence({eng::delay(1), eng::call([this] { wakeUp(); })})));
}

void MainMenu::wakeUp() {
    // The dialog keeps the gate closed; its closing reopens it.
    if (panel_ && panel_->isDialogOpen()) return;
    waitingForPopup_ = false;
    enableSceneTouch();
    moreAppsEnabled_ = playEnabled_ = privacyEnabled_ = true;
}

}  // namespace bm
