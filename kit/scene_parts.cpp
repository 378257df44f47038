// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "scene_parts.h"

#include <memory>
#include <string>

#include "log.h"
#include "node.h"
#include "scene_file.h"
#include "timeline.h"

namespace bm {

// Looks up scene parts and runs their timelines so that a missing part travels on as null: no node
// gives no timeline, and playing on no timeline does nothing.
eng::Node* sceneChild(eng::Node& root, std::string_view prefix, std::string_view name) {
    eng::Node* node = root.getChildByName(name);
    if (!node) {
        eng::logLine(std::string(prefix) + ": " + root.name() + " has no node '" +
                     std::string(name) + "'");
    }
    return node;
}

eng::Timeline* runOwnTimeline(eng::SceneReader& scenes, eng::Node* node, std::string_view file) {
    if (!node) return nullptr;
    std::shared_ptr<eng::Timeline> timeline = scenes.loadTimeline(file);
    // Taken before the move below empties the shared pointer; it is valid only while the node
    // keeps the timeline.
    eng::Timeline* raw = timeline.get();
    eng::runTimeline(*node, std::move(timeline));
    return raw;
}

void playOn(eng::Timeline* timeline, std::string_view animation, bool loop) {
    if (timeline) timeline->play(animation, loop);
}

}  // namespace bm
