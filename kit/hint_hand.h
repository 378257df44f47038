// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The pointing hand of the mini-games: its drawn fingertip put on a spot with one bob, hidden when
// its target is touched, every placement traced as "hand". Depends on the engine's node, trace
// and the screen family's shake. It does not create the sprite (the frame adds "hand.png" at
// entry) and never runs a second bob on top of the first.
#pragma once

#include "geometry.h"

namespace eng {
class Node;
class Trace;
}  // namespace eng

namespace bm {

// Which way the hand reaches from its fingertip: as drawn (up and to the right), or mirrored.
enum class Reach { UpRight, UpLeft, DownRight, DownLeft };

// How the hand points and bobs where it points.
struct Bob {
    eng::Vec2 offset{};       // there and back again, design units (as drawn; mirrored with it)
    float halfPeriod = 0.5f;  // seconds each way
    bool eased = true;        // exponential in-out like shakeNodeEase; false: even like shakeNode
    float scale = 1.0f;       // the hand's scale while it points here
    Reach reach = Reach::UpRight;  // the way that keeps the target in view, if it fits on screen
};

class HintHand {
public:
    // Tag of the hand's one bob, so nothing else on the sprite is stopped with it.
    static constexpr int kBobTag = 0x68616e;
    // The drawn fingertip in "hand.png" (132 x 160, pointing down-left), as an anchor from the
    // bottom left; tools/make_cast.py draws it there and tools/check_cast.py checks it.
    static constexpr eng::Vec2 kFingertip{9.0f / 132.0f, 9.0f / 160.0f};

    HintHand() = default;
    // The hand sprite (its tree owns it) and the run's trace (may be null); null sprite: every
    // call does nothing.
    explicit HintHand(eng::Node* sprite, eng::Trace* trace = nullptr) { attach(sprite, trace); }
    // Takes the sprite once the frame has added it (entry comes after the scene's creation) and
    // anchors it at its fingertip.
    void attach(eng::Node* sprite, eng::Trace* trace = nullptr);
    // The area the whole picture must stay in, in the sprite's parent's space (the scene layer,
    // whose design area is what shows, shrunk or not for a banner); the design area by default.
    void setVisibleArea(eng::Rect area) { visible_ = area; }

    // Shows the hand with its fingertip on `at` (its parent's space), bobbing as `bob` says. It
    // reaches the bob's way from the tip; where that would leave the visible area, the first other
    // way that fits (up-right, up-left, down-right, down-left), so the whole picture stays in view.
    // The bob it had before is stopped, so the hand stays within one offset of the spot however
    // often it is shown.
    void point(eng::Vec2 at, const Bob& bob);
    // Shows it again where it last pointed, its bob still running.
    void show();
    // Hides it; the bob goes on unseen until the hand points somewhere else.
    void hide();

    // Whether it shows now; the sprite (null without one).
    bool visible() const;
    eng::Node* sprite() const { return sprite_; }
    // Where the drawn fingertip is now, in world (design) space: where a tap lands.
    eng::Vec2 fingertip() const;
    // The box of the hand's picture now, in world (design) space.
    eng::Rect pictureBox() const;

private:
    void trace(bool shown) const;

    eng::Node* sprite_ = nullptr;
    eng::Trace* trace_ = nullptr;
    eng::Rect visible_{{0, 0}, {640, 960}};
};

}  // namespace bm
