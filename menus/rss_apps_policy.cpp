// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "rss_apps_policy.h"

#include "engine.h"
#include "events.h"
#include "host/host_bridge.h"
#include "language.h"
#include "menu.h"
#include "release_config.h"
#include "sprite.h"
#include "store.h"
#include "web_view.h"

namespace bm {

namespace {

// Shows the privacy policy page in a panel with a cross that closes it. Creation only hooks up the
// touch; showpolicyBg must follow to build the pictures and the page. The stored bool
// "privacyload" carries the result: the main menu sets it to false before opening, close() sets it
// to true, and the menu polls it.
constexpr eng::Vec2 kPanelAt{320, 480};
constexpr eng::Vec2 kWhiteAt{317.97f, 453.42f};
constexpr eng::Vec2 kCrossAt{596.63f, 803.21f};
constexpr float kCrossScale = 0.72f;
constexpr eng::Vec2 kPageAt{319.14f, 443.42f};
constexpr eng::Size kPageSize{540, 638};

}  // namespace

std::shared_ptr<RssAppsPolicy> RssAppsPolicy::createRssAppsPolicy(Game& game, eng::Menu* menu,
                                                                  eng::Node& owner) {
    return makeScreen<RssAppsPolicy>(game, menu, owner);
}

bool RssAppsPolicy::init(eng::Menu* menu, eng::Node& owner) {
    // Held weakly, so a popup that is its owner's child does not keep that owner alive.
    owner_ = owner.weak_from_this();
    listener_ = std::make_shared<eng::TouchListener>();
    listener_->swallow = true;
    listener_->onBegan = [this](const eng::Touch& t) { return onTouchBegan(t); };
    game_.engine.events().addWithSceneGraphPriority(listener_, *this);
    if (menu) {
        menu->setEnabled(false);
        menu->setVisible(false);
    }
    return true;
}

void RssAppsPolicy::showpolicyBg() {
    eng::TextureCache& pictures = game_.engine.textures();
    auto panel = eng::Sprite::create(pictures, "privecypolicy/backPenal.png");
    panel->setPosition(kPanelAt);
    backPanel_ = panel.get();
    addChild(std::move(panel), 4);

    auto white = eng::Sprite::create(pictures, "privecypolicy/white.png");
    white->setPosition(kWhiteAt);
    white_ = white.get();
    addChild(std::move(white), 0);

    auto cross = eng::Sprite::create(pictures, "privecypolicy/cross.png");
    cross->setPosition(kCrossAt);
    cross->setScale(kCrossScale);
    cross_ = cross.get();
    addChild(std::move(cross), 8);

    // If the store already says closed, the pictures appear without a page and page_ stays empty,
    // which close() allows for.
    if (game_.engine.store().getBool("privacyload", false)) return;
    const Catalogue catalogue(game_.engine.files());
    auto page = eng::WebView::create(
        game_.engine, kPageSize,
        {.failedText = std::string(catalogue.get("", N_("This page could not be loaded.")))});
    page->setAnchorPoint({0.5f, 0.5f});
    page->setPosition(kPageAt);
    page->setScalesPageToFit(true);
    page->loadUrl(game_.release.privacyPolicyUrl);
    page_ = page;
    addChild(std::move(page), 0);
}

// False before showpolicyBg has made the cross and again after close() hides it, even while the
// layer itself still exists.
bool RssAppsPolicy::isOpen() const {
    return cross_ && cross_->isVisible();
}

bool RssAppsPolicy::onTouchBegan(const eng::Touch& touch) {
    if (cross_ && cross_->hitAt(touch.location)) close();
    // The touch is never claimed, so other listeners may get it too; MainMenu::blocked() refuses
    // it while the popup is open.
    return false;
}

void RssAppsPolicy::close() {
    // The main menu checks this every 2 s and wakes 1 s after seeing it, so its buttons can take
    // about 3 s to answer.
    game_.engine.store().setBool("privacyload", true);
    game_.host.SendMessageWithParams("showAd");
    // onTouchBegan gets here only once cross_ is set, and showpolicyBg sets the panel and the
    // white picture before it.
    backPanel_->setVisible(false);
    if (auto page = page_.lock()) page->removeFromParent();
    cross_->setVisible(false);
    white_->setVisible(false);
}

}  // namespace bm
