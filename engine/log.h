// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The engine's diagnostic log: one line per event on standard error. Depends on nothing.
// Lines from bad outside data start with a module prefix ("STORE: ...").
#pragma once

#include <string_view>

namespace eng {

// Writes one line (a newline is added) to standard error.
void logLine(std::string_view line);

}  // namespace eng
