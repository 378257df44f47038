/*
 * Turns script text into a time-ordered list of commands and feeds them to the engine as its clock
 * reaches them. Parsing stops at the first bad line, and loading adds only the reading of the file
 * and its path in the message. Playback walks the sorted list with a cursor that never goes back,
 * so one Script plays once. It has to be driven every frame, because a tap is spread over two
 * calls.
 */
#include "script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine.h"

namespace eng {

namespace {

std::optional<ScriptCommand::Kind> kindOf(const std::string& word) {
    static const std::pair<const char*, ScriptCommand::Kind> kKinds[] = {
        {"down", ScriptCommand::Down},       {"move", ScriptCommand::Move},
        {"up", ScriptCommand::Up},           {"tap", ScriptCommand::Tap},
        {"back", ScriptCommand::Back},       {"background", ScriptCommand::Background},
        {"foreground", ScriptCommand::Foreground},
    };
    for (auto& [name, kind] : kKinds)
        if (word == name) return kind;
    return std::nullopt;
}

bool takesPoint(ScriptCommand::Kind k) {
    return k == ScriptCommand::Down || k == ScriptCommand::Move || k == ScriptCommand::Up ||
           k == ScriptCommand::Tap;
}

}  // namespace

std::optional<Script> Script::parse(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The cut comes before the split into words, so "1.5 tap 10 20 # open" still parses as a
        // tap.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string timeWord, verb;
        if (!(words >> timeWord)) continue;  // blank or comment
        ScriptCommand cmd{};
        try {
            size_t used = 0;
            cmd.time = std::stod(timeWord, &used);
            // stod stops at the first character it cannot use: "1.5s" gives 1.5 with 3 of 4
            // characters used, and is refused here. The throw joins stod's own errors in the one
            // handler below.
            if (used != timeWord.size() || cmd.time < 0) throw std::invalid_argument(timeWord);
        } catch (const std::exception&) {
            error = "line " + std::to_string(lineNo) + ": '" + timeWord + "' is not a time in seconds";
            return std::nullopt;
        }
        if (!(words >> verb)) {
            error = "line " + std::to_string(lineNo) + ": a command must follow the time";
            return std::nullopt;
        }
        const auto kind = kindOf(verb);
        if (!kind) {
            error = "line " + std::to_string(lineNo) + ": unknown command '" + verb + "'";
            return std::nullopt;
        }
        cmd.kind = *kind;
        // Commands without a point skip the read, so "2 back 5" leaves the 5 to be refused as
        // extra.
        if (takesPoint(cmd.kind) && !(words >> cmd.point.x >> cmd.point.y)) {
            error = "line " + std::to_string(lineNo) + ": '" + verb + "' needs x and y";
            return std::nullopt;
        }
        std::string extra;
        if (words >> extra) {
            error = "line " + std::to_string(lineNo) + ": unexpected '" + extra + "'";
            return std::nullopt;
        }
        script.commands_.push_back(cmd);
    }
    // Lines may stand in any order. Those with equal times keep their file order, so a down and an
    // up at the same second stay a press and then a release.
    std::stable_sort(script.commands_.begin(), script.commands_.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    return script;
}

std::optional<Script> Script::load(const std::string& path, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read script '" + path + "'";
        return std::nullopt;
    }
    std::stringstream buf;
    buf << f.rdbuf();
    std::string inner;
    auto s = parse(buf.str(), inner);
    if (!s) error = path + ": " + inner;
    return s;
}

void Script::apply(Engine& engine) {
    // A tap lifts its finger one frame after it went down, so handlers see two separate events.
    if (tapPending_) {
        // This comes before any due command, so the next touch begins with the finger already up.
        engine.injectTouch(TouchPhase::Ended, tapPoint_);
        tapPending_ = false;
    }
    while (next_ < commands_.size() && commands_[next_].time <= engine.time() + kTimeEpsilon) {
        // The cursor moves on before the command runs; otherwise the early return for a tap would
        // repeat it next frame.
        const ScriptCommand& c = commands_[next_++];
        switch (c.kind) {
            case ScriptCommand::Down: engine.injectTouch(TouchPhase::Began, c.point); break;
            case ScriptCommand::Move: engine.injectTouch(TouchPhase::Moved, c.point); break;
            case ScriptCommand::Up: engine.injectTouch(TouchPhase::Ended, c.point); break;
            case ScriptCommand::Tap:
                engine.injectTouch(TouchPhase::Began, c.point);
                // Two taps both due at 1.0 thus take three calls: down, then up and down, then up.
                tapPending_ = true;
                tapPoint_ = c.point;
                return;  // the rest waits for the lift
            case ScriptCommand::Back: engine.injectBackKey(); break;
            case ScriptCommand::Background: engine.enterBackground(); break;
            case ScriptCommand::Foreground: engine.enterForeground(); break;
        }
    }
}

}  // namespace eng
