// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The bootstrap scene: an empty screen whose creation writes the launch's settings and which hands
// over to the loading screen 0.4 s after it is shown. Depends on the screen family. It builds no
// nodes and hears no touch.
#pragma once

#include <memory>

#include "screen.h"

namespace bm {

class Policy final : public loadAd {
public:
    static std::shared_ptr<Policy> create(Game& game);
    // A scene named "Policy" holding one Policy layer.
    static eng::ScenePtr createScene(Game& game);

    explicit Policy(Game& game) : loadAd(game) {}
    // Creation step: drops the texture cache and writes the launch defaults of the banner, sound,
    // gate and interstitial settings.
    bool init();
    // Once shown: 0.4 s later, the loading screen.
    void onEnterTransitionDidFinish() override;
};

}  // namespace bm
