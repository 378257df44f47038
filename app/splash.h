// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The loading screen: the picture and bar of the scene file "loadingSc"; the bar fills by 2 % every
// 0.1 s and, once full, the game fades to the main menu. Depends on the screen family and the
// engine's scene files and loading bar. It hears no touch: the scene-touch gate is closed while
// it shows.
#pragma once

#include <memory>

#include "screen.h"

namespace eng {
class LoadingBar;
class Timeline;
}  // namespace eng

namespace bm {

class Splash final : public loadAd {
public:
    static std::shared_ptr<Splash> create(Game& game);
    // A scene named "Splash" holding one Splash layer.
    static eng::ScenePtr createScene(Game& game);

    explicit Splash(Game& game) : loadAd(game) {}
    // Creation step: drops the texture cache, forgets the promotion feed's cached answers and
    // builds the loading screen.
    bool init();
    // Closes the gate, scales for the banner, adds "loadingSc" and takes its first step.
    void showLoading();
    // One step: the bar up by 2; at 100 or more the gate opens, every listener goes and the game
    // fades on; otherwise the next step in 0.1 s.
    void makeLoad();

    // The scene file's root and its bar "Bar" (nullptr if the file has none); the tree owns them.
    eng::Node* loadingRoot() const { return root_; }
    eng::LoadingBar* loadingBar() const { return bar_; }

private:
    eng::Node* root_ = nullptr;
    eng::Timeline* timeline_ = nullptr;
    eng::LoadingBar* bar_ = nullptr;
    float percent_ = 0;  // the bar's value, kept even when the file has no bar
    int steps_ = 0;      // of the bar
};

}  // namespace bm
