// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The exit-dialog object scenes create on entry: it shows nothing and hears no key; it only runs
// the banner scene scaling on its layer once more (and, being a screen, reopens the scene-touch
// gate). Depends on the screen family. The dialog the main menu shows is the more-apps panel's.
#pragma once

#include <memory>

#include "screen.h"

namespace bm {

class exitMenu final : public loadAd {
public:
    // Makes the object for `layer` with the optional menu (held weakly); nothing if it fails.
    static std::shared_ptr<exitMenu> createExitMenu(Game& game, eng::Menu* menu, eng::Node& layer);

    explicit exitMenu(Game& game) : loadAd(game) {}
    // Creation step: remembers the menu and the layer and applies setSceneScale to the layer.
    bool init(eng::Menu* menu, eng::Node& layer);

private:
    std::weak_ptr<eng::Menu> ownerMenu_;
    std::weak_ptr<eng::Node> ownerLayer_;
};

}  // namespace bm
