// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// loadAd (screen.h): the interstitial overlay a scene puts up on entry while the host
// prepares its interstitial.
#include <algorithm>
#include <string>

#include "action.h"
#include "engine.h"
#include "host/host_bridge.h"
#include "log.h"
#include "menu.h"
#include "progress_timer.h"
#include "screen.h"
#include "sprite.h"
#include "store.h"
#include "trace.h"

namespace bm {

namespace {

constexpr const char* kBackdrop = "promotion/Adloading/bg.png";
constexpr const char* kStrip = "promotion/Adloading/strip.png";
constexpr const char* kBar = "promotion/Adloading/bar.png";

// Takes the overlay down: the overlay and everything in it leave the layer, the menu works again
// and the big banner may open.
void removeOverlay(Game& game, const std::weak_ptr<eng::Sprite>& overlay,
                   const std::weak_ptr<eng::Menu>& menu) {
    // Either node may be gone when the timed action fires, so each is skipped if its handle is
    // dead; the store flag is set either way.
    if (auto o = overlay.lock()) o->removeFromParent();
    if (auto m = menu.lock()) m->setEnabled(true);
    game.engine.store().setBool("BigBannerload", true);
}

}  // namespace

// Keeps weak handles only, then hands over to showImage. The reset matters when a later call
// passes no menu: the earlier call's menu would otherwise be disabled again. A layer not held by a
// shared_ptr gives an empty handle, and showImage then does nothing.
void loadAd::loadInterAd(eng::Node& layer, eng::Menu* menu) {
    layer_ = layer.weak_from_this();
    menu_.reset();
    if (menu) menu_ = std::static_pointer_cast<eng::Menu>(menu->shared_from_this());
    showImage();
}

void loadAd::showImage() {
    auto layer = layer_.lock();
    if (!layer) return;
    eng::Engine& engine = game_.engine;
    eng::Store& store = engine.store();
    eng::TextureCache& pictures = engine.textures();

    auto overlay = eng::Sprite::create(pictures, kBackdrop);
    overlay->setPosition(0, 0);
    // With its corner anchor at the origin the overlay shares the layer's coordinates, so centre_
    // can be given to its children unchanged.
    overlay->setAnchorPoint({0, 0});
    layer->addChild(overlay, 9);
    overlay_ = overlay;

    store.setBool("BigBannerload", false);
    auto menu = menu_.lock();
    if (menu) menu->setEnabled(false);

    const eng::Size visible = engine.visibleSize();
    // Halfway across and at 16% of the height: a 600 by 1000 view gives x = 300 and y = 500 - 340
    // = 160.
    centre_ = {visible.width * 0.5f, visible.height * 0.5f - visible.height * 34 / 100};

    store.setBool("isOnLoading", true);
    game_.host.SendMessageWithParams("hideAd");
    // Undoes the vertical scale loadBanner::setSceneScale may have set on the layer, which the
    // overlay would inherit as its child.
    layer->setScaleY(1.0f);

    auto strip = eng::Sprite::create(pictures, kStrip);
    strip->setPosition(centre_);
    overlay->addChild(strip, 3);
    strip_ = strip;

    auto bar = eng::ProgressTimer::create(eng::Sprite::create(pictures, kBar));
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(0);
    bar->setPosition(centre_);
    overlay->addChild(bar, 5);
    bar_ = bar;

    game_.host.SendMessageWithParams("requestAdMobInterstitial", loadAdMobParams());

    int useCase = store.getInt("useCase", 2);
    // The feed's numbers are outside data: no negative waits.
    const double load = std::max(0, store.getInt("load", 5));
    const double show = std::max(0, store.getInt("show", 1));

    // The delayed callbacks capture this pointer and weak handles, not the loadAd object, so they
    // do not rely on it still existing.
    Game* game = &game_;  // outlives every scene
    const std::weak_ptr<eng::Sprite> overlayHandle = overlay;
    const std::weak_ptr<eng::Menu> menuHandle = menu_;
    auto askForInterstitial = [game] {
        game->host.SendMessageWithParams("loadAdMobInterstitial", loadAdMobParams());
    };

    if (useCase != 1 && useCase != 2 && useCase != 3) {
        // An overlay that never went away would lock the child out: run it as the default case.
        eng::logLine("AD: unknown interstitial use case " + std::to_string(useCase) +
                     "; the overlay runs as use case 2");
        useCase = 2;
    }
    // The short case ignores load and show: the interstitial is asked for at 0.2 s, the overlay
    // goes at 0.4 s and the bar stays at 0.
    if (useCase == 3) {
        layer->runAction(eng::sequence({
            eng::delay(0.2),
            eng::call(askForInterstitial),
            eng::delay(0.2),
            eng::call([game, overlayHandle, menuHandle] {
                game->engine.store().setBool("isOnLoading", false);
                game->engine.trace().debug("i am back form another hell");
                removeOverlay(*game, overlayHandle, menuHandle);
            }),
        }));
        return;
    }
    // Use cases 1 and 2 share this path. With load 5, isOnLoading clears at 1 + 5 = 6 s and the
    // overlay goes 0.2 s later.
    bar->runAction(eng::sequence({
        eng::delay(1.0),
        eng::progressTo(load, 100),
        eng::call([game] {
            game->engine.store().setBool("isOnLoading", false);
            game->engine.trace().debug("i am back form hell");
        }),
        eng::delay(0.2),
        eng::call(
            [game, overlayHandle, menuHandle] { removeOverlay(*game, overlayHandle, menuHandle); }),
    }));
    // Runs on the layer because the overlay can leave first: with load 0 and show 1 it goes at 1.2
    // s, while this request is due at 6 s.
    layer->runAction(eng::sequence({eng::delay(show + 5), eng::call(askForInterstitial)}));
}

eng::Sprite* loadAd::interstitialOverlay() const {
    return overlay_.lock().get();
}
eng::ProgressTimer* loadAd::interstitialBar() const {
    return bar_.lock().get();
}

}  // namespace bm
