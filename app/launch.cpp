#include "launch.h"

#include <filesystem>

#include "engine.h"

namespace bm {

std::unique_ptr<GameApp> launchGame(eng::Engine& engine, GameConfig config) {
    auto app = std::make_unique<GameApp>(engine, std::move(config));
    app->applicationDidFinishLaunching();
    return app;
}

std::string defaultContentDir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
    const fs::path beside = exe.parent_path() / "content";
    if (!ec && fs::is_directory(beside, ec)) return beside.string();
    return BM_CONTENT_DIR;
}

}  // namespace bm
