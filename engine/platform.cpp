// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "platform.h"

#include <signal.h>
#include <sys/wait.h>

#if defined(__ANDROID__)
#include <SDL.h>
#else
#include <spawn.h>
#endif

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "engine.h"
#include "log.h"
#include "trace.h"

#if !defined(__ANDROID__)
extern char** environ;
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
// The page's window.open: a new tab, noopener so the page opened cannot reach back into the game.
// With noopener the browser hands back no window, so a blocked pop-up cannot be told apart.
// clang-format off
EM_JS(int, webOpenUrl, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
    return 1;
});
// clang-format on
#endif

namespace eng {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

// An address as a log line may show it: control characters as '?', at most 200 bytes.
std::string printable(std::string_view url) {
    std::string out(url.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (url.size() > 200) out += "...";
    return out;
}

}  // namespace

bool isWebAddress(std::string_view url) {
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return false;
    std::string_view authority = url.substr(schemeLength);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    return !host.empty();
}

Platform::Platform(Engine& engine, PlatformOptions options)
    : engine_(engine), options_(std::move(options)) {
    assert(!options_.opener.empty() && "the opener needs a program");
}

Platform::~Platform() {
    reap();
}

void Platform::setOpener(std::vector<std::string> argvPrefix) {
    assert(!argvPrefix.empty() && "the opener needs a program");
    options_.opener = std::move(argvPrefix);
}

bool Platform::openUrl(std::string_view url) {
    if (!isWebAddress(url)) {
        logLine("PLATFORM: not opening \"" + printable(url) + "\": only http and https addresses");
        return false;
    }
    std::string address(url);
    engine_.trace().write("open-url", {{"url", address}});
    if (!options_.startPrograms) return true;
#if defined(__ANDROID__)
    // No opener program there (and posix_spawn only from API 28): SDL hands the address to the
    // system as a view intent, which the browser takes.
    if (SDL_OpenURL(address.c_str()) != 0) {
        logLine("PLATFORM: cannot open \"" + printable(url) + "\": " + SDL_GetError());
        return false;
    }
    return true;
#elif defined(__EMSCRIPTEN__)
    return webOpenUrl(address.c_str()) != 0;  // a new tab with no handle back to the game
#else
    // One argv element per argument, the address last and untouched: no shell sees it.
    std::vector<char*> argv;
    argv.reserve(options_.opener.size() + 2);
    for (std::string& a : options_.opener) argv.push_back(a.data());
    argv.push_back(address.data());
    argv.push_back(nullptr);

    // The opener starts with no blocked signals and SIGPIPE at its default, whatever we set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        logLine("PLATFORM: cannot start " + options_.opener.front() + ": " + std::strerror(err));
        return false;
    }
    children_.push_back(pid);
    scheduleReap();
    return true;
#endif
}

void Platform::exitGame(int code) {
    engine_.end(code);
}

void Platform::reap() {
    std::erase_if(children_, [this](pid_t pid) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == 0) return false;          // still running
        if (r < 0) return errno != EINTR;  // ECHILD: already collected elsewhere
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            logLine("PLATFORM: " + options_.opener.front() + " exited with " +
                    std::to_string(WEXITSTATUS(status)));
        else if (WIFSIGNALED(status))
            logLine("PLATFORM: " + options_.opener.front() + " was ended by signal " +
                    std::to_string(WTERMSIG(status)));
        return true;
    });
}

void Platform::scheduleReap() {
    if (reapScheduled_ || children_.empty()) return;
    reapScheduled_ = true;
    // A task posted from a task runs next frame, so this polls once per frame until all are in.
    engine_.tasks().post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        reapScheduled_ = false;
        reap();
        scheduleReap();
    });
}

}  // namespace eng
