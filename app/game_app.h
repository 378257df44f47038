// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The application object: the launch sequence, and the frame loop stopped in the background and
// restarted on return. It owns the run's host bridge, the desktop host and the Game context every
// screen holds. Depends on the floors below (engine, host, kit, the screens, the desktop host).
// Destroy the engine before it: the engine's scenes hold the context until the engine lets them go.
#pragma once

#include <string>

#include "game.h"
#include "host/host_bridge.h"
#include "platform/desktop/desktop_host.h"
#include "release_config.h"

namespace eng {
class Engine;
}

namespace bm {

struct GameConfig {
    int hostBannerPixels = 0;  // --host-banner: the desktop host reports banners this tall; 0: none
    int viewPixels = 0;        // > 0: the view height in pixels the banner shrink uses (tests)
    std::string picturesDir{};  // where saved photos go; empty: the player's pictures folder
    std::string releaseFile = "release.json";  // --config: the release settings file
};

// Appends the game's content folders to the engine's search paths, in their fixed order
// (launch step 4; tests of single screens call it on their own).
void addContentSearchPaths(eng::Engine& engine);

class GameApp {
public:
    // Hooks the engine's background and foreground calls; launches nothing yet.
    explicit GameApp(eng::Engine& engine, GameConfig config = {});
    ~GameApp();  // releases the run's promotion downloader
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // The launch sequence: frame interval, search paths, launch defaults, the first banner
    // request, then the bootstrap scene "Policy" as the first scene. Returns true.
    bool applicationDidFinishLaunching();
    // Stops the frame loop: nothing is updated or drawn until applicationWillEnterForeground.
    void applicationDidEnterBackground();
    // Restarts the frame loop. (The engine itself pauses and resumes the sounds around both.)
    void applicationWillEnterForeground();

    Game& game() { return game_; }
    HostBridge& bridge() { return bridge_; }
    DesktopHost& desktopHost() { return host_; }

private:
    eng::Engine& engine_;
    ReleaseConfig release_;
    HostBridge bridge_;
    DesktopHost host_;
    Game game_;
};

}  // namespace bm
