// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "scene.h"

namespace eng {

namespace {
constexpr Size kDesignSize{640, 960};
}

std::shared_ptr<Scene> Scene::create() {
    return std::make_shared<Scene>();
}
Scene::Scene() {
    setContentSize(kDesignSize);
}

std::shared_ptr<Layer> Layer::create() {
    return std::make_shared<Layer>();
}
Layer::Layer() {
    setContentSize(kDesignSize);
}

}  // namespace eng
