// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "hint_hand.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "node.h"
#include "screen.h"
#include "trace.h"

namespace bm {

namespace {

// The hand's box in its parent's space with its fingertip at `at`, mirrored by the signs.
eng::Rect boxAt(const eng::Node& sprite, eng::Vec2 at, float sx, float sy) {
    const eng::Size size = sprite.contentSize();
    // For a 132 x 160 picture the tip is (9, 9). Mirrored in x with the tip at x = 100, x0 is 109
    // and x1 is -23, so min and abs are needed to turn this into a box from -23 to 109.
    const eng::Vec2 tip{HintHand::kFingertip.x * size.width, HintHand::kFingertip.y * size.height};
    const float w = size.width * sx, h = size.height * sy;
    const float x0 = at.x - tip.x * sx, y0 = at.y - tip.y * sy;
    const float x1 = x0 + w, y1 = y0 + h;
    return {{std::min(x0, x1), std::min(y0, y1)}, {std::abs(w), std::abs(h)}};
}

bool inside(const eng::Rect& outer, const eng::Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
           inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

}  // namespace

void HintHand::attach(eng::Node* sprite, eng::Trace* trace) {
    sprite_ = sprite;
    trace_ = trace;
    // With the tip as anchor, setPosition places the tip itself, and mirroring by a negative scale
    // turns the picture about it.
    if (sprite_) sprite_->setAnchorPoint(kFingertip);
}

void HintHand::point(eng::Vec2 at, const Bob& bob) {
    if (!sprite_) return;
    // The old bob must stop before the hand is placed, or its remaining movement would carry the
    // hand off the new spot.
    sprite_->stopActionByTag(kBobTag);
    sprite_->setPosition(at);
    // The bob's way if it fits, else the first that does: its picture at either end of the bob
    // inside the visible area. None fits: the bob's way.
    constexpr std::array<eng::Vec2, 4> kMirrors = {{{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
    // The table is indexed by Reach, so its order must match the enum's.
    const eng::Vec2 wanted = kMirrors[static_cast<size_t>(bob.reach)];
    eng::Vec2 mirror = wanted;
    auto fits = [&](eng::Vec2 m) {
        // The swing is straight and the area a rectangle, so checking both ends covers the way
        // between. At x = 600 and scale 1 in a 640 wide area, reaching right ends at 723 and
        // fails, while reaching left spans 477 to 609.
        const eng::Vec2 swung{at.x + bob.offset.x * m.x, at.y + bob.offset.y * m.y};
        return inside(visible_, boxAt(*sprite_, at, bob.scale * m.x, bob.scale * m.y)) &&
               inside(visible_, boxAt(*sprite_, swung, bob.scale * m.x, bob.scale * m.y));
    };
    if (!fits(wanted)) {
        const auto way = std::find_if(kMirrors.begin(), kMirrors.end(), fits);
        if (way != kMirrors.end()) mirror = *way;
    }
    sprite_->setScale(bob.scale * mirror.x, bob.scale * mirror.y);
    sprite_->setVisible(true);
    eng::ActionPtr bobbing =
        shakeForever({bob.offset.x * mirror.x, bob.offset.y * mirror.y}, bob.halfPeriod, bob.eased);
    bobbing->setTag(kBobTag);
    sprite_->runAction(std::move(bobbing));
    trace(true);
}

void HintHand::show() {
    // Returning early when nothing changes keeps repeated calls from writing duplicate trace
    // lines.
    if (!sprite_ || sprite_->isVisible()) return;
    sprite_->setVisible(true);
    trace(true);
}

void HintHand::hide() {
    if (!sprite_ || !sprite_->isVisible()) return;
    sprite_->setVisible(false);
    trace(false);
}

bool HintHand::visible() const {
    return sprite_ && sprite_->isVisible();
}

eng::Vec2 HintHand::fingertip() const {
    if (!sprite_) return {};
    const eng::Size size = sprite_->contentSize();
    // Going through the sprite's own transform includes the bob's current displacement, so the
    // result can differ from the spot given to point().
    return sprite_->convertToWorldSpace({kFingertip.x * size.width, kFingertip.y * size.height});
}

eng::Rect HintHand::pictureBox() const {
    if (!sprite_) return {};
    const eng::Node* parent = sprite_->parent();
    const eng::Rect box = sprite_->boundingBox();
    // boundingBox is in the parent's space, so it is the parent's transform that takes it to world
    // space.
    return parent ? parent->nodeToWorldTransform().apply(box) : box;
}

void HintHand::trace(bool shown) const {
    if (!trace_) return;
    const eng::Vec2 tip = fingertip();
    trace_->write(
        "hand",
        {{"x", static_cast<double>(tip.x)}, {"y", static_cast<double>(tip.y)}, {"shown", shown}});
}

}  // namespace bm
