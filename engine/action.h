// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Timed changes to a node: delays, callbacks, sequences, spawns, repeats, moves, scales,
// rotations, fades and tints, each optionally eased. Depends on the action contract
// (action_base.h), math.h and easing.h. Actions only consume time; they know no frame rate.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "action_base.h"
#include "easing.h"
#include "geometry.h"

namespace eng {

// An action with a known length. Besides stepping on time it can be driven by a fraction of
// its length, which is how an easing wrapper drives a whole sequence. One action object runs
// on one node in one place of one tree; run a copy() to use it again.
class FiniteAction : public Action {
public:
    explicit FiniteAction(double seconds);

    // Length in seconds.
    double duration() const { return duration_; }
    // Advances by dt seconds; returns the unused time once the end is reached.
    std::optional<double> step(Node& target, double dt) final;
    // Sets the target to its state at fraction t of the length (0 start, 1 end; an eased
    // fraction may move back). Starts the action from the target's current state on first use.
    void update(Node& target, double t);
    // Back to unstarted: the next step or update starts it again. Cancelling is not undone.
    void reset();
    // True once the current run (or cycle) has begun.
    bool started() const { return started_; }

    // A fresh, unstarted copy of the same kind.
    virtual std::shared_ptr<FiniteAction> copy() const = 0;
    // The same copy, as the node contract wants it.
    std::shared_ptr<Action> clone() const final { return copy(); }

protected:
    // Takes the start values from the target (called once per run or cycle).
    virtual void onStart(Node&) {}
    // Applies fraction t; the action has been started.
    virtual void onUpdate(Node& target, double t) = 0;

private:
    double duration_;
    double elapsed_ = 0;
    bool started_ = false;
};

using FinitePtr = std::shared_ptr<FiniteAction>;

// Waits for the given seconds.
FinitePtr delay(double seconds);
// Runs fn once, taking no time. fn may stop or remove its node; nothing in the same tree of
// actions runs after it stops them.
FinitePtr call(std::function<void()> fn);
// Runs the steps in order; time a step does not use goes to the next within the same frame.
FinitePtr sequence(std::vector<FinitePtr> steps);
// Runs the actions together; done when the longest is done.
FinitePtr spawn(std::vector<FinitePtr> actions);
// Runs the action `times` times (at least once), each cycle from its start.
FinitePtr repeat(int times, FinitePtr action);
// Runs the action over and over, each cycle from its start; a cycle of no length runs once a
// frame. Never finishes (stop it through its node).
ActionPtr repeatForever(FinitePtr action);
// Moves by delta (design units) over the seconds; moves running together add up.
FinitePtr moveBy(double seconds, Vec2 delta);
// Moves from where the node is at the start to position (design units).
FinitePtr moveTo(double seconds, Vec2 position);
// Scales both axes to scale.
FinitePtr scaleTo(double seconds, float scale);
// Scales to scale.x and scale.y.
FinitePtr scaleTo(double seconds, Vec2 scale);
// Turns by degrees (clockwise positive); turns running together add up.
FinitePtr rotateBy(double seconds, float degrees);
// Fades the node's own opacity to 255.
FinitePtr fadeIn(double seconds);
// Fades the node's own opacity to 0.
FinitePtr fadeOut(double seconds);
// Fades the node's own opacity to opacity (0-255).
FinitePtr fadeTo(double seconds, uint8_t opacity);
// Tints the node's own colour to color.
FinitePtr tintTo(double seconds, Color3B color);
// Runs the action (a sequence too) along an easing curve over the same length. Callbacks
// inside fire once a cycle, when their point is first crossed.
FinitePtr eased(Ease curve, FinitePtr action);

}  // namespace eng
