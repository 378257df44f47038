// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "engine.h"
#include "number_text.h"

namespace eng {

// Turns a text of timed input commands into a list sorted by time, then feeds that list into the
// engine frame by frame. Loading reads a bounded file and hands its text to the parser, which
// checks each line word by word and gives up at the first bad one with a message naming the line.
// Applying walks the sorted list with an index that only moves forward, so a parsed script plays
// once. A tap is split over two calls through a pending flag and a remembered point, so applying
// must go on once per frame for the finger to lift.
std::optional<double> parseSeconds(std::string_view text) {
    // from_chars takes no sign, spaces or hex here; it does take "nan" and "inf", refused below.
    double value = 0;
    const auto [end, ec] = fromChars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "2s" parses as 2 but stops at the "s", so it is refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

std::string shownToken(std::string_view word) {
    size_t keep = word.size();
    if (keep > kShownTokenLength) {
        // word[keep] is the first byte dropped. While it is a UTF-8 continuation byte the cut
        // moves back, so a two-byte character at bytes 59 and 60 is left out whole and 59 bytes
        // stay.
        keep = kShownTokenLength;
        while (keep > 0 && (static_cast<unsigned char>(word[keep]) & 0xc0) == 0x80) --keep;
    }
    std::string shown = "'";
    // The cast matters where char is signed: bytes of 0x80 and up would compare as negative and
    // every non-ASCII letter would become '?'.
    for (char c : word.substr(0, keep))
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (keep < word.size()) shown += "...";
    return shown + "'";
}

namespace {

// A finite coordinate in design units; any sign.
std::optional<float> parseCoordinate(std::string_view text) {
    float value = 0;
    const auto [end, ec] = fromChars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The match is exact and case-sensitive, so "Tap" is unknown.
std::optional<ScriptCommand::Kind> kindOf(const std::string& word) {
    static const std::pair<const char*, ScriptCommand::Kind> kKinds[] = {
        {"down", ScriptCommand::Down},
        {"move", ScriptCommand::Move},
        {"up", ScriptCommand::Up},
        {"tap", ScriptCommand::Tap},
        {"back", ScriptCommand::Back},
        {"background", ScriptCommand::Background},
        {"foreground", ScriptCommand::Foreground},
    };
    for (auto& [name, kind] : kKinds)
        if (word == name) return kind;
    return std::nullopt;
}

// Decides whether parse() reads two more words; for the other kinds a further word is an error.
bool takesPoint(ScriptCommand::Kind k) {
    return k == ScriptCommand::Down || k == ScriptCommand::Move || k == ScriptCommand::Up ||
           k == ScriptCommand::Tap;
}

}  // namespace

// The line "0.5 tap 100 200 # start" becomes a Tap at 0.5 s with point (100, 200). `error` is
// written only on failure.
std::optional<Script> Script::parse(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        // Splitting on whitespace also drops the '\r' of files with Windows line ends.
        std::istringstream words(line);
        std::string timeWord, verb;
        if (!(words >> timeWord)) continue;  // blank or comment
        ScriptCommand cmd{};
        const auto time = parseSeconds(timeWord);
        if (!time) {
            error = where + shownToken(timeWord) + " is not a time in seconds";
            return std::nullopt;
        }
        cmd.time = *time;
        if (!(words >> verb)) {
            error = where + "a command must follow the time";
            return std::nullopt;
        }
        const auto kind = kindOf(verb);
        if (!kind) {
            error = where + "unknown command " + shownToken(verb);
            return std::nullopt;
        }
        cmd.kind = *kind;
        if (takesPoint(cmd.kind)) {
            std::string xWord, yWord;
            if (!(words >> xWord >> yWord)) {
                error = where + "'" + verb + "' needs x and y";
                return std::nullopt;
            }
            const auto x = parseCoordinate(xWord), y = parseCoordinate(yWord);
            if (!x || !y) {
                // When both words are bad, x is the one named.
                error = where + shownToken(x ? yWord : xWord) + " is not a coordinate";
                return std::nullopt;
            }
            cmd.point = {*x, *y};
        }
        std::string extra;
        if (words >> extra) {
            error = where + "unexpected " + shownToken(extra);
            return std::nullopt;
        }
        script.commands_.push_back(cmd);
    }
    // apply() stops at the first command not yet due, so it needs time order. Stability keeps
    // commands of equal time in file order: a down and an up both at 1.0 stay down first.
    std::stable_sort(
        script.commands_.begin(), script.commands_.end(),
        [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    return script;
}

std::optional<Script> Script::load(const std::string& path, std::string& error) {
    std::error_code ec;
    // Opening a folder for reading can succeed on some systems and fail only at the read, so it is
    // told apart here. A missing path gives false and is reported by the open below.
    if (std::filesystem::is_directory(path, ec)) {
        error = "script '" + path + "' is a folder, not a file";
        return std::nullopt;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"),
                                                            &std::fclose);
    if (!f) {
        error = "cannot read script '" + path + "'";
        return std::nullopt;
    }
    // Read in pieces up to the limit: the size of a pipe or a device is not known beforehand.
    std::string text;
    char piece[1 << 16];
    // Reading goes on at exactly the limit, so a 16 MiB file gets one more read that returns
    // nothing and is accepted, while one extra byte pushes the size over and is refused below.
    while (text.size() <= kMaxFileBytes) {
        const size_t got = std::fread(piece, 1, sizeof piece, f.get());
        text.append(piece, got);
        // A short read means the end or an error; ferror() tells which.
        if (got < sizeof piece) break;
    }
    if (std::ferror(f.get())) {
        error = "cannot read script '" + path + "'";
        return std::nullopt;
    }
    if (text.size() > kMaxFileBytes) {
        error =
            "script '" + path + "' is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return std::nullopt;
    }
    std::string inner;
    auto s = parse(text, inner);
    if (!s) error = path + ": " + inner;
    return s;
}

// Commands that became due since the last call run together, in order, unless a tap cuts the call
// short.
void Script::apply(Engine& engine) {
    // A tap lifts its finger one frame after it went down, so handlers see two separate events.
    if (tapPending_) {
        engine.injectTouch(TouchPhase::Ended, tapPoint_);
        tapPending_ = false;
    }
    while (next_ < commands_.size() && commands_[next_].time <= engine.time() + kTimeEpsilon) {
        // The index moves on before the command runs, so the early return for a tap does not
        // replay it.
        const ScriptCommand& c = commands_[next_++];
        switch (c.kind) {
            case ScriptCommand::Down:
                engine.injectTouch(TouchPhase::Began, c.point);
                break;
            case ScriptCommand::Move:
                engine.injectTouch(TouchPhase::Moved, c.point);
                break;
            case ScriptCommand::Up:
                engine.injectTouch(TouchPhase::Ended, c.point);
                break;
            case ScriptCommand::Tap:
                engine.injectTouch(TouchPhase::Began, c.point);
                tapPending_ = true;
                tapPoint_ = c.point;
                // Two taps due at 1.0 take three frames: first down, then first up and second
                // down, then second up.
                return;  // the rest waits for the lift
            case ScriptCommand::Back:
                engine.injectBackKey();
                break;
            case ScriptCommand::Background:
                engine.enterBackground();
                break;
            case ScriptCommand::Foreground:
                engine.enterForeground();
                break;
        }
    }
}

}  // namespace eng
