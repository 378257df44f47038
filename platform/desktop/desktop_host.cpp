// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "desktop_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "action_base.h"
#include "disk_sync.h"
#include "engine.h"
#include "files.h"
#include "host/host_bridge.h"
#include "host/host_message.h"
#include "log.h"
#include "renderer.h"
#include "trace.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

// Acts on the game's messages on a desktop: each one is traced, then parsed, and the method name
// picks the work. A banner request puts a due time in a list, which a task on the engine's queue
// looks at until the answer goes back through the bridge; the strip is drawn once an answer was
// reported and while the banner is switched on. A photo request reads the captured picture and
// writes it under a temporary name, which is linked to its final name only when the data is on
// disk.
constexpr double kAnswerDelay = 1.0;  // seconds from a banner request to its report
constexpr const char* kPhoto = "GalleryImageName.png";  // not content: the dress-up captures it

// Runs the command through the shell and keeps its first line without the line end, at most 4095
// bytes. A command that cannot run or prints nothing gives an empty string.
std::string firstLineOf(const char* command) {
    std::string out;
    if (std::FILE* pipe = popen(command, "r")) {
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, pipe)) out = buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// "Brindlemoor-20250131-140509": the local date and time of now.
std::string photoStem() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("Brindlemoor-") + stamp;
}

// A hidden name beside the photos, ours alone: the process id keeps two games apart.
std::string temporaryName(const std::string& stem) {
    return "." + stem + ".png.part-" + std::to_string(::getpid());
}

// Removes the temporary files that killed runs left, once they are old enough to be nobody's.
void sweepStaleParts(const fs::path& folder) {
    // A younger file may belong to another running game that is still writing it.
    constexpr auto kStale = std::chrono::minutes(10);
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Matches what temporaryName() builds from a photoStem(), such as
        // ".Brindlemoor-20250131-140509.png.part-4321".
        if (!name.starts_with(".Brindlemoor-") || name.find(".png.part-") == std::string::npos)
            continue;
        // Kept apart from ec, which ends the loop: a file that vanishes or cannot be read must not
        // stop the sweep.
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (!timeError && now - written > kStale) fs::remove(it->path(), timeError);
    }
}

}  // namespace

std::optional<std::string> writeNewPhoto(const std::string& bytes, const std::string& folder,
                                         const std::string& stem, const PhotoWriteHook& hook) {
    constexpr size_t kChunk = 64 << 10;
    std::error_code ec;
    // The result is not looked at here: if the folder cannot be made, the open below fails and its
    // error is logged.
    fs::create_directories(folder, ec);
    sweepStaleParts(folder);
    const fs::path temp = fs::path(folder) / temporaryName(stem);
    int number = 0;
    int err = 0;
    // Asks the hook whether the next step may run and counts it. When each write takes its full
    // chunk, 150000 bytes need three writes: step 0 creates, 1 to 3 write, 4 flushes, 5 closes, 6
    // links, 7 removes the temporary name and 8 flushes the folder.
    auto step = [&] {
        const int fault = hook ? hook(number) : 0;
        ++number;
        if (fault != 0) err = fault;
        return fault == 0;
    };
    // Names the stage under way, for the log line at the end.
    const char* failed = "create";
    int fd = -1;
    if (step()) {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) err = errno;
    }
    std::optional<std::string> saved;
    if (fd >= 0) {
        bool ok = true;
        failed = "write";
        for (size_t done = 0; ok && done < bytes.size();) {
            ok = step();
            if (!ok) break;
            const ssize_t n =
                ::write(fd, bytes.data() + done, std::min(kChunk, bytes.size() - done));
            // Interrupted before any byte was written: the same chunk is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of zero bytes sets no errno, so EIO stands for it and the loop cannot
                // spin forever.
                err = n < 0 ? errno : EIO;
                ok = false;
            } else {
                // A write may take less than the chunk; the next one goes on from here.
                done += static_cast<size_t>(n);
            }
        }
        if (ok) {
            // The data must reach the disk before the link, or a crash could leave the final name
            // on an incomplete photo.
            failed = "sync";
            ok = step() && eng::syncFile(fd, err);
        }
        if (ok) {
            failed = "close";
            ok = step();
        }
        // Closes the descriptor even after a failed step, but records its own error only when
        // nothing failed earlier, so the log names the first cause.
        if (::close(fd) != 0 && ok) {
            err = errno;
            ok = false;
        }
        if (ok) {
            failed = "link";
            ok = step();
        }
        // link() fails on a taken name instead of replacing it: the next number is tried.
        for (int n = 1; ok && n < 1000 && !saved; ++n) {
            const fs::path target =
                fs::path(folder) /
                (stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png");
            if (::link(temp.c_str(), target.c_str()) == 0) {
                saved = target.string();
            } else if (errno != EEXIST) {
                err = errno;
                ok = false;
            }
        }
        // Each name from "<stem>.png" to "<stem>-999.png" was taken.
        if (ok && !saved) err = EEXIST;
        // The photo is whole under its name now; a kill from here on leaves only the hidden name.
        if (saved) {
            // From here on a failure is only logged, and the path is still returned. A temporary
            // name left behind falls to a later sweep.
            if (!step() || (::unlink(temp.c_str()) != 0 && (err = errno) != 0)) {
                eng::logLine("HOST: savePhoto: cannot remove " + temp.string() + ": " +
                             std::strerror(err));
            }
            // Comes after the removal, so one flush covers both the new name and the one taken
            // away.
            if (!step() || !eng::syncFolder(folder, err)) {
                eng::logLine("HOST: savePhoto: saved " + *saved +
                             " but cannot flush its folder to the disk: " + std::strerror(err));
            }
        } else {
            std::error_code removeError;
            fs::remove(temp, removeError);
        }
    }
    if (!saved) {
        eng::logLine("HOST: savePhoto: cannot write a new photo in " + folder + " (" + failed +
                     ": " + std::strerror(err) + ")");
    }
    return saved;
}

