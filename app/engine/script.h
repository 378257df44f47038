// Timed input for headless runs and tests: touches, the back key, background and foreground at
// given seconds of the engine clock. Depends on engine.h. Parses the text format documented in
// the README; it never reads the wall clock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace eng {

class Engine;

struct ScriptCommand {
    enum Kind { Down, Move, Up, Tap, Back, Background, Foreground } kind;
    double time = 0;  // seconds on the engine clock
    Vec2 point;       // design coordinates (touch commands)
};

class Script {
public:
    // Parses the text; on a bad line returns nullopt and sets `error` to "line N: what".
    static std::optional<Script> parse(const std::string& text, std::string& error);
    // Reads and parses a file; the error names the file.
    static std::optional<Script> load(const std::string& path, std::string& error);

    // Runs every command that is due at the engine's current time (call once per frame).
    void apply(Engine& engine);
    bool finished() const { return next_ >= commands_.size(); }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    std::vector<ScriptCommand> commands_;  // sorted by time, stable
    size_t next_ = 0;
    bool tapPending_ = false;
    Vec2 tapPoint_;
};

}  // namespace eng
