// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Easing curves: pure functions from a time fraction to a progress fraction, chosen by an enum.
// Depends on nothing. They know nothing of actions or time; an action wrapper applies them.
#pragma once

namespace eng {

enum class Ease {
    Linear,
    ExponentialInOut,
    CubicInOut,
    BounceInOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    BackOut,  // overshoots past 1 by about 10 % before settling, for landings
};

// Progress at time fraction t in [0, 1]: exactly 0 at 0 and 1 at 1 (outside, the nearer end).
// Bounce overshoots backwards on the way and back-out past 1, so neither is monotonic in t.
float ease(Ease curve, float t);

}  // namespace eng
