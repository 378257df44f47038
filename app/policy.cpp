// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "policy.h"

#include "action.h"
#include "engine.h"
#include "splash.h"
#include "store.h"
#include "texture.h"
#include "trace.h"

namespace bm {

// Starts the run from known settings and then gives way to the loading screen. init empties the
// texture cache and overwrites the stored switches, so values kept from an earlier run do not
// carry over. The hand-over is timed from the end of the enter transition, not from creation.
std::shared_ptr<Policy> Policy::create(Game& game) {
    return makeScreen<Policy>(game);
}

eng::ScenePtr Policy::createScene(Game& game) {
    return makeScreenScene<Policy>("Policy", game);
}

bool Policy::init() {
    game_.engine.textures().removeAll();
    game_.engine.trace().debug("policy");
    eng::Store& store = game_.engine.store();
    store.setBool("scaleY", false);
    store.setInt("adData", 0);
    store.setBool("soundState", true);
    store.setBool("effectState", true);
    store.setBool("firstStart", true);
    store.setBool("touchState", true);
    store.setBool("bannerAllowed", false);
    store.setInt("useCase", 2);
    store.setInt("load", 5);
    store.setInt("show", 1);
    game_.engine.trace().debug("policy");
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(eng::sequence({eng::delay(0.4), eng::call([this] {
                                 // Splash is built only when this call fires, since its own init
                                 // empties the texture cache again and writes to the store.
                                 game_.engine.trace().debug("policy splash call");
                                 runScene(Splash::createScene(game_));
                             })}));
}

}  // namespace bm
