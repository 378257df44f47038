// Every node path and animation the game's code relies on is in the built scene files.
#include <gtest/gtest.h>

#include "content_contracts.h"
#include "game_app.h"
#include "harness.h"
#include "scene_file.h"
#include "timeline.h"

TEST(ContentContracts, EveryDeclaredNodeAndAnimationIsInItsSceneFile) {
    bmtest::Harness h;
    bm::addContentSearchPaths(h.engine());  // as the game looks names up
    for (const bm::SceneContract& c : bm::sceneContracts()) {
        const std::string file(c.sceneFile);
        const eng::NodePtr root = h.engine().scenes().load(file);
        ASSERT_TRUE(root);
        EXPECT_FALSE(root->children().empty()) << "scene '" << file << "': the file is missing or empty";
        for (std::string_view path : c.nodes)
            EXPECT_NE(root->findByPath(path), nullptr)
                << "scene '" << file << "': missing node '" << path << "' (a path of child names)";
        const auto timeline = h.engine().scenes().loadTimeline(file);
        for (std::string_view name : c.animations)
            EXPECT_NE(timeline->data().animation(std::string(name)), nullptr)
                << "scene '" << file << "': missing animation '" << name << "' in its timeline";
    }
}
