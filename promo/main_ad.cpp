// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "main_ad.h"

#include "action.h"
#include "engine.h"
#include "events.h"
#include "host/host_bridge.h"
#include "menu.h"
#include "platform.h"
#include "scene_file.h"
#include "store.h"
#include "timeline.h"
#include "trace.h"

namespace bm {

namespace {

constexpr int kBackKeyPriority = 3;    // after every scene-graph listener
constexpr float kDialogTextLift = 80;  // "Sprite_1" sits this much lower in the file
// The note and the dialog draw over everything the menu shows, its privacy popup included. The
// panel's own touch listener stays at the menu's level: as the menu's last child it still hears
// before the popup's page view.
constexpr float kPanelZ = 20;
constexpr float kDialogZ = 20;

}  // namespace

std::shared_ptr<mainAd> mainAd::createmainAd(Game& game, eng::Menu* menu, eng::Node& owner) {
    return makeScreen<mainAd>(game, menu, owner);
}

mainAd::~mainAd() {
    if (keyListener_) game_.engine.events().remove(keyListener_.get());
}

bool mainAd::init(eng::Menu* menu, eng::Node& owner) {
    owner_ = owner.weak_from_this();
    if (menu) menu_ = std::static_pointer_cast<eng::Menu>(menu->shared_from_this());
    eng::Store& store = game_.engine.store();
    onMain_ = store.getBool("isOnMain", false);

    touchListener_ = std::make_shared<eng::TouchListener>();
    touchListener_->swallow = true;
    touchListener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    game_.engine.events().addWithSceneGraphPriority(touchListener_, *this);

    store.setBool("isAdShowing", false);
    firstTime_ = true;
    modalOpen_ = false;
    dialogOpen_ = false;
    flagA_ = false;
    flagB_ = true;

    eng::SceneReader& scenes = game_.engine.scenes();
    eng::NodePtr root = scenes.load("mainAdPort");
    root->setPosition(320, 480);
    root->setAnchorPoint({0.5f, 0.5f});
    root->setGlobalZOrder(kPanelZ);
    std::shared_ptr<eng::Timeline> timeline = scenes.loadTimeline("mainAdPort");
    panelTimeline_ = timeline.get();
    eng::runTimeline(*root, std::move(timeline));
    panelTimeline_->gotoFrameAndPause(0);
    panelRoot_ = root.get();
    addChild(std::move(root), 0);

    ad_ = panelRoot_->getChildByName("ad");
    newImg_ = panelRoot_->getChildByName("newImg");
    privacyBtn_ = panelRoot_->getChildByName("privacyBtn");
    if (eng::Node* modal = panelRoot_->getChildByName("modal")) {
        cross_ = modal->getChildByName("cross");
        link_ = modal->getChildByName("link");
        btnOk_ = modal->getChildByName("btnOk");
    }
    if (link_) link_->setPosition(link_->position() + eng::Vec2{6, 0});
    for (eng::Node* slot : {ad_, newImg_}) {
        if (!slot) continue;
        slot->setVisible(false);
        slot->setOpacity(0);
    }

    // The start: busy with the gate closed, both let go after 4 s (the gate stays closed if the
    // exit dialog has come up by then; its closing reopens it).
    busy_ = true;
    disableSceneTouch();
    runAction(eng::sequence({eng::delay(kStartGate), eng::call([this] {
                                 busy_ = false;
                                 if (!dialogOpen_) enableSceneTouch();
                             })}));
    busy_ = true;
    modalClosedByKey_ = false;
    loadDefault2();
    return true;
}

void mainAd::loadDefault2() {
    enableSceneTouch();
    firstTime_ = false;
    busy_ = false;
    dialogOpen_ = false;

    keyListener_ = std::make_shared<eng::KeyListener>();
    keyListener_->onBack = [weak = std::weak_ptr<eng::Node>(weak_from_this()), this] {
        // A fixed-priority listener outlives scenes: only a live panel on stage hears it.
        if (auto self = weak.lock(); self && self->isRunning()) onBackKey();
    };
    game_.engine.events().addWithFixedPriority(keyListener_, kBackKeyPriority);

    eng::SceneReader& scenes = game_.engine.scenes();
    eng::NodePtr root = scenes.load("exitMenu");
    root->setPosition(320, 480);
    root->setAnchorPoint({0.5f, 0.5f});
    root->setGlobalZOrder(kDialogZ);
    std::shared_ptr<eng::Timeline> timeline = scenes.loadTimeline("exitMenu");
    dialogTimeline_ = timeline.get();
    eng::runTimeline(*root, std::move(timeline));
    dialogTimeline_->gotoFrameAndPause(0);
    dialogRoot_ = root.get();
    addChild(std::move(root), 0);

    text_ = dialogRoot_->getChildByName("text");
    if (text_) {
        if (eng::Node* picture = text_->getChildByName("Sprite_1"))
            picture->setPosition(picture->position() + eng::Vec2{0, kDialogTextLift});
        yes_ = text_->getChildByName("yes");
        no_ = text_->getChildByName("no");
    }
}

bool mainAd::hits(const eng::Node* node, eng::Vec2 world) const {
    return node && node->parent() && node->hitAt(world);
}

bool mainAd::onTouchBegan(const eng::Touch& touch) {
    if (busy_) return false;
    game_.engine.trace().debug("inside promotion classs touch");
    const eng::Vec2 p = touch.location;
    // A closed gate or an open dialog leaves only the dialog's two buttons live.
    if (!isSceneTouchEnable() || dialogOpen_) {
        testDialogButtons(p);
        return false;
    }
    if (privacyBtn_ && privacyBtn_->isVisible() && hits(privacyBtn_, p)) {
        openModal();
        return false;
    }
    if (privacyBtn_ && !privacyBtn_->isVisible() && (hits(cross_, p) || hits(btnOk_, p))) {
        closeModal();
        return false;
    }
    testDialogButtons(p);
    return false;
}

void mainAd::openModal() {
    disableSceneTouch();
    privacyBtn_->setVisible(false);
    if (link_) link_->setVisible(true);
    panelTimeline_->play("policyInComing", false);
    game_.engine.store().setBool("isAdShowing", true);
    modalOpen_ = true;
    reopenGateLater(false);
}

void mainAd::closeModal() {
    disableSceneTouch();
    applyPrivacyButtonRule();
    if (link_) link_->setVisible(false);
    modalOpen_ = false;
    panelTimeline_->play("policyOutGoing", false);
    reopenGateLater(true);
}

void mainAd::onBackKey() {
    // Once only: a hidden privacy button means the note may be up, so the key closes it first.
    if (privacyBtn_ && !privacyBtn_->isVisible() && !modalClosedByKey_) {
        modalClosedByKey_ = true;
        privacyBtn_->setVisible(true);
        applyPrivacyButtonRule();
        disableSceneTouch();
        modalOpen_ = false;
        if (link_) link_->setVisible(false);
        panelTimeline_->play("policyOutGoing", false);
        reopenGateLater(true);
        return;
    }
    if (!dialogOpen_)
        openDialog();
    else
        closeDialog(false);
}

void mainAd::openDialog() {
    // While the dialog shows the gate stays closed: a reopen still pending from an earlier
    // closing must not open it under the dialog.
    stopActionByTag(kReopenTag);
    if (!modalOpen_) {
        dialogTimeline_->play("exitIn", false);
        dialogOpen_ = true;
        game_.host.SendMessageWithParams("hideAd");
    }
    applyPrivacyButtonRule();
    modalOpen_ = false;
    panelTimeline_->play("policyOutGoing", false);
    disableSceneTouch();
    setMenuEnabled(false);
}

void mainAd::closeDialog(bool alwaysHideBanner) {
    dialogOpen_ = false;
    loadingSnapshot_ = game_.engine.store().getBool("isOnLoading", false);
    if (alwaysHideBanner || onMain_ || loadingSnapshot_) game_.host.SendMessageWithParams("hideAd");
    reopenGateLater(false);
    dialogTimeline_->play("exitOut", false);
}

void mainAd::testDialogButtons(eng::Vec2 world) {
    // Only an open dialog that has finished coming in answers: closed or moving, its buttons
    // may stand anywhere (a shrunk scene moves them into reach).
    if (!text_ || !isDialogShown()) return;
    if (hits(no_, world)) {
        closeDialog(true);
        return;
    }
    if (hits(yes_, world)) game_.engine.platform().exitGame(0);
}

void mainAd::applyPrivacyButtonRule() {
    if (privacyBtn_) privacyBtn_->setVisible(!(!flagA_ && flagB_));
}

bool mainAd::isDialogShown() const {
    return dialogOpen_ && dialogTimeline_ && dialogTimeline_->animationName() == "exitIn" &&
           !dialogTimeline_->isPlaying();
}

void mainAd::reopenGateLater(bool clearAdShowing) {
    // A reopen cancelled by the dialog hands its "isAdShowing" clearing on to the next one, so
    // the menu is never left blocked.
    clearAdShowingOnReopen_ = clearAdShowingOnReopen_ || clearAdShowing;
    eng::ActionPtr reopen =
        eng::sequence({eng::delay(kSettle), eng::call([this] {
                           if (clearAdShowingOnReopen_)
                               game_.engine.store().setBool("isAdShowing", false);
                           clearAdShowingOnReopen_ = false;
                           // Never under the dialog: the note's closing by
                           // the key schedules one while it is up.
                           if (dialogOpen_) return;
                           enableSceneTouch();
                           setMenuEnabled(true);
                       })});
    reopen->setTag(kReopenTag);
    runAction(std::move(reopen));
}

void mainAd::setMenuEnabled(bool enabled) {
    if (auto menu = menu_.lock()) menu->setEnabled(enabled);
}

}  // namespace bm
