// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "big_banner_promotion.h"

#include <algorithm>
#include <string>

#include "action.h"
#include "engine.h"
#include "events.h"
#include "host/host_bridge.h"
#include "log.h"
#include "menu.h"
#include "parental_gate.h"
#include "platform.h"
#include "promotion.h"
#include "scene_file.h"
#include "sprite.h"
#include "store.h"
#include "texture.h"
#include "timeline.h"

namespace bm {

namespace {

constexpr const char* kPopupFile = "promotion/BigBannerPotrate";
// The cross's centre: below the card's right corner, wholly on screen even at the top of its
// bounce.
constexpr eng::Vec2 kCrossPosition{556, 128};
constexpr int kHandZ = 3;         // over the card and the cross
constexpr int kHintTag = 0x6869;  // the wait before the hand shows
constexpr bm::Bob kHandBob{.offset = {10, 10}, .halfPeriod = 0.5f};  // away from the cross and back
constexpr double kGateDelay = 0.5;  // seconds from the cross to the scene's touches
constexpr double kWaitStep = 2.0;   // seconds between the banner wait's looks

}  // namespace

std::shared_ptr<BigBannerPromotion> BigBannerPromotion::createBigBannerPromotion(Game& game,
                                                                                 eng::Menu* menu,
                                                                                 eng::Node& layer) {
    return makeScreen<BigBannerPromotion>(game, menu, layer);
}

bool BigBannerPromotion::init(eng::Menu* menu, eng::Node& layer) {
    eng::Engine& engine = game_.engine;
    eng::Store& store = engine.store();
    layer_ = layer.weak_from_this();
    if (menu) {
        menu_ = std::static_pointer_cast<eng::Menu>(menu->shared_from_this());
        menu->setEnabled(false);
        menu->setVisible(false);
    }

    listener_ = std::make_shared<eng::TouchListener>();
    listener_->swallow = true;
    listener_->onBegan = [this](const eng::Touch& touch) { return onTouchBegan(touch); };
    engine.events().addWithSceneGraphPriority(listener_, *this);
    open_ = true;

    Promotion::getInstance(game_).callForLinks();

    store.setBool("BigBannerCross", false);
    game_.host.SendMessageWithParams("loadAdMobBanner");

    eng::NodePtr popup = engine.scenes().load(kPopupFile);
    popup->setPosition(320, 480);
    popup->setAnchorPoint({0.5f, 0.5f});
    popup->setGlobalZOrder(3);
    addChild(popup, 0);
    popup_ = popup.get();
    auto timeline = engine.scenes().loadTimeline(kPopupFile);
    timeline_ = timeline.get();
    eng::runTimeline(*popup, std::move(timeline));
    timeline_->gotoFrameAndPause(0);
    timeline_->play("ShowAdd", false);

    cross_ = popup->getChildByName("cross");
    if (cross_) cross_->setPosition(kCrossPosition);
    white_ = popup->getChildAs<eng::Sprite>("white");

    auto hand = eng::Sprite::create(engine.textures(), "hand.png");
    hand->setName("Hand");
    hand->setVisible(false);
    hand_.attach(hand.get(), &engine.trace());
    popup->addChild(std::move(hand), kHandZ);
    waitToHint();

    if (store.getBool("downloadBigBanner")) showDownloadedCard();
    return true;
}

void BigBannerPromotion::showDownloadedCard() {
    if (!white_) return;
    const std::string path =
        game_.engine.store().getString("ImagePathgameName2.png");  // not content: downloaded
    // The download checked it; a file gone or spoilt since keeps our own card up.
    if (path.empty() || !isShowablePicture(path)) {
        eng::logLine("PROMO: the downloaded card '" + path + "' cannot be shown; ours stays");
        return;
    }
    // Fitted into the place of our own card, keeping its proportions.
    const eng::Size box = white_->contentSize();
    white_->setTexture(game_.engine.textures().get(path));
    const eng::Size size = white_->contentSize();
    // Guards the divisions below against an empty picture or box.
    if (size.width > 0 && size.height > 0 && box.width > 0 && box.height > 0) {
        // The smaller ratio makes both sides fit: an 800x600 picture in a 400x600 box gets
        // min(0.5, 1) = 0.5 and becomes 400x300.
        const float fit = std::min(box.width / size.width, box.height / size.height);
        white_->setContentSize({size.width * fit, size.height * fit});
    }
    // Reached only once the picture is in place; until then a tap on the card opens nothing.
    downloaded_ = true;
}

void BigBannerPromotion::waitToHint() {
    stopActionByTag(kHintTag);
    hand_.hide();
    eng::ActionPtr wait = eng::sequence({eng::delay(kHintDelay), eng::call([this] {
                                             if (open_ && cross_)
                                                 hand_.point(cross_->position(), kHandBob);
                                         })});
    wait->setTag(kHintTag);
    runAction(std::move(wait));
}

bool BigBannerPromotion::onTouchBegan(const eng::Touch& touch) {
    if (!open_ || !popup_) return false;
    playEffect("sounds/selection.mp3");
    waitToHint();
    if (cross_ && cross_->hitAt(touch.location)) {
        close();
        return false;
    }
    if (white_ && white_->hitAt(touch.location)) {
        // Our own card leads nowhere: a tap on it closes the popup like the cross.
        if (downloaded_ && !game_.engine.store().getString("BiggBannerlinkget1").empty())
            openPromotedLink();
        else
            close();
    }
    return false;
}

void BigBannerPromotion::close() {
    open_ = false;
    stopActionByTag(kHintTag);
    hand_.hide();
    // A closed popup hears no touch: the scene's click is the only one.
    game_.engine.events().remove(listener_.get());
    game_.engine.store().setBool("BigBannerCross", true);
    game_.host.SendMessageWithParams("loadAdMobBanner");
    game_.host.SendMessageWithParams("showAd");
    // The action is this node's own, so it never outlives the popup.
    runAction(eng::sequence({eng::delay(kGateDelay), eng::call([this] { enableSceneTouch(); })}));
    timeline_->play("Empty", false);
}

void BigBannerPromotion::openPromotedLink() {
    // Read at the tap, not at creation, so a link stored while the popup is up is the one used.
    const std::string link = game_.engine.store().getString("BiggBannerlinkget1");
    if (link.empty()) return;
    if (!eng::isWebAddress(link)) {
        eng::logLine("PROMO: the promoted link is not an http or https address; not opened");
        return;
    }
    // The link is captured by value, so the callback does not depend on this function's locals if
    // the gate runs it later.
    ParentalGate::guard(game_, *this, "promoted-app",
                        [this, link] { game_.engine.platform().openUrl(link); });
}

void BigBannerWait::loadBigBanner(eng::Node& layer) {
    *waiting_ = true;
    // The first look happens at once, so a cross already stored as tapped leaves no wait behind.
    if (game_.engine.store().getBool("BigBannerCross")) {
        *waiting_ = false;
        return;
    }
    layer.runAction(eng::sequence({
        eng::delay(kWaitStep),
        eng::call([this, flag = std::weak_ptr<bool>(waiting_), owner = layer.weak_from_this()] {
            // The layer is held weakly because the layer runs this action: a strong reference
            // would make it keep itself alive.
            auto node = owner.lock();
            // The flag is owned by this object, so its expiry shows that `this` is gone; it must
            // be tested before the member call.
            if (!flag.expired() && node) loadBigBanner(*node);
        }),
    }));
}

}  // namespace bm
