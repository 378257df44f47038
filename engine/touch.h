// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// One finger on the screen, as the event dispatcher hands it to listeners. Depends on math.h.
#pragma once

#include "geometry.h"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct Touch {
    int id = 0;
    Vec2 location;          // design coordinates (origin bottom left)
    Vec2 previousLocation;  // design coordinates at the previous event of this touch
    Vec2 startLocation;     // design coordinates where the touch began
    Vec2 locationInView;    // window pixels (origin top left)
};

}  // namespace eng
