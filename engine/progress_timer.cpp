// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "progress_timer.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace eng {

namespace {

float clamp01(float v) {
    return v >= 0 ? std::min(v, 1.0f) : 0.0f;
}  // NaN counts as 0

float clampPercent(float v) {
    return v >= 0 ? std::min(v, 100.0f) : 0.0f;
}

// The product is worked out in int, so it cannot overflow a byte, and the division drops the
// fraction: 200 times 128 gives 100, while 255 leaves the other factor unchanged.
uint8_t times(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(a * b / 255);
}

}  // namespace

std::shared_ptr<ProgressTimer> ProgressTimer::create(std::shared_ptr<Sprite> sprite) {
    return std::make_shared<ProgressTimer>(std::move(sprite));
}

ProgressTimer::ProgressTimer(std::shared_ptr<Sprite> sprite) {
    setAnchorPoint({0.5f, 0.5f});
    setSprite(std::move(sprite));
}

// Needs a non-null sprite, as its size is read at once. That size is taken here only, and
// shownRect() and draw() then work from the timer's own content size.
void ProgressTimer::setSprite(std::shared_ptr<Sprite> sprite) {
    assert(sprite && "a progress timer needs a sprite");
    sprite_ = std::move(sprite);
    setContentSize(sprite_->contentSize());
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {clamp01(midpoint.x), clamp01(midpoint.y)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = {clamp01(rate.x), clamp01(rate.y)};
}

void ProgressTimer::setPercentage(float percent) {
    percentage_ = clampPercent(percent);
}

// With midpoint (0, 0.5), rate (1, 0) and 25 percent, x spans -0.125 to 0.125 and slides to 0 to
// 0.25, while y stays 0 to 1: the left quarter at full height.
Rect ProgressTimer::shownRect() const {
    const float alpha = percentage_ / 100;
    // Extent along one axis, centred on the midpoint, then slid back inside 0-1.
    const auto span = [alpha](float mid, float rate) {
        const float half = ((1 - rate) + alpha * rate) / 2;
        float lo = mid - half, hi = mid + half;
        if (lo < 0) {
            hi -= lo;
            lo = 0;
        }
        // Sliding keeps the length: 0.7 to 1.1 becomes 0.6 to 1.
        if (hi > 1) {
            lo -= hi - 1;
            hi = 1;
        }
        // The extent is at most 1, so this only catches rounding that leaves lo just under 0.
        return std::pair{std::max(lo, 0.0f), hi};
    };
    const auto [x0, x1] = span(midpoint_.x, rate_.x);
    const auto [y0, y1] = span(midpoint_.y, rate_.y);
    const Size s = contentSize();
    return {{x0 * s.width, y0 * s.height}, {(x1 - x0) * s.width, (y1 - y0) * s.height}};
}

void ProgressTimer::draw(Renderer& renderer, const DrawItem& item) {
    const Color3B own = sprite_->color();
    const Color4B c{times(item.color.r, own.r), times(item.color.g, own.g),
                    times(item.color.b, own.b), times(item.color.a, sprite_->opacity())};
    sprite_->drawPart(renderer, item.world, c, contentSize(), shownRect());
}

ProgressTo::ProgressTo(double seconds, float percent)
    : FiniteAction(seconds), to_(clampPercent(percent)) {}

// The start value is not carried over, since onStart() reads it afresh from the target.
std::shared_ptr<FiniteAction> ProgressTo::copy() const {
    return std::make_shared<ProgressTo>(duration(), to_);
}

void ProgressTo::onStart(Node& target) {
    auto* timer = dynamic_cast<ProgressTimer*>(&target);
    assert(timer && "ProgressTo runs on a ProgressTimer");
    from_ = timer ? timer->percentage() : to_;
}

void ProgressTo::onUpdate(Node& target, double t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(&target))
        timer->setPercentage(from_ + (to_ - from_) * static_cast<float>(t));
}

FinitePtr progressTo(double seconds, float percent) {
    return std::make_shared<ProgressTo>(seconds, percent);
}

}  // namespace eng
