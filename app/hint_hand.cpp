/*
 * Steers a sprite it does not own: point() sets place, scale and bob, while show() and hide() only
 * flip visibility.
 */
#include "hint_hand.h"

#include "node.h"
#include "screen.h"

namespace bm {

void HintHand::point(eng::Vec2 at, const Bob& bob) {
    if (!sprite_) return;
    // Stopped first, or the old bob would go on moving the sprite along with the new one.
    sprite_->stopActionByTag(kBobTag);
    sprite_->setPosition(at);
    sprite_->setScale(bob.scale);
    sprite_->setVisible(true);
    eng::ActionPtr bobbing = shakeForever(bob.offset, bob.halfPeriod, bob.eased);
    bobbing->setTag(kBobTag);
    sprite_->runAction(std::move(bobbing));
}

void HintHand::show() {
    if (sprite_) sprite_->setVisible(true);
}

void HintHand::hide() {
    if (sprite_) sprite_->setVisible(false);
}

bool HintHand::visible() const {
    return sprite_ && sprite_->isVisible();
}

}  // namespace bm
