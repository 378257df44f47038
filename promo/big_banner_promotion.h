// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The big banner: the full-screen promotion popup a scene opens on entry (the scene file
// "promotion/BigBannerPotrate"): a card for another of our games over the dimmed scene, closed with
// its cross or, for our own card, a tap on the card, with the hint hand on the cross after a
// while of no touch; and the banner wait, with which the scene refuses touches until the popup
// has closed. Depends on the screen family, the engine's scene files, events and platform, the
// hint hand and Promotion. The popup claims no touch: the scene behind hears every one too (and
// refuses it while waiting). Once closed it hears nothing.
#pragma once

#include <memory>

#include "hint_hand.h"
#include "screen.h"

namespace eng {
class Menu;
class Sprite;
class Timeline;
class TouchListener;
struct Touch;
}  // namespace eng

namespace bm {

class BigBannerPromotion final : public Animations, public Music {
public:
    // A popup for `layer` (the scene's layer, held weakly); `menu`, when given, is disabled and
    // hidden. Nothing if the creation step fails. The scene adds it to its layer at z-order 4.
    static std::shared_ptr<BigBannerPromotion> createBigBannerPromotion(Game& game, eng::Menu* menu,
                                                                        eng::Node& layer);

    explicit BigBannerPromotion(Game& game) : Animations(game), Music(game) {}
    // Creation step: the touch listener, the feed request, "BigBannerCross" = false and a banner
    // request, then the popup coming in ("ShowAdd") with the downloaded card when there is one.
    bool init(eng::Menu* menu, eng::Node& layer);

    // For tests: what the popup's tree owns, or nullptr.
    eng::Node* popupNode() const { return popup_; }
    eng::Timeline* popupTimeline() const { return timeline_; }
    eng::Node* cross() const { return cross_; }
    eng::Sprite* white() const { return white_; }
    // Whether "white" shows the downloaded card rather than our own.
    bool showsDownloadedCard() const { return downloaded_; }
    // Open: come in and not yet closed (by the cross, or a tap on our own card).
    bool isOpen() const { return open_; }
    // The popup's own pointing hand, on the cross after kHintDelay of no touch.
    HintHand& hintHand() { return hand_; }

    // Seconds without a touch before the hand points at the cross.
    static constexpr double kHintDelay = 3.0;

private:
    bool onTouchBegan(const eng::Touch& touch);
    void close();
    // Starts (again) the wait after which the hand points at the cross.
    void waitToHint();
    void openPromotedLink();
    void showDownloadedCard();

    std::weak_ptr<eng::Node> layer_;
    std::weak_ptr<eng::Menu> menu_;
    std::shared_ptr<eng::TouchListener> listener_;
    eng::Node* popup_ = nullptr;
    eng::Timeline* timeline_ = nullptr;
    eng::Node* cross_ = nullptr;
    eng::Sprite* white_ = nullptr;
    HintHand hand_;
    bool open_ = false;
    bool downloaded_ = false;  // "downloadBigBanner" at creation, and the card decoded
};

// A scene's banner wait: set while the scene's big banner may still be open. The scene runs
// loadBigBanner right after creating the popup and refuses touches while waiting() holds.
class BigBannerWait {
public:
    explicit BigBannerWait(Game& game) : game_(game) {}

    // Sets the flag; clears it when "BigBannerCross" is stored true, else looks again in 2 s
    // (an action on `layer`, so leaving the scene ends the wait).
    void loadBigBanner(eng::Node& layer);
    // Sets the flag without starting a wait (the level selection's, before its popup).
    void setWaiting() { *waiting_ = true; }
    bool waiting() const { return *waiting_; }

private:
    Game& game_;
    // Shared with the pending look, which holds it weakly.
    std::shared_ptr<bool> waiting_ = std::make_shared<bool>(false);
};

}  // namespace bm
