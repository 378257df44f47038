// The stand-in for a mini-game whose own scene has not landed yet: the whole frame (banner, home
// and next buttons along the chain, sound toggle) over the loading backdrop, named after the
// level it stands for. Depends on the scene frame. It has no targets and no opening.
#pragma once

#include <memory>

#include "menus/scene_frame.h"

namespace bm {

class PlaceholderLevel final : public SceneFrame {
public:
    // The layer standing in for mini-game `id`; nothing if the creation step fails.
    static std::shared_ptr<PlaceholderLevel> create(Game& game, SceneId id);
    // A scene named after the mini-game's class, holding one such layer.
    static eng::ScenePtr createScene(Game& game, SceneId id);

    PlaceholderLevel(Game& game, SceneId id);
    // Creation step: the frame's, with the backdrop as the scene root's only child.
    bool init();

protected:
    void lookUpParts() override;
};

}  // namespace bm
