// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Timed input for headless runs and tests: touches, the back key, background and foreground at
// given seconds of the engine clock. Depends on engine.h. Parses the text format documented in
// the README; it never reads the wall clock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"

namespace eng {

class Engine;

// A time in seconds written as a plain decimal ("2", "0.25", "1e3"): finite and not negative.
// Anything else (a sign, spaces, "nan", "inf", hex, out of range) gives nullopt.
std::optional<double> parseSeconds(std::string_view text);
// A word from outside as an error line shows it: in quotes, cut after kShownTokenLength bytes
// (at a character boundary, "..." added), control characters as '?'.
std::string shownToken(std::string_view word);
inline constexpr size_t kShownTokenLength = 60;

struct ScriptCommand {
    enum Kind { Down, Move, Up, Tap, Back, Background, Foreground } kind;
    double time = 0;  // seconds on the engine clock
    Vec2 point;       // design coordinates (touch commands)
};

class Script {
public:
    // Parses the text; on a bad line returns nullopt and sets `error` to "line N: what".
    static std::optional<Script> parse(const std::string& text, std::string& error);
    // Reads and parses a file (a regular file of at most kMaxFileBytes); the error names it.
    static std::optional<Script> load(const std::string& path, std::string& error);

    // Runs every command that is due at the engine's current time (call once per frame).
    void apply(Engine& engine);
    bool finished() const { return next_ >= commands_.size(); }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

    // Scripts are written by hand: a larger file is a mistake, or a device that never ends.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;

private:
    std::vector<ScriptCommand> commands_;  // sorted by time, stable
    size_t next_ = 0;
    bool tapPending_ = false;
    Vec2 tapPoint_;
};

}  // namespace eng
