// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The per-run context every screen and popup is made with: the engine and the host bridge.
// Depends on nothing but forward declarations. It owns nothing; GameApp owns the bridge and
// outlives every scene, so screens simply keep a reference.
#pragma once

namespace eng {
class Engine;
}

namespace bm {

class HostBridge;
struct ReleaseConfig;

struct Game {
    eng::Engine& engine;
    HostBridge& host;
    const ReleaseConfig& release;  // the web addresses and the promotion server of this build
};

}  // namespace bm
