// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A stand-in scene layer with the scene frame's touch head (the gate, then the banner wait, then
// its click) for the big-banner and promotion tests.
#pragma once

#include <memory>

#include "engine.h"
#include "events.h"
#include "promo/big_banner_promotion.h"
#include "screen.h"

namespace bmtest {

class BannerScene final : public bm::loadAd {
public:
    static std::shared_ptr<BannerScene> create(bm::Game& game) {
        return bm::makeScreen<BannerScene>(game);
    }
    explicit BannerScene(bm::Game& game) : loadAd(game), wait(game) {}
    bool init() {
        listener->onBegan = [this](const eng::Touch&) {
            ++heard;
            if (!isSceneTouchEnable() || wait.waiting()) return false;
            playEffect("sounds/selection.mp3");
            ++admitted;
            return true;
        };
        game().engine.events().addWithSceneGraphPriority(listener, *this);
        return true;
    }
    // As a scene's entry does: the popup at z-order 4, then the banner wait.
    void openBanner() {
        popup = bm::BigBannerPromotion::createBigBannerPromotion(game(), nullptr, *this);
        addChild(popup, 4);
        wait.loadBigBanner(*this);
    }

    std::shared_ptr<eng::TouchListener> listener = std::make_shared<eng::TouchListener>();
    bm::BigBannerWait wait;
    std::shared_ptr<bm::BigBannerPromotion> popup;
    int heard = 0;     // touches that reached the scene
    int admitted = 0;  // touches the scene took
};

}  // namespace bmtest
