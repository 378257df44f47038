// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the timed-input script reader: any text is either refused with one short line naming
// its line, or gives commands in time order with finite, non-negative times and finite points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = eng::Script::parse(text, error);
    if (!script) {
        if (error.rfind("line ", 0) != 0) fuzz::broken("an error names its line");
        if (error.find('\n') != std::string::npos) fuzz::broken("an error is one line");
        // The line number, a short reason and at most one token of kShownTokenLength bytes.
        if (error.size() > eng::kShownTokenLength + 80) fuzz::broken("an error is short");
        return 0;
    }
    double last = 0;
    for (const eng::ScriptCommand& c : script->commands()) {
        if (!std::isfinite(c.time) || c.time < 0) fuzz::broken("a time is finite and >= 0");
        if (c.time < last) fuzz::broken("commands are in time order");
        if (!std::isfinite(c.point.x) || !std::isfinite(c.point.y))
            fuzz::broken("a point is finite");
        last = c.time;
    }
    return 0;
}
