// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The desktop window's own rules: the portrait size that fits a screen, where the design area
// is drawn in a window of another shape (the letterbox), whether the window is out of sight
// (minimised or hidden) or back, and which keys toggle fullscreen. Depends on geometry.h and
// SDL's key codes; it touches no SDL object: the engine feeds it and acts.
#pragma once

#include <cstdint>

#include "geometry.h"

namespace eng {

// The largest window of the design's proportions that fits inside the screen's usable area
// (points), leaving a margin for the frame and the panels; never smaller than a quarter of the
// design. An empty or unknown area gives the design size.
Size fitWindowToScreen(Size usable, Size design);

// The design area inside a frame of any shape: as large as fits with the design's proportions
// kept (round buttons stay round), centred, with bars on the two other sides.
struct Letterbox {
    Vec2 origin;        // the drawn area's top left corner, frame pixels (origin top left)
    Size size;          // the drawn area, frame pixels
    float scale = 1;    // frame pixels per design unit, the same across and down
    bool bars = false;  // the drawn area leaves bars (more than half a pixel) on some side
};

// The letterbox of `design` in `frame` (pixels); an empty frame or design gives scale 1 at 0.
Letterbox letterboxFor(Size frame, Size design);

// What the window system tells the engine about its window, reduced to what matters here.
enum class WindowSignal { Minimised, Hidden, Restored, Maximised, Shown, Exposed, FocusGained };

// Follows the window out of sight and back. Out of sight starts the game's background; any sign
// that the window shows again ends it, since which sign comes depends on the window system (a
// window restored straight to maximised need not report "restored").
class WindowPresence {
public:
    enum class Change { None, ToBackground, ToForeground };

    // `showing`: the window system's own flags say the window is neither minimised nor hidden.
    Change onSignal(WindowSignal signal, bool showing);
    bool outOfSight() const { return outOfSight_; }

private:
    bool outOfSight_ = false;
};

// Modifier bits as the engine passes them (SDL's KMOD_ALT of either Alt key).
struct KeyModifiers {
    bool alt = false;
};

// True for F11, and for Enter (main or keypad) with Alt, pressed and not auto-repeated.
// `key` is an SDL keycode.
bool togglesFullscreen(int32_t key, KeyModifiers mods, bool repeat);

}  // namespace eng
