// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// What the game asks of the system around it: opening a web page in the browser and ending the
// process with an exit code. Depends on POSIX (posix_spawnp, waitpid; on Android SDL_OpenURL
// instead), engine.h and trace.h. It never goes through a shell, and a headless run never starts
// a program (it only traces).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Engine;

// True for an http or https address we are willing to hand on: the scheme (either case) followed
// by "//", a host, and no spaces or control characters anywhere.
bool isWebAddress(std::string_view url);

struct PlatformOptions {
    bool startPrograms = true;                       // false: openUrl only traces (headless)
    std::vector<std::string> opener = {"xdg-open"};  // the program and its first arguments
};

class Platform {
public:
    // Uses the engine's trace and task queue; the engine must outlive this object.
    Platform(Engine& engine, PlatformOptions options);
    // Reaps the openers that have finished; one still running is left to the system.
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Asks the system browser to show an http(s) page. Anything else is refused with one
    // "PLATFORM:" log line. An accepted address is traced as "open-url"; false if refused or the
    // opener could not be started. The address is the opener's last argument, exactly as given
    // (on Android the system is handed it through SDL; the opener is not used there).
    bool openUrl(std::string_view url);
    // Replaces the opener: the program (searched on PATH) and arguments put before the address.
    void setOpener(std::vector<std::string> argvPrefix);
    // The opener as it will be started, without the address.
    const std::vector<std::string>& opener() const { return options_.opener; }

    // Ends the frame loop after this frame; Engine::run() then returns the code for main to exit
    // with.
    void exitGame(int code);

    // Collects the openers that have exited (no zombies); runs by itself once per frame while any
    // is running.
    void reap();
    // Openers started and not yet reaped.
    size_t openersRunning() const { return children_.size(); }

private:
    void scheduleReap();

    Engine& engine_;
    PlatformOptions options_;
    std::vector<pid_t> children_;
    bool reapScheduled_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // queued reaps hold it weakly
};

}  // namespace eng
