// The pointing hand of the mini-games: shown at a spot with one bob, hidden when its target is
// touched. Depends on the engine's node and the screen family's shake. It does not create the
// sprite (the frame adds "hand.png" at entry) and never runs a second bob on top of the first.
#pragma once

#include "geometry.h"

namespace eng {
class Node;
}

namespace bm {

// How the hand bobs where it points.
struct Bob {
    eng::Vec2 offset{};       // there and back again, design units
    float halfPeriod = 0.5f;  // seconds each way
    bool eased = true;        // exponential in-out like shakeNodeEase; false: even like shakeNode
    float scale = 1.0f;       // the hand's scale while it points here
};

class HintHand {
public:
    // Tag of the hand's one bob, so nothing else on the sprite is stopped with it.
    static constexpr int kBobTag = 0x68616e;

    HintHand() = default;
    // The hand sprite (its tree owns it); null: every call does nothing.
    explicit HintHand(eng::Node* sprite) : sprite_(sprite) {}
    // Takes the sprite once the frame has added it (entry comes after the scene's creation).
    void attach(eng::Node* sprite) { sprite_ = sprite; }

    // Shows the hand at `at` (its parent's space) bobbing as `bob` says; the bob it had before
    // is stopped, so the hand stays within one offset of the spot however often it is shown.
    void point(eng::Vec2 at, const Bob& bob);
    // Shows it again where it last pointed, its bob still running.
    void show();
    // Hides it; the bob goes on unseen until the hand points somewhere else.
    void hide();

    // Whether it shows now; the sprite (null without one).
    bool visible() const;
    eng::Node* sprite() const { return sprite_; }

private:
    eng::Node* sprite_ = nullptr;
};

}  // namespace bm
