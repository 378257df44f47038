// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "scene_file.h"

#include <jansson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine.h"
#include "files.h"
#include "json.h"
#include "loading_bar.h"
#include "log.h"
#include "sprite.h"
#include "texture.h"

namespace eng {

// Turns JSON scene files into node trees and timelines in two stages. A file is first parsed into
// a flat, read-only SceneFileData that the reader keeps in cache_ by file name; each load then
// builds fresh nodes from that shared data. Embedded files go back through the same cache, with a
// stack of file keys to stop a file from containing itself. Parsing may run early on a worker
// thread, whose results move into cache_ on the thread that loads them. A bad property is logged
// and dropped, and a file that can't be read gives an empty named node instead of null.
enum class NodeKind { Plain, Sprite, Bar, Particle, File };

// One node entry of a file, as written: unset properties stay unset, so that a `file` entry
// can lay only its own over the embedded root.
struct NodeData {
    NodeKind kind = NodeKind::Plain;
    std::string path;  // for log lines: names from the root, "#n" for an unnamed n-th child
    std::optional<std::string> name;
    std::optional<int> tag;
    std::optional<Vec2> position;
    std::optional<Vec2> anchor;
    std::optional<Size> size;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<bool> visible;
    std::optional<uint8_t> opacity;
    std::optional<Color3B> color;
    std::optional<int> z;
    std::optional<float> globalZ;
    // Empty when the entry has none; build() then makes the sprite or bar without a texture. The
    // plain strings here use empty for unset, since applyCommon() never lays them over another
    // node.
    std::string picture;  // sprite, bar
    bool flipX = false;   // sprite
    bool flipY = false;
    std::optional<float> percent;  // bar
    std::string particle;          // particle: plist name
    // Not empty while kind is File: Parser::node() turns an entry without a file name into a plain
    // node.
    std::string file;              // file: embedded base name
    // Indexes into SceneFileData::nodes in file order. Each is greater than this node's own index,
    // because a parent takes its slot before its children do.
    std::vector<uint32_t> children;
};

// A parsed file: its nodes depth first in file order (root 0) and its timeline (never null;
// empty when the file has none).
struct SceneFileData {
    // The name with its .json ending, as it appears in log lines and as the key in cache_.
    std::string fileName;
    // The path the file look-up found. Self-embedding is judged by this and not by the name as
    // written, so two spellings that lead to one path count as the same file.
    std::string fileKey;
    std::vector<NodeData> nodes;
    // Shared with each Timeline that loadTimeline() makes, hence const: playing one must not
    // change what another reads.
    std::shared_ptr<const TimelineData> timeline;
};

namespace {

constexpr uint32_t kMaxNodes = 1u << 20;  // far past any real scene; guards the index type
// The last frame a timeline may use: hours at any fps. Past it a frame is a typo, and the
// player's frame numbers must stay whole numbers it can count in.
constexpr double kMaxFrame = 1e6;

// Makes "ui/Menu" and "ui/Menu.json" one name, so that both find the same entry in cache_ and in
// the results parsed ahead.
std::string jsonName(std::string_view baseName) {
    std::string name(baseName);
    if (!name.ends_with(".json")) name += ".json";
    return name;
}

// The name of the empty node that stands in for a file that cannot be read: "ui/Menu" -> "Menu".
std::string standInName(std::string_view baseName) {
    // The ending goes first, then the folders: "ui/Menu.json" becomes "ui/Menu" and then "Menu".
    if (baseName.ends_with(".json")) baseName.remove_suffix(5);
    const size_t slash = baseName.rfind('/');
    if (slash != std::string_view::npos) baseName.remove_prefix(slash + 1);
    return std::string(baseName);
}

// Takes exactly '#' and six hex digits of either case; short forms such as "#fff" give nothing.
// "#ff8000" gives 15*16+15 = 255, 8*16+0 = 128 and 0.
std::optional<Color3B> parseColor(std::string_view s) {
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hex(s[1 + 2 * i]), lo = hex(s[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        rgb[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color3B{rgb[0], rgb[1], rgb[2]};
}

// A JSON number that fits a float.
std::optional<float> asFloat(const json_t* v) {
    if (!json_is_number(v)) return std::nullopt;
    const double d = json_number_value(v);
    // Written as a negated <= so that a NaN would fail too. 1e39 is a valid double but past the
    // largest float, about 3.4e38, and converting it would be undefined.
    if (!(std::abs(d) <= std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

// A JSON number with no fraction that fits an int.
std::optional<int> asInt(const json_t* v) {
    if (!json_is_number(v)) return std::nullopt;
    const double d = json_number_value(v);
    // The range is checked on the double before the cast, since casting a value out of range is
    // undefined. 3.0 passes as 3, while 3.5 fails the floor test.
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

std::optional<Vec2> asPair(const json_t* v) {
    if (!json_is_array(v) || json_array_size(v) != 2) return std::nullopt;
    auto x = asFloat(json_array_get(v, 0)), y = asFloat(json_array_get(v, 1));
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

// A number (both axes) or [sx, sy].
std::optional<Vec2> asScale(const json_t* v) {
    // One number scales both axes alike: 2 gives {2, 2}. Anything that is not a usable number
    // falls through to the pair form.
    if (auto s = asFloat(v)) return Vec2{*s, *s};
    return asPair(v);
}

std::optional<uint8_t> asOpacity(const json_t* v) {
    auto o = asFloat(v);
    if (!o || *o < 0 || *o > 255) return std::nullopt;
    // Rounds to the nearest whole step, so 127.5 becomes 128. The range check above comes first,
    // because a wider value would wrap in eight bits.
    return static_cast<uint8_t>(std::lround(*o));
}

std::optional<TrackProperty> propertyNamed(std::string_view s) {
    static constexpr std::pair<std::string_view, TrackProperty> kNames[] = {
        {"position", TrackProperty::Position}, {"scale", TrackProperty::Scale},
        {"rotation", TrackProperty::Rotation}, {"opacity", TrackProperty::Opacity},
        {"visible", TrackProperty::Visible},   {"color", TrackProperty::Color},
        {"picture", TrackProperty::Picture},   {"z", TrackProperty::Z}};
    for (auto& [name, p] : kNames)
        if (name == s) return p;
    return std::nullopt;
}

std::string_view nameOf(const NodeData& d) {
    return d.name ? std::string_view(*d.name) : "";
}

// Reads one file's JSON into SceneFileData; every complaint is one log line naming the file.
class Parser {
public:
    // Complaints go to the log, or with `lines` into it (a parse off the main thread).
    explicit Parser(const std::string& fileName, std::vector<std::string>* lines = nullptr)
        : fileName_(fileName), lines_(lines) {}

    // With lines_ set the finished line is stored and not logged, so that a parse on the worker
    // thread stays silent until parsedAhead() replays its lines in order.
    void warn(const std::string& what) const {
        std::string line = "SCENE: " + fileName_ + ": " + what;
        if (lines_)
            lines_->push_back(std::move(line));
        else
            logLine(line);
    }

    // Appends the node and its subtree to out.nodes; returns its index.
    uint32_t node(const json_t* j, const std::string& path, SceneFileData& out);
    // Needs file.nodes complete, because tracks name their targets among them; parseScene()
    // therefore calls node() for the root first.
    std::shared_ptr<TimelineData> timeline(const json_t* j, const SceneFileData& file);

private:
    // Reads member `key` with `read`; a member of the wrong shape is logged and left unset.
    template <class T, class Read>
    std::optional<T> member(const json_t* obj, const char* key, const std::string& where, Read read,
                            const char* expected) const {
        // A missing member returns without a word; only one that is present but can't be read is
        // logged. Jansson returns null here when obj is null or no object, so callers need no
        // check of their own.
        const json_t* v = json_object_get(obj, key);
        if (!v) return std::nullopt;
        std::optional<T> value = read(v);
        if (!value) warn(where + ": '" + key + "' should be " + expected + "; ignored");
        return value;
    }
    std::optional<std::string> text(const json_t* obj, const char* key,
                                    const std::string& where) const {
        return member<std::string>(
            obj, key, where,
            [](const json_t* v) -> std::optional<std::string> {
                if (!json_is_string(v)) return std::nullopt;
                return std::string(json_string_value(v), json_string_length(v));
            },
            "a string");
    }
    std::optional<bool> flag(const json_t* obj, const char* key, const std::string& where) const {
        return member<bool>(
            obj, key, where,
            [](const json_t* v) -> std::optional<bool> {
                if (!json_is_boolean(v)) return std::nullopt;
                return json_is_true(v);
            },
            "true or false");
    }

    // First node index and count by name, for naming track targets.
    using NameIndex = std::unordered_map<std::string_view, std::pair<uint32_t, uint32_t>>;
    // Gives the index of the node a track names, or nothing when no node matches. The name may be
    // empty for the root, a path with slashes from the root's children down, or a bare name looked
    // up across the whole file.
    std::optional<uint32_t> resolve(const std::string& name, const SceneFileData& file,
                                    const NameIndex& byName, const std::string& where) const;
    // Reads one key for the given property. A bad frame or value drops the key; an unknown ease
    // only costs the key its curve.
    std::optional<TimelineKey> key(const json_t* j, TrackProperty property,
                                   const std::string& where) const;

    // A reference, not a copy: the string given to the constructor must outlive the parser, as
    // parseScene()'s argument does.
    const std::string& fileName_;
    std::vector<std::string>* lines_;
};

uint32_t Parser::node(const json_t* j, const std::string& path, SceneFileData& out) {
    const auto index = static_cast<uint32_t>(out.nodes.size());
    // Takes the slot before any child is read, which makes the order depth first and puts the root
    // at 0. For a root holding A and C, with B inside A, the indexes are root 0, A 1, B 2, C 3.
    out.nodes.emplace_back();
    // Filled as a local and moved into its slot at the end. A reference into out.nodes would
    // dangle as soon as a child's emplace_back made the vector grow.
    NodeData d;
    d.path = path;
    const std::string where = "node '" + path + "'";
    d.name = text(j, "name", where);

    const std::optional<std::string> type = text(j, "type", where);
    if (!type) {
        // A 'type' that is present but not a string has already been logged by text(), so only a
        // truly missing one is reported here.
        if (!json_object_get(j, "type")) warn(where + ": no type; loaded as a plain node");
    } else if (*type == "node" || *type == "bone" || *type == "skeleton") {
        d.kind = NodeKind::Plain;
    } else if (*type == "sprite") {
        d.kind = NodeKind::Sprite;
    } else if (*type == "bar") {
        d.kind = NodeKind::Bar;
    } else if (*type == "particle") {
        d.kind = NodeKind::Particle;
    } else if (*type == "file") {
        d.kind = NodeKind::File;
    } else {
        warn(where + ": unknown type '" + *type + "'; loaded as a plain node");
    }

    d.tag = member<int>(j, "tag", where, asInt, "a whole number");
    d.position = member<Vec2>(j, "position", where, asPair, "[x, y]");
    d.anchor = member<Vec2>(j, "anchor", where, asPair, "[ax, ay]");
    d.size = member<Size>(
        j, "size", where,
        [](const json_t* v) -> std::optional<Size> {
            auto p = asPair(v);
            // Negative sizes are refused, but zero is allowed in either direction.
            if (!p || p->x < 0 || p->y < 0) return std::nullopt;
            return Size{p->x, p->y};
        },
        "[w, h], not negative");
    d.scale = member<Vec2>(j, "scale", where, asScale, "a number or [sx, sy]");
    d.rotation = member<float>(j, "rotation", where, asFloat, "a number");
    d.visible = flag(j, "visible", where);
    d.opacity = member<uint8_t>(j, "opacity", where, asOpacity, "a number from 0 to 255");
    d.color = member<Color3B>(
        j, "color", where,
        [](const json_t* v) -> std::optional<Color3B> {
            if (!json_is_string(v)) return std::nullopt;
            return parseColor(json_string_value(v));
        },
        "\"#rrggbb\"");
    d.z = member<int>(j, "z", where, asInt, "a whole number");
    d.globalZ = member<float>(j, "globalZ", where, asFloat, "a number");

    if (d.kind == NodeKind::Sprite || d.kind == NodeKind::Bar)
        d.picture = text(j, "picture", where).value_or("");
    if (d.kind == NodeKind::Sprite) {
        d.flipX = flag(j, "flipX", where).value_or(false);
        d.flipY = flag(j, "flipY", where).value_or(false);
    }
    if (d.kind == NodeKind::Bar) {
        d.percent = member<float>(
            j, "percent", where,
            [](const json_t* v) -> std::optional<float> {
                auto p = asFloat(v);
                if (!p || *p < 0 || *p > 100) return std::nullopt;
                return p;
            },
            "a number from 0 to 100");
    }
    if (d.kind == NodeKind::Particle) d.particle = text(j, "particle", where).value_or("");
    if (d.kind == NodeKind::File) {
        d.file = text(j, "file", where).value_or("");
        if (d.file.empty()) {
            // Changing the kind here means that build() never has to look up an empty file name.
            // The entry keeps its other properties and its children.
            warn(where + ": a file node names no file; loaded as a plain node");
            d.kind = NodeKind::Plain;
        }
    }

    if (const json_t* kids = json_object_get(j, "children")) {
        if (!json_is_array(kids)) {
            warn(where + ": 'children' should be an array; ignored");
        } else {
            // A child that is no object is skipped without ending the loop, yet it still counts in
            // i, so "#2" in a log line is the position in the file's array and not among the
            // children kept.
            for (size_t i = 0; i < json_array_size(kids); ++i) {
                const json_t* kid = json_array_get(kids, i);
                if (!json_is_object(kid)) {
                    warn(where + ": child " + std::to_string(i) + " is no object; skipped");
                    continue;
                }
                // Checked before the recursive call adds its node, so the total never passes
                // kMaxNodes. Each level of the recursion meets the same full list and stops its
                // own loop in turn.
                if (out.nodes.size() >= kMaxNodes) {
                    warn(where + ": more than " + std::to_string(kMaxNodes) +
                         " nodes; the rest skipped");
                    break;
                }
                const json_t* kidName = json_object_get(kid, "name");
                const std::string step = json_is_string(kidName)
                                             ? std::string(json_string_value(kidName))
                                             : "#" + std::to_string(i);
                // Recurses before this node is stored. The index returned is final, because nodes
                // are only ever appended.
                d.children.push_back(node(kid, path + "/" + step, out));
            }
        }
    }
    out.nodes[index] = std::move(d);
    return index;
}

std::optional<uint32_t> Parser::resolve(const std::string& name, const SceneFileData& file,
                                        const NameIndex& byName, const std::string& where) const {
    const auto& nodes = file.nodes;
    // Must come before the look-up by name: unnamed nodes are all indexed under the empty name,
    // and would otherwise be found and reported as duplicates.
    if (name.empty()) return 0;  // the file's root
    if (name.find('/') != std::string::npos) {
        // First child by name at each link, in the order the tree will have (z, then file).
        uint32_t at = 0;
        size_t start = 0;
        while (start <= name.size()) {
            size_t end = name.find('/', start);
            if (end == std::string::npos) end = name.size();
            const std::string_view link(name.data() + start, end - start);
            std::optional<uint32_t> best;
            for (uint32_t c : nodes[at].children) {
                if (nameOf(nodes[c]) != link) continue;
                // The strict < keeps the earlier child when z is equal, and an unset z counts as
                // 0. With three children named "arm" at z 2, 0 and 0, the second is chosen.
                if (!best || nodes[c].z.value_or(0) < nodes[*best].z.value_or(0)) best = c;
            }
            if (!best) return std::nullopt;
            at = *best;
            // Steps over the slash. For "body/arm" the links are 0 to 4 and 5 to 8; after the last
            // one start is 9, past the size of 8, and the loop ends.
            start = end + 1;
        }
        return at;
    }
    const auto found = byName.find(name);
    if (found == byName.end()) return std::nullopt;
    const auto [first, count] = found->second;
    // A bare name takes the first node in file order whatever its z, unlike a path link. Writing
    // the path is how a file can point at another node of the same name.
    if (count > 1) {
        warn(where + ": " + std::to_string(count) + " nodes are named '" + name +
             "'; the first in the file is driven");
    }
    return first;
}

std::optional<TimelineKey> Parser::key(const json_t* j, TrackProperty property,
                                       const std::string& where) const {
    if (!json_is_object(j)) {
        warn(where + " is no object; skipped");
        return std::nullopt;
    }
    TimelineKey k;
    const json_t* frame = json_object_get(j, "frame");
    // The tests are negated so that a NaN would fail them as well. Fractions are allowed: a key
    // may sit at frame 12.5.
    if (!json_is_number(frame) || !(json_number_value(frame) >= 0) ||
        !(json_number_value(frame) <= kMaxFrame)) {
        warn(where + ": 'frame' should be a number from 0 to 1000000; key skipped");
        return std::nullopt;
    }
    k.frame = json_number_value(frame);

    const json_t* v = json_object_get(j, "value");
    // Three floats hold the value of any property; the places a property does not use are 0. It
    // stays unset until the property's own case accepts the value, and that decides whether the
    // key is kept.
    std::optional<std::array<float, 3>> value;
    const char* expected = "";
    switch (property) {
        case TrackProperty::Position:
            expected = "[x, y]";
            if (auto p = asPair(v)) value = {p->x, p->y, 0};
            break;
        case TrackProperty::Scale:
            expected = "a number or [sx, sy]";
            if (auto s = asScale(v)) value = {s->x, s->y, 0};
            break;
        case TrackProperty::Rotation:
            expected = "a number";
            if (auto r = asFloat(v)) value = {*r, 0, 0};
            break;
        case TrackProperty::Opacity:
            expected = "a number from 0 to 255";
            // Kept as a float and not rounded, unlike a node's own opacity, so 127.5 stays 127.5
            // in the key.
            if (auto o = asFloat(v); o && *o >= 0 && *o <= 255) value = {*o, 0, 0};
            break;
        case TrackProperty::Visible:
            expected = "true or false";
            // Stored as 1 for true and 0 for false, to share the float array with the other
            // properties.
            if (json_is_boolean(v)) value = {json_is_true(v) ? 1.0f : 0.0f, 0, 0};
            break;
        case TrackProperty::Color:
            expected = "\"#rrggbb\"";
            if (auto c = json_is_string(v) ? parseColor(json_string_value(v)) : std::nullopt)
                value = {float(c->r), float(c->g), float(c->b)};
            break;
        case TrackProperty::Picture:
            expected = "a picture name";
            if (json_is_string(v) && json_string_length(v) > 0) {
                k.picture = json_string_value(v);
                // The name in k.picture is the real value. The zeros only mark the key as valid
                // for the check after the switch.
                value = std::array<float, 3>{};
            }
            break;
        case TrackProperty::Z:
            expected = "a whole number";
            // The key holds z as a float, which represents whole numbers exactly up to 2^24 =
            // 16777216 on either side of zero; past that, neighbouring numbers start to merge.
            if (auto z = asInt(v); z && std::abs(*z) <= (1 << 24)) value = {float(*z), 0, 0};
            break;
    }
    if (!value) {
        warn(where + ": 'value' should be " + expected + "; key skipped");
        return std::nullopt;
    }
    k.value = *value;

    if (const json_t* e = json_object_get(j, "ease")) {
        static constexpr std::pair<std::string_view, Ease> kEases[] = {
            {"linear", Ease::Linear},
            {"sineInOut", Ease::SineInOut},
            {"quadIn", Ease::QuadIn},
            {"quadOut", Ease::QuadOut},
            {"quadInOut", Ease::QuadInOut},
            {"cubicInOut", Ease::CubicInOut},
            {"exponentialInOut", Ease::ExponentialInOut},
            {"bounceInOut", Ease::BounceInOut},
            {"backOut", Ease::BackOut}};
        // An ease that is not a string is read as an empty name, matches nothing and is reported
        // like any unknown one.
        const std::string_view name = json_is_string(e) ? json_string_value(e) : "";
        bool known = false;
        // "step" is a flag of its own on the key and not an Ease curve, so it is tested apart from
        // the table.
        if (name == "step") {
            k.step = known = true;
        } else {
            for (auto& [n, curve] : kEases) {
                if (n == name) {
                    k.ease = curve;
                    known = true;
                }
            }
        }
        if (!known) warn(where + ": unknown ease '" + std::string(name) + "'; linear used");
    }
    return k;
}

std::shared_ptr<TimelineData> Parser::timeline(const json_t* j, const SceneFileData& file) {
    auto t = std::make_shared<TimelineData>();
    t->fileName = file.fileName;
    t->fileKey = file.fileKey;
    // A file without a timeline still gets an empty one, which carries the file's name and key.
    // Callers such as prefetch() rely on the pointer not being null.
    if (!j) return t;
    if (!json_is_object(j)) {
        warn("'timeline' should be an object; ignored");
        return t;
    }
    double largest = 0;  // the largest frame used
    NameIndex byName;
    for (uint32_t i = 0; i < file.nodes.size(); ++i) {
        // Inserts {i, 0} only the first time a name is seen, then adds to the count: "arm" at 3
        // and 7 ends as {3, 2}. The keys are views into file.nodes, which must not change while
        // byName is in use.
        auto entry = byName.try_emplace(nameOf(file.nodes[i]), i, 0).first;
        ++entry->second.second;
    }

    if (const json_t* fps = json_object_get(j, "fps")) {
        if (json_is_number(fps) && json_number_value(fps) > 0 && json_number_value(fps) <= 1000)
            t->fps = json_number_value(fps);
        else
            warn("timeline: 'fps' should be a number from 0 to 1000; 60 used");
    }

    if (const json_t* anims = json_object_get(j, "animations"); anims && !json_is_array(anims)) {
        warn("timeline: 'animations' should be an array; ignored");
    } else if (anims) {
        for (size_t i = 0; i < json_array_size(anims); ++i) {
            const json_t* a = json_array_get(anims, i);
            const std::string where = "animation " + std::to_string(i);
            const json_t* name = json_object_get(a, "name");
            const json_t* from = json_object_get(a, "from");
            const json_t* to = json_object_get(a, "to");
            // One test covers an entry that is no object as well, since its members then read as
            // null. Because from <= to and to <= kMaxFrame, from needs no upper check of its own.
            if (!json_is_string(name) || json_string_length(name) == 0 || !json_is_number(from) ||
                !json_is_number(to) || json_number_value(from) < 0 ||
                json_number_value(to) < json_number_value(from) ||
                !(json_number_value(to) <= kMaxFrame)) {
                warn(where + ": needs a name and frames 0 <= from <= to <= 1000000; skipped");
                continue;
            }
            TimelineAnimation anim{json_string_value(name), json_number_value(from),
                                   json_number_value(to)};
            if (t->animation(anim.name)) {
                warn(where + ": '" + anim.name + "' is named twice; the first kept");
                continue;
            }
            // Taken only after the duplicate check, so a dropped animation doesn't lengthen the
            // timeline.
            largest = std::max(largest, anim.to);
            t->animations.push_back(std::move(anim));
        }
    }

    if (const json_t* tracks = json_object_get(j, "tracks"); tracks && !json_is_array(tracks)) {
        warn("timeline: 'tracks' should be an array; ignored");
    } else if (tracks) {
        for (size_t i = 0; i < json_array_size(tracks); ++i) {
            const json_t* tj = json_array_get(tracks, i);
            const json_t* node = json_object_get(tj, "node");
            const json_t* prop = json_object_get(tj, "property");
            const json_t* keys = json_object_get(tj, "keys");
            std::string where = "track " + std::to_string(i);
            if (!json_is_string(node) || !json_is_string(prop) || !json_is_array(keys)) {
                warn(where + ": needs 'node', 'property' and 'keys'; skipped");
                continue;
            }
            TimelineTrack track;
            track.node = json_string_value(node);
            where += " ('" + track.node + "' " + json_string_value(prop) + ")";
            const auto property = propertyNamed(json_string_value(prop));
            if (!property) {
                warn(where + ": unknown property; skipped");
                continue;
            }
            track.property = *property;
            // Resolved once here, so that the track carries a node index into this file and not
            // just a name to search for.
            const auto target = resolve(track.node, file, byName, where);
            if (!target) {
                warn(where + ": names no node of this file; skipped");
                continue;
            }
            track.target = *target;
            for (size_t k = 0; k < json_array_size(keys); ++k) {
                if (auto key = this->key(json_array_get(keys, k), track.property,
                                         where + " key " + std::to_string(k)))
                    track.keys.push_back(std::move(*key));
            }
            // Dropping an empty track here is what lets keys.back() below be read without a check.
            if (track.keys.empty()) {
                warn(where + ": no usable key; skipped");
                continue;
            }
            const auto byFrame = [](const TimelineKey& a, const TimelineKey& b) {
                return a.frame < b.frame;
            };
            if (!std::is_sorted(track.keys.begin(), track.keys.end(), byFrame)) {
                warn(where + ": keys are not in frame order; sorted");
                // Stable, so keys on the same frame keep their file order: frames 10, 0, 10 become
                // 0, then the first 10, then the second.
                std::stable_sort(track.keys.begin(), track.keys.end(), byFrame);
            }
            largest = std::max(largest, track.keys.back().frame);
            t->tracks.push_back(std::move(track));
        }
    }

    t->duration = largest;
    if (const json_t* d = json_object_get(j, "duration")) {
        // A given duration can lengthen the timeline but not cut it. With a last key at 90, a
        // duration of 60 leaves 90, while 120 gives 120.
        if (json_is_number(d) && json_number_value(d) >= 0 && json_number_value(d) <= kMaxFrame)
            t->duration = std::max(largest, json_number_value(d));
        else
            warn("timeline: 'duration' should be a number from 0 to 1000000; ignored");
    }
    return t;
}

// The parsed file, or null when it is malformed or is no scene file (logged). With `lines`, its
// warnings go there instead, and a file that is not read logs nothing.
std::shared_ptr<SceneFileData> parseScene(const std::string& fileName, const std::string& key,
                                          std::string_view bytes, std::string_view context,
                                          std::vector<std::string>* lines = nullptr) {
    // JSON has no place for a byte-order mark, and the parser would report an error at the very
    // first character.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // an editor's byte-order mark
    json_error_t error;
    JsonPtr doc(json_loadb(bytes.data(), bytes.size(), 0, &error));
    const std::string tail(context);
    // Repeats the checks below without logging. A null result makes parsed() read the file again
    // at load time, and that second pass logs the reason, with the embedding node named where
    // there is one.
    if (lines) {
        const json_t* root = doc ? json_object_get(doc.get(), "root") : nullptr;
        const json_t* format = doc ? json_object_get(doc.get(), "format") : nullptr;
        if (!json_is_object(root) ||
            (format && !(json_is_integer(format) && json_integer_value(format) == 1)))
            return nullptr;
    }
    if (!doc) {
        logLine("SCENE: " + fileName + ":" + std::to_string(error.line) + ":" +
                std::to_string(error.column) + ": " + error.text + tail);
        return nullptr;
    }
    const json_t* format = json_object_get(doc.get(), "format");
    // A missing format is accepted; one that is present must be the integer 1, so 1.0 and "1" are
    // refused.
    if (format && !(json_is_integer(format) && json_integer_value(format) == 1)) {
        logLine("SCENE: " + fileName + ": format is not 1; not loaded" + tail);
        return nullptr;
    }
    const json_t* root = json_object_get(doc.get(), "root");
    if (!json_is_object(root)) {
        logLine("SCENE: " + fileName + ": no 'root' node object; not loaded" + tail);
        return nullptr;
    }
    auto data = std::make_shared<SceneFileData>();
    data->fileName = fileName;
    data->fileKey = key;
    Parser parser(fileName, lines);
    const json_t* rootName = json_object_get(root, "name");
    // Fills data->nodes, which the timeline call on the next line reads. The root's path is its
    // own name, or empty, and the paths below are built on it.
    parser.node(root, json_is_string(rootName) ? json_string_value(rootName) : "", *data);
    data->timeline = parser.timeline(json_object_get(doc.get(), "timeline"), *data);
    return data;
}

// Sets only what the entry states. For a file entry the node is the embedded file's root, so
// whatever is unset here keeps the value that file gave it.
void applyCommon(Node& n, const NodeData& d) {
    if (d.name) n.setName(*d.name);
    if (d.tag) n.setTag(*d.tag);
    if (d.position) n.setPosition(*d.position);
    if (d.anchor) n.setAnchorPoint(*d.anchor);
    if (d.size) n.setContentSize(*d.size);
    if (d.scale) {
        // Resting scale replaces a zero axis by 1, each axis on its own: a scale of [0, 2] rests
        // at [1, 2].
        n.setScale(d.scale->x, d.scale->y);
        // A node made at 0 grows in to its full size.
        n.setRestingScale({d.scale->x != 0 ? d.scale->x : 1, d.scale->y != 0 ? d.scale->y : 1});
    }
    if (d.rotation) n.setRotation(*d.rotation);
    if (d.visible) n.setVisible(*d.visible);
    if (d.opacity) n.setOpacity(*d.opacity);
    if (d.color) n.setColor(*d.color);
    if (d.z) n.setLocalZOrder(*d.z);
    if (d.globalZ) n.setGlobalZOrder(*d.globalZ);
}

}  // namespace

SceneReader::SceneReader(const Files& files, TextureCache& textures, SceneReaderOptions options)
    : files_(files), textures_(textures), options_(std::move(options)) {}

SceneReader::SceneReader(Engine& engine, SceneReaderOptions options)
    : SceneReader(engine.files(), engine.textures(), std::move(options)) {}

// Files parsed on a thread of the reader's own, each result waiting for its first load.
struct SceneReader::Ahead {
    struct Result {
        std::shared_ptr<SceneFileData> data;  // null: not read; parsed again where loaded
        std::vector<std::string> lines;       // its warnings, logged at that load
        bool done = false;
    };
    std::mutex mutex;
    std::condition_variable parsed;
    // Filled before the thread starts and never added to later. The worker assigns to entries that
    // exist, so the map doesn't rehash and an iterator held by a waiting parsedAhead() stays
    // valid.
    std::unordered_map<std::string, Result> results;  // every name given, from the start
    // Asks the worker to stop before its next file. A file already being parsed is finished first.
    std::atomic<bool> stop{false};
    std::thread thread;

    ~Ahead() {
        stop = true;
        // The worker uses a plain pointer to this object, so it has to end before the members are
        // destroyed.
        if (thread.joinable()) thread.join();
    }
};

// Defined here, where Ahead is a complete type, because the owning pointer needs that to delete
// it.
SceneReader::~SceneReader() = default;

void SceneReader::parseAhead(const std::vector<std::string>& fileNames) {
    // Only the first call has an effect; names given later are simply parsed when loaded.
    if (ahead_) return;
    auto ahead = std::make_unique<Ahead>();
    std::vector<std::string> names;
    for (const std::string& name : fileNames) {
        const std::string fileName = jsonName(name);
        // Leaves out files already in cache_ and names given twice, so the worker parses each file
        // at most once.
        if (cache_.count(fileName) || !ahead->results.emplace(fileName, Ahead::Result{}).second)
            continue;
        names.push_back(fileName);
    }
    // Moving the unique_ptr into ahead_ below doesn't move the object, so this pointer stays good
    // for the thread's whole life.
    Ahead* a = ahead.get();
    a->thread = std::thread([a, names = std::move(names), &files = files_] {
        for (const std::string& fileName : names) {
            if (a->stop) break;
            Ahead::Result r;
            const std::optional<std::string> path = files.fullPath(fileName);
            const std::optional<std::string> bytes = path ? files.readFile(*path) : std::nullopt;
            if (bytes) r.data = parseScene(fileName, *path, *bytes, {}, &r.lines);
            r.done = true;
            // Taken only to hand over the result; reading and parsing run outside the lock, so a
            // load of another file isn't held up by them. The worker doesn't touch cache_, which
            // therefore needs no lock.
            std::lock_guard<std::mutex> lock(a->mutex);
            a->results[fileName] = std::move(r);
            a->parsed.notify_all();
        }
    });
    ahead_ = std::move(ahead);
}

std::shared_ptr<const SceneFileData> SceneReader::parsedAhead(const std::string& fileName) {
    if (!ahead_) return nullptr;
    std::unique_lock<std::mutex> lock(ahead_->mutex);
    auto it = ahead_->results.find(fileName);
    if (it == ahead_->results.end()) return nullptr;
    // Waits for this one file and not the whole list. wait() releases the mutex meanwhile, which
    // the worker needs to store its result.
    ahead_->parsed.wait(lock, [&] { return it->second.done || ahead_->stop; });
    Ahead::Result r = std::move(it->second);
    // Each result is handed out once. After that a good file is served from cache_, and a failed
    // one goes through the normal read.
    ahead_->results.erase(it);
    lock.unlock();
    if (!r.data) return nullptr;
    for (const std::string& line : r.lines) logLine(line);
    cache_.emplace(fileName, r.data);
    return r.data;
}

// Looks in cache_, then among the results parsed ahead, then on disk. The context is a suffix for
// log lines that tells which node asked for an embedded file.
std::shared_ptr<const SceneFileData> SceneReader::parsed(std::string_view baseName,
                                                         std::string_view context) {
    std::string fileName = jsonName(baseName);
    if (auto it = cache_.find(fileName); it != cache_.end()) return it->second;
    if (auto data = parsedAhead(fileName)) return data;
    const std::optional<std::string> path = files_.fullPath(fileName);
    if (!path) {
        // Not kept: a file may still arrive (a download), as the file look-up allows.
        logLine("SCENE: " + fileName + ": not found" + std::string(context));
        return nullptr;
    }
    const std::optional<std::string> bytes = files_.readFile(*path);
    if (!bytes) return nullptr;  // the file look-up has logged why
    std::shared_ptr<const SceneFileData> data = parseScene(fileName, *path, *bytes, context);
    // A null from a malformed file is kept too, so it is logged once and not parsed again at each
    // load. A file that wasn't found or couldn't be read is not kept and is tried afresh.
    cache_.emplace(std::move(fileName), data);
    return data;
}

NodePtr SceneReader::load(std::string_view baseName) {
    const auto file = parsed(baseName, {});
    if (!file) {
        // The caller gets a node in any case. Its name comes from the file, so that code searching
        // by name or printing the tree still sees what was meant to be here.
        NodePtr standIn = Node::create();
        standIn->setName(standInName(baseName));
        return standIn;
    }
    std::vector<const std::string*> embedding;
    return instantiate(*file, embedding);
}

// Warms both caches without building nodes: scene data for this file and those it embeds, and
// textures for the pictures of their nodes and timeline keys.
void SceneReader::prefetch(std::string_view baseName) {
    if (const auto file = parsed(baseName, {})) {
        std::vector<const std::string*> embedding;
        prefetch(*file, embedding);
    }
}

void SceneReader::prefetch(const SceneFileData& file, std::vector<const std::string*>& embedding) {
    // A file that embeds itself is reported when it is built; here it ends the walk.
    for (const std::string* key : embedding)
        if (*key == file.fileKey) return;
    // Pushed before the nodes are walked and popped at the end, so the stack holds only the files
    // around the current one. A file embedded twice side by side is walked twice, with its data
    // coming from cache_.
    embedding.push_back(&file.fileKey);
    for (const NodeData& d : file.nodes) {
        if (!d.picture.empty()) textures_.get(d.picture);
        if (d.kind == NodeKind::File && !d.file.empty())
            if (const auto inner = parsed(d.file, {})) prefetch(*inner, embedding);
    }
    for (const TimelineTrack& track : file.timeline->tracks)
        for (const TimelineKey& key : track.keys)
            if (!key.picture.empty()) textures_.get(key.picture);
    embedding.pop_back();
}

std::shared_ptr<Timeline> SceneReader::loadTimeline(std::string_view baseName) {
    const auto file = parsed(baseName, {});
    std::shared_ptr<const TimelineData> data = file ? file->timeline : nullptr;
    // Covers an unreadable file: the caller still gets a Timeline, with no animations or tracks,
    // whose data carries the file name.
    if (!data) {
        auto empty = std::make_shared<TimelineData>();
        empty->fileName = jsonName(baseName);
        data = std::move(empty);
    }
    return std::make_shared<Timeline>(std::move(data), textures_);
}

NodePtr SceneReader::instantiate(const SceneFileData& file,
                                 std::vector<const std::string*>& embedding) {
    // One SceneCopy per built file, so two loads of the same file have separate origins while
    // sharing the parsed data.
    auto copy = std::make_shared<SceneCopy>();
    copy->fileKey = file.fileKey;
    // Sized once, before any node is built. The origins given to nodes are addresses inside this
    // vector, and a later resize would leave them dangling.
    copy->nodes.resize(file.nodes.size());
    for (uint32_t i = 0; i < copy->nodes.size(); ++i) {
        // A plain pointer back to the owner; a shared one would form a cycle and keep the copy
        // alive for good.
        copy->nodes[i].copy = copy.get();
        copy->nodes[i].index = i;
    }
    // Stores the address of the key and not a copy. The caller's shared pointer to the file keeps
    // it valid until the matching pop_back().
    embedding.push_back(&file.fileKey);
    NodePtr root = build(file, copy, 0, embedding);
    embedding.pop_back();
    return root;
}

NodePtr SceneReader::build(const SceneFileData& file, const std::shared_ptr<SceneCopy>& copy,
                           uint32_t index, std::vector<const std::string*>& embedding) {
    const NodeData& d = file.nodes[index];
    NodePtr node;
    std::shared_ptr<const SceneOrigin> embeddedRoot;
    switch (d.kind) {
        case NodeKind::Plain:
            break;
        case NodeKind::Sprite: {
            auto s = d.picture.empty() ? std::make_shared<Sprite>()
                                       : Sprite::create(textures_, d.picture);
            s->setFlippedX(d.flipX);
            s->setFlippedY(d.flipY);
            node = std::move(s);
            break;
        }
        case NodeKind::Bar: {
            auto b = d.picture.empty() ? std::make_shared<LoadingBar>()
                                       : LoadingBar::create(textures_, d.picture);
            if (d.percent) b->setPercent(*d.percent);
            node = std::move(b);
            break;
        }
        case NodeKind::Particle:
            // Without a factory, or when it returns null, node stays empty and a plain node is
            // made below, which still gets the entry's properties and children.
            if (options_.particleFactory) node = options_.particleFactory(d.particle);
            break;
        case NodeKind::File: {
            const std::string context =
                " (embedded by " + file.fileName + " node '" + d.path + "')";
            auto inner = parsed(d.file, context);
            // Only files now being built around this node count. If A embeds B and B embeds A, the
            // inner A is refused, while two B entries side by side in A both load.
            if (inner && std::any_of(embedding.begin(), embedding.end(),
                                     [&](const std::string* k) { return *k == inner->fileKey; })) {
                logLine("SCENE: " + file.fileName + ": node '" + d.path + "' embeds '" + d.file +
                        "', which contains this node; loaded as a plain node");
                inner = nullptr;
            }
            if (inner) {
                node = instantiate(*inner, embedding);
                // Read before setSceneOrigin() below puts this file's origin on the same node;
                // otherwise the link to the embedded file would be lost.
                embeddedRoot = node->sceneOrigin();
            }
            break;
        }
    }
    if (!node) node = Node::create();
    // Runs after the embedded file is fully built, so the entry's properties win over those of
    // that file's root.
    applyCommon(*node, d);

    SceneOrigin& mine = copy->nodes[index];
    mine.alsoRootOf = std::move(embeddedRoot);
    // The aliasing constructor points at this node's origin but shares ownership of the whole
    // copy, so the copy lives as long as any node holds one of its origins.
    node->setSceneOrigin(std::shared_ptr<const SceneOrigin>(copy, &mine));

    for (uint32_t c : d.children) {
        NodePtr child = build(file, copy, c, embedding);
        // Read before the move, since arguments are evaluated in no fixed order. Asking the child
        // rather than its entry also keeps a z set by an embedded file's root when the entry has
        // none.
        const int z = child->localZOrder();
        // For a file entry these children join those the embedded root already has, and are added
        // after them.
        node->addChild(std::move(child), z);
    }
    return node;
}

}  // namespace eng
