// Where the game begins: builds the first scene on a ready engine. Depends on the engine.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace bm {

// Starts the game on the engine (the first scene runs at once).
void launchGame(eng::Engine& engine);

// The built content folder: `content` beside the program if it exists, else the build's own.
std::string defaultContentDir(const char* argv0);

}  // namespace bm
