// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The game's start on Android: SDL's activity runs this on its own Java thread with the content
// and data folders BrindlemoorActivity gives; the engine runs there with the Android host in the
// desktop host's place. Built only for Android (SDL renames main to SDL_main).
#include <SDL.h>
#include <SDL_system.h>
#include <jni.h>

#include <memory>

#include "engine.h"
#include "game_app.h"
#include "platform/android/android_host.h"

int main(int argc, char* argv[]) {
    // argv: the program name SDL gives, the unpacked content folder, the data folder.
    eng::EngineConfig config;
    if (argc > 1) config.contentRoot = argv[1];
    config.dataDir = argc > 2 ? argv[2] : SDL_AndroidGetInternalStoragePath();
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);

    // Declared before the engine so that it is destroyed after it: the engine's scenes hold the
    // game's context until the engine lets them go.
    std::unique_ptr<bm::GameApp> game;
    eng::Engine engine(config);
    game = std::make_unique<bm::GameApp>(engine);
    int exitCode = 0;
    {
        // The class is looked up here, on a thread Java started, and goes before the engine.
        bm::AndroidHost host(engine, game->bridge(), vm, bm::AndroidHost::findHostClass(env));
        game->bridge().setHost(&host);
        game->applicationDidFinishLaunching();
        exitCode = engine.run();
        game->bridge().setHost(nullptr);
    }
    return exitCode;
}
