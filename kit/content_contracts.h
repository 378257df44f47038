// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// What the game's code relies on in its scene files: node paths (and whether the node must be a
// sprite), animation names, and the properties the code sets itself, which no timeline of the
// file may key. Generated scene files declare theirs in content/names/ (compiled in at build
// time); hand-made ones here. Depends on nothing; it does not load anything itself.
#pragma once

#include <string_view>
#include <vector>

namespace bm {

enum class NodeKind { Any, Sprite };

// A node the code looks up: a path of child names from the file's root ("CentrBone/FaceBone").
struct NodeNeed {
    std::string_view path;
    NodeKind kind = NodeKind::Any;
    constexpr NodeNeed(const char* p, NodeKind k = NodeKind::Any) : path(p), kind(k) {}
    constexpr NodeNeed(std::string_view p, NodeKind k = NodeKind::Any) : path(p), kind(k) {}
};

// A property the code sets on a node (a rubbed layer's opacity, a part it shows or hides, a tool
// it drags): a timeline that keys it would undo the code at its next play.
struct DrivenProperty {
    std::string_view node;      // path as in NodeNeed
    std::string_view property;  // "position", "scale", "rotation", "opacity", "visible", "color",
                                // "picture" or "z", as the scene format names them
};

struct SceneContract {
    std::string_view sceneFile;                // base name ("Kid1")
    std::vector<NodeNeed> nodes;               // looked up by the code
    std::vector<std::string_view> animations;  // names in the file's timeline ("Breathing")
    std::vector<DrivenProperty> driven = {};   // set by the code, keyed by no track
};

// Every contract the game declares, for the content check: the generated ones and those below.
std::vector<SceneContract> sceneContracts();

// The contracts content/names/*.json give (generated from them at build time).
std::vector<SceneContract> generatedContracts();

}  // namespace bm