std::string picturesFolder() {
    const char* home = std::getenv("HOME");
    const std::string homeDir = home ? home : "";
    const std::string named = firstLineOf("xdg-user-dir PICTURES 2>/dev/null");
    // A relative answer is refused because it would depend on the working directory. Without HOME
    // the fallback is "./Pictures".
    if (!named.empty() && fs::path(named).is_absolute() &&
        fs::path(named).lexically_normal() != fs::path(homeDir).lexically_normal())
        return named;
    return (fs::path(homeDir.empty() ? "." : homeDir) / "Pictures").string();
}

DesktopHost::DesktopHost(eng::Engine& engine, HostBridge& bridge, DesktopHostConfig config)
    : engine_(engine), bridge_(bridge), config_(std::move(config)) {}

// Traces the message before parsing, so one that cannot be parsed is still on record. Methods not
// named here have no further effect.
void DesktopHost::RecieveCppMessage(const std::string& message) {
    engine_.trace().write("host", {{"message", message}});
    HostParseError error;
    const std::optional<IncomingMessage> m = parseHostMessage(message, error);
    if (!m) return;
    if (m->method == "showAd") {
        bannerShown_ = true;
    } else if (m->method == "hideAd") {
        bannerShown_ = false;
    } else if (m->method == "savePhoto") {
        savePhoto();
    } else if (m->method == "loadAdMobBanner" && m->bundleId && config_.bannerPixels > 0) {
        // Each request adds the same delay, so the list stays in order of time and its front is
        // the next one due.
        answersDue_.push_back(engine_.time() + kAnswerDelay);
        scheduleCheck();
    }
}

void DesktopHost::scheduleCheck() {
    // One queued check serves all pending answers; a second request before it runs only adds its
    // time to the list.
    if (checkQueued_) return;
    checkQueued_ = true;
    engine_.tasks().post([this, alive = std::weak_ptr<char>(alive_)] {
        if (alive.expired()) return;
        // Cleared before the check, which could not queue its successor otherwise.
        checkQueued_ = false;
        checkAnswers();
    });
}

void DesktopHost::checkAnswers() {
    const double now = engine_.time();
    while (!answersDue_.empty() && answersDue_.front() <= now + eng::kTimeEpsilon) {
        // Removed before the bridge is called, so a new request made during that call can add to
        // the list without disturbing this entry.
        answersDue_.erase(answersDue_.begin());
        bannerReported_ = true;
        const auto answer = serializeHostMessage(
            "returnFromBanner",
            HostValue::dictionary({{"bundleid", std::to_string(config_.bannerPixels)}}));
        if (answer) bridge_.CPPNativeCallHandler(*answer);
    }
    if (!answersDue_.empty()) scheduleCheck();  // looks again next frame
}

void DesktopHost::drawBanner(eng::Renderer& renderer) const {
    if (!bannerVisible()) return;
    const eng::Size design = engine_.designSize();
    const float scale = bannerSceneScale(config_.bannerPixels, bridge_.deviceSceneHeight());
    // The part of the design height the shrunken scene does not use: at a height of 960 and a
    // scale of 0.9 it is 96 units. A scale of 1 leaves no band and nothing is drawn.
    const float band = design.height * (1.0f - scale);
    if (band <= 0) return;
    renderer.fillRect({{0, design.height - band}, {design.width, band}}, {0xdf, 0xe6, 0xee, 255});
    // A line two units high along the band's lower edge, drawn second so that it lies over the
    // fill.
    renderer.fillRect({{0, design.height - band}, {design.width, 2}}, {0x8a, 0x7d, 0x96, 255});
}

void DesktopHost::savePhoto() {
    const std::string source = engine_.files().writablePath() + kPhoto;
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        eng::logLine("HOST: savePhoto: no captured photo at " + source + "; nothing saved");
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A configured folder takes precedence, and xdg-user-dir is then not run at all.
    const std::string folder = config_.picturesDir.empty() ? picturesFolder() : config_.picturesDir;
    if (auto saved = writeNewPhoto(bytes, folder, photoStem())) {
        lastPhoto_ = std::move(*saved);
        // Without the name: it holds the wall-clock time, and the trace keeps to the game's clock.
        engine_.trace().debug("photo saved");
    }
}

}  // namespace bm
