// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// loadBanner (screen.h): the banner scene scaling every scene entry runs.
#include "engine.h"
#include "host/host_bridge.h"
#include "screen.h"
#include "store.h"

namespace bm {

void loadBanner::setSceneScale(eng::Node& layer) {
    const eng::Store& store = game_.engine.store();
    const bool bannerKnown = store.getBool("scaleY", false);
    const bool bannerAllowed = store.getBool("bannerAllowed", false);
    game_.host.SendMessageWithParams("showAd");
    if (bannerKnown) {
        game_.host.SendMessageWithParams("showAd");
        const float scale = game_.host.logSceneScale(store.getInt("adData"));
        layer.setAnchorPoint({0, 0});
        layer.setScaleY(scale);
    } else if (bannerAllowed) {
        setScale();
    }
}

void loadBanner::setScale() {
    game_.host.SendMessageWithParams("loadAdMobBanner", loadAdMobParams());
}

}  // namespace bm
