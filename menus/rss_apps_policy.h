// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The privacy-policy popup the main menu's privacy button opens: a framed page view showing the
// privacy page of the release settings (scrolled with the finger), closed with its cross, which
// tells the main menu through the stored "privacyload" that it may wake up. Depends on the screen
// family (Animations, Music), the engine's sprites, events and web view. It claims no touch.
#pragma once

#include <memory>

#include "screen.h"

namespace eng {
class Menu;
class Sprite;
class TouchListener;
class WebView;
struct Touch;
}  // namespace eng

namespace bm {

class RssAppsPolicy final : public Animations, public Music {
public:
    // A popup for `owner` (the main menu layer, held weakly); `menu`, when given, is disabled
    // and hidden. Nothing if the creation step fails. The caller adds it to its layer.
    static std::shared_ptr<RssAppsPolicy> createRssAppsPolicy(Game& game, eng::Menu* menu,
                                                              eng::Node& owner);

    explicit RssAppsPolicy(Game& game) : Animations(game), Music(game) {}
    // Creation step: remembers the owner and the menu and registers the touch listener.
    bool init(eng::Menu* menu, eng::Node& owner);
    // Adds the back panel, the white frame and the cross, and the page view while the stored
    // "privacyload" is false.
    void showpolicyBg();

    // True from showpolicyBg until the cross closes it.
    bool isOpen() const;
    // For tests: the pieces while they exist (the popup's tree owns them), else nullptr.
    eng::Sprite* closeCross() const { return cross_; }
    eng::WebView* pageView() const { return page_.lock().get(); }

private:
    bool onTouchBegan(const eng::Touch& touch);
    void close();

    std::weak_ptr<eng::Node> owner_;
    std::shared_ptr<eng::TouchListener> listener_;
    eng::Sprite* backPanel_ = nullptr;
    eng::Sprite* white_ = nullptr;
    eng::Sprite* cross_ = nullptr;
    std::weak_ptr<eng::WebView> page_;
};

}  // namespace bm
