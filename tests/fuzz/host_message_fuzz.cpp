// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the handler of messages from the host: any text must leave the game running, with the
// store and the scene scale sane.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine.h"
#include "host/host_bridge.h"
#include "platform/desktop/desktop_host.h"
#include "store.h"
#include "trace.h"

namespace {

struct Fixture {
    Fixture() {
        std::string dir = (std::filesystem::temp_directory_path() / "bm-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        dataDir = dir;
        eng::EngineConfig config;
        config.headless = true;
        config.dataDir = dataDir;
        engine = std::make_unique<eng::Engine>(config);
        bridge = std::make_unique<bm::HostBridge>(*engine);
        host = std::make_unique<bm::DesktopHost>(*engine, *bridge);
        bridge->setHost(host.get());
    }
    ~Fixture() {
        bridge.reset();
        host.reset();
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }
    std::string dataDir;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<bm::HostBridge> bridge;
    std::unique_ptr<bm::DesktopHost> host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    f.bridge->CPPNativeCallHandler(std::string_view(reinterpret_cast<const char*>(data), size));
    const int banner = f.engine->store().getInt("adData");
    if (banner < 0 || banner >= f.bridge->deviceSceneHeight())
        std::abort();           // would flip or hide the scene
    f.engine->trace().clear();  // its records would pile up over millions of runs
    return 0;
}
