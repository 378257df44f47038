// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "window.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Room left for the window's frame, the panels and a little air around it.
constexpr float kHeightShare = 0.9f;
constexpr float kWidthShare = 0.95f;
}  // namespace

Size fitWindowToScreen(Size usable, Size design) {
    // The negated tests on the usable area also catch NaN, which fails every comparison, so an
    // unknown area takes this path as well as an empty one.
    if (!(usable.width > 0) || !(usable.height > 0) || design.width <= 0 || design.height <= 0)
        return design;
    // The tighter direction decides. For a design of 400 x 800 in a usable area of 1000 x 1000,
    // height gives 900 / 800 = 1.125 and width 950 / 400 = 2.375, so the window becomes 450 x 900.
    const float scale = std::min(usable.height * kHeightShare / design.height,
                                 usable.width * kWidthShare / design.width);
    // This lower bound wins over fitting: on a very small screen the window may be larger than the
    // usable area.
    const float k = std::max(scale, 0.25f);
    return {std::floor(design.width * k), std::floor(design.height * k)};
}

Letterbox letterboxFor(Size frame, Size design) {
    Letterbox box;
    if (!(frame.width > 0) || !(frame.height > 0) || !(design.width > 0) || !(design.height > 0)) {
        box.size = design;
        return box;
    }
    box.scale = std::min(frame.width / design.width, frame.height / design.height);
    box.size = {design.width * box.scale, design.height * box.scale};
    box.origin = {(frame.width - box.size.width) / 2, (frame.height - box.size.height) / 2};
    // The half-pixel tolerance keeps float rounding in the products above from counting as a bar.
    box.bars = frame.width - box.size.width > 0.5f || frame.height - box.size.height > 0.5f;
    return box;
}

WindowPresence::Change WindowPresence::onSignal(WindowSignal signal, bool showing) {
    switch (signal) {
        case WindowSignal::Minimised:
        case WindowSignal::Hidden:
            // Minimising may bring both signals; only the first reports the change, so the
            // background starts once.
            if (outOfSight_) return Change::None;
            outOfSight_ = true;
            return Change::ToBackground;
        case WindowSignal::Restored:
        case WindowSignal::Maximised:
        case WindowSignal::Shown:
        case WindowSignal::Exposed:
        case WindowSignal::FocusGained:
            // A signal that comes while the flags still say hidden leaves the state alone, so a
            // later one can still end the background.
            if (!outOfSight_ || !showing) return Change::None;
            outOfSight_ = false;
            return Change::ToForeground;
    }
    return Change::None;
}

bool togglesFullscreen(int32_t key, KeyModifiers mods, bool repeat) {
    // Without this, holding the key down would flip the mode back and forth.
    if (repeat) return false;
    if (key == SDLK_F11) return true;
    return mods.alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER);
}

}  // namespace eng
