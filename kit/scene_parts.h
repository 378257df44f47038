// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Looking up the named parts of a loaded scene file and starting their own timelines, the same
// way in every screen. Depends on the engine's scene graph, scene reader and timelines. A missing
// part is one log line and a null result; nothing here plays an animation by itself.
#pragma once

#include <string_view>

namespace eng {
class Node;
class SceneReader;
class Timeline;
}  // namespace eng

namespace bm {

// The direct child `name` of `root`, or nullptr with one log line "<prefix>: <root's name> has
// no node '<name>'". The tree owns the node.
eng::Node* sceneChild(eng::Node& root, std::string_view prefix, std::string_view name);

// Loads the timeline of scene file `file` and runs it on `node` without playing anything;
// nullptr (and nothing loaded) without a node. The node owns the timeline.
eng::Timeline* runOwnTimeline(eng::SceneReader& scenes, eng::Node* node, std::string_view file);

// Plays `animation` on the timeline when there is one.
void playOn(eng::Timeline* timeline, std::string_view animation, bool loop);

}  // namespace bm
