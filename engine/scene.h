// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Scenes and layers: the roots the director runs. Depends on node.h. A scene is what the engine
// shows (exactly one at a time, two during a fade); a layer is a full-screen node inside it.
#pragma once

#include "node.h"

namespace eng {

class Scene : public Node {
public:
    static std::shared_ptr<Scene> create();
    Scene();
};

using ScenePtr = std::shared_ptr<Scene>;

// A full-screen node (the design size), anchored at its bottom left corner at the origin.
class Layer : public Node {
public:
    static std::shared_ptr<Layer> create();
    Layer();
};

}  // namespace eng
