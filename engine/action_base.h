// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The contract between a node and the actions it runs. Depends on nothing but the standard
// library. Concrete actions (delay, sequence, move, fade...) live in action.h.
#pragma once

#include <memory>
#include <optional>

namespace eng {

class Node;

// How close (seconds) two times on the frame clock must be to count as the same moment: frame
// sums such as 39 x 1/30 land a hair off 1.3 in floating point.
inline constexpr double kTimeEpsilon = 1e-6;

// A timed change to one node. Actions step on time, not frames: step() consumes elapsed time
// and, once the action is finished, hands back the part of dt it did not use, so chained steps
// never drift. An action is started on its first step.
class Action {
public:
    virtual ~Action() = default;

    // Advances by dt seconds on the target. Returns the unused time (>= 0) once the action has
    // finished, std::nullopt while it still runs.
    virtual std::optional<double> step(Node& target, double dt) = 0;

    // Cancels the action: it never acts again, nor do pending callbacks inside it.
    virtual void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

    // A fresh, unstarted copy (used by repeats and by callers that reuse a template).
    virtual std::shared_ptr<Action> clone() const = 0;

    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

protected:
    bool cancelled_ = false;
    int tag_ = -1;
};

using ActionPtr = std::shared_ptr<Action>;

}  // namespace eng
