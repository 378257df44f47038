// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "easing.h"

#include <cmath>

namespace eng {

namespace {

// Three shrinking hops settling on 1, as a ball dropped onto the floor.
float bounceOut(float t) {
    constexpr float k = 7.5625f;
    constexpr float w = 2.75f;
    if (t < 1.0f / w) return k * t * t;
    if (t < 2.0f / w) {
        t -= 1.5f / w;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / w) {
        t -= 2.25f / w;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / w;
    return k * t * t + 0.984375f;
}

}  // namespace

float ease(Ease curve, float t) {
    // The end points are exact, whatever rounding the curves below would give there.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::ExponentialInOut:
            // Each half is 2^(10(u-1)) on its own half-range, mirrored for the second half.
            if (t < 0.5f) return 0.5f * std::exp2(10.0f * (2.0f * t - 1.0f));
            return 1.0f - 0.5f * std::exp2(-10.0f * (2.0f * t - 1.0f));
        case Ease::CubicInOut:
            if (t < 0.5f) return 4.0f * t * t * t;
            {
                const float u = 2.0f * t - 2.0f;
                return 0.5f * u * u * u + 1.0f;
            }
        case Ease::BounceInOut:
            if (t < 0.5f) return 0.5f * (1.0f - bounceOut(1.0f - 2.0f * t));
            return 0.5f * bounceOut(2.0f * t - 1.0f) + 0.5f;
        case Ease::SineInOut:
            return 0.5f * (1.0f - std::cos(3.14159265358979323846f * t));
        case Ease::QuadIn:
            return t * t;
        case Ease::QuadOut:
            return t * (2.0f - t);
        case Ease::QuadInOut:
            if (t < 0.5f) return 2.0f * t * t;
            return 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::BackOut: {
            // The usual overshoot constant: about 10 % past the end at t = 0.7.
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            return u * u * ((s + 1.0f) * u + s) + 1.0f;
        }
    }
    return t;
}

}  // namespace eng
