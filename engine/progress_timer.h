// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A bar timer: shows the part of a sprite a percentage uncovers, growing from a midpoint along
// the chosen axes, and the ProgressTo action that drives it. Depends on sprite.h and action.h.
// Bar type only (no radial sweep); the sprite is drawn through the timer, never put on stage.
#pragma once

#include <memory>

#include "action.h"
#include "sprite.h"

namespace eng {

class ProgressTimer : public Node {
public:
    // A timer over this sprite (shared, not added to the tree). Empty at first, filling from
    // the left edge rightwards: midpoint (0, 0.5), change rate (1, 0).
    static std::shared_ptr<ProgressTimer> create(std::shared_ptr<Sprite> sprite);

    // Anchored at its centre, sized like the sprite.
    explicit ProgressTimer(std::shared_ptr<Sprite> sprite);

    // The sprite shown; its picture, flips, tint and opacity are used, not its transform.
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    // Swaps the sprite; the content size follows it.
    void setSprite(std::shared_ptr<Sprite> sprite);

    // Where the bar grows from, normalised over the content (clamped to 0-1).
    Vec2 midpoint() const { return midpoint_; }
    void setMidpoint(Vec2 midpoint);
    // How much each axis takes part in the growth: 1 grows with the percentage, 0 always shows
    // the whole extent (clamped to 0-1).
    Vec2 barChangeRate() const { return rate_; }
    void setBarChangeRate(Vec2 rate);
    // Uncovered part, 0-100 (clamped).
    float percentage() const { return percentage_; }
    void setPercentage(float percent);

    // The uncovered rectangle in node space (design units); may be empty.
    Rect shownRect() const;

    // Draws the uncovered part of the sprite in the timer's colour times the sprite's own.
    void draw(Renderer& renderer, const DrawItem& item) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Vec2 midpoint_{0, 0.5f};
    Vec2 rate_{1, 0};
    float percentage_ = 0;
};

// Moves a ProgressTimer's percentage from its value at the start to `percent` (0-100, clamped)
// over the seconds. Runs on ProgressTimer nodes only.
class ProgressTo : public FiniteAction {
public:
    ProgressTo(double seconds, float percent);
    std::shared_ptr<FiniteAction> copy() const override;

protected:
    void onStart(Node& target) override;
    void onUpdate(Node& target, double t) override;

private:
    float to_;
    float from_ = 0;
};

// A ProgressTo action.
FinitePtr progressTo(double seconds, float percent);

}  // namespace eng
