// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "exit_menu.h"

#include "menu.h"

namespace bm {

std::shared_ptr<exitMenu> exitMenu::createExitMenu(Game& game, eng::Menu* menu, eng::Node& layer) {
    return makeScreen<exitMenu>(game, menu, layer);
}

bool exitMenu::init(eng::Menu* menu, eng::Node& layer) {
    if (menu) ownerMenu_ = std::static_pointer_cast<eng::Menu>(menu->shared_from_this());
    ownerLayer_ = layer.weak_from_this();
    setSceneScale(layer);
    return true;
}

}  // namespace bm
