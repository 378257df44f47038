// What the game's code relies on in its scene files: node paths and animation names, declared
// next to the code that uses them and checked against the built content by the test suite.
// Depends on nothing; it does not load anything itself.
#pragma once

#include <string_view>
#include <vector>

namespace bm {

struct SceneContract {
    std::string_view sceneFile;                // base name ("Kid1")
    std::vector<std::string_view> nodes;       // paths from the file's root ("CentrBone/FaceBone")
    std::vector<std::string_view> animations;  // names in the file's timeline ("Breathing")
};

// Every contract the game declares, for the content check.
std::vector<SceneContract> sceneContracts();

}  // namespace bm
