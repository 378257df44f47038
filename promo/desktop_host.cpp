/*
 * Acts on the game's messages in place of a real host. Each message is traced, parsed and
 * dispatched by method name. Banner requests become due times in answersDue_, which a task
 * re-posted each frame works through until the list is empty, replying through the bridge. The
 * strip is drawn only when a reply has gone out and the banner is switched on, and those two can
 * happen in either order.
 */
#include "desktop_host.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "action_base.h"
#include "engine.h"
#include "files.h"
#include "host_bridge.h"
#include "host_message.h"
#include "log.h"
#include "renderer.h"
#include "trace.h"

namespace bm {

namespace fs = std::filesystem;

namespace {

constexpr double kAnswerDelay = 1.0;  // seconds from a banner request to its report
constexpr const char* kPhoto = "GalleryImageName.png";  // not content: the dress-up captures it

// Returns the command's first output line without its line end, cut at 4095 characters; empty when
// the command cannot start or prints nothing.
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

}  // namespace

std::string picturesFolder() {
    const char* home = std::getenv("HOME");
    const std::string homeDir = home ? home : "";
    // A missing tool yields an empty string here and so leads to the fallback; its error text is
    // discarded.
    const std::string named = firstLineOf("xdg-user-dir PICTURES 2>/dev/null");
    if (!named.empty() && fs::path(named).is_absolute() &&
        fs::path(named).lexically_normal() != fs::path(homeDir).lexically_normal())
        return named;
    // Without HOME this becomes "./Pictures", relative to the working directory.
    return (fs::path(homeDir.empty() ? "." : homeDir) / "Pictures").string();
}

DesktopHost::DesktopHost(eng::Engine& engine, HostBridge& bridge, DesktopHostConfig config)
    : engine_(engine), bridge_(bridge), config_(std::move(config)) {}

void DesktopHost::RecieveCppMessage(const std::string& message) {
    // Written before parsing, so a message that fails to parse still appears in the trace.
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
        // Every request gets the same delay, so due times stay in order and the front is the
        // earliest. Requests at 3.0 and 3.4 s are due at 4.0 and 4.4 s.
        answersDue_.push_back(engine_.time() + kAnswerDelay);
        scheduleCheck();
    }
}

void DesktopHost::scheduleCheck() {
    // Keeps at most one check queued, however many requests arrive in a frame.
    if (checkQueued_) return;
    checkQueued_ = true;
    engine_.tasks().post([this, alive = std::weak_ptr<char>(alive_)] {
        // Must precede any member access: once alive_ has expired, `this` points to a destroyed
        // host.
        if (alive.expired()) return;
        // Cleared before the check runs, otherwise checkAnswers could not queue the next one and
        // later answers would never go out.
        checkQueued_ = false;
        checkAnswers();
    });
}

void DesktopHost::checkAnswers() {
    const double now = engine_.time();
    // The tolerance accepts a frame whose time falls just short of the due time through rounding.
    while (!answersDue_.empty() && answersDue_.front() <= now + eng::kTimeEpsilon) {
        // Removed before the bridge is called, so a request sent in response can add to the list
        // without disturbing this entry.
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
    // The strip fills what the scaled scene leaves free: at scale 0.9 and a design height of 960
    // it is 96 units high, from 864 up to 960. At scale 1 there is no band to draw.
    const float scale = bannerSceneScale(config_.bannerPixels, bridge_.deviceSceneHeight());
    const float band = design.height * (1.0f - scale);
    if (band <= 0) return;
    renderer.fillRect({{0, design.height - band}, {design.width, band}}, {0xdf, 0xe6, 0xee, 255});
    // A two-unit line along the strip's lower edge, where it meets the scene.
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
    const fs::path folder = config_.picturesDir.empty() ? picturesFolder() : config_.picturesDir;
    // The error is not examined here: if the folder cannot be made, opening the file below fails
    // and is logged.
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stem = photoStem();
    // Photos taken within one second share a stem, so the second becomes "-2", the third "-3", up
    // to "-999".
    for (int n = 1; n < 1000; ++n) {
        const fs::path target =
            folder / (stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png");
        // "x": fails if the file exists, so no photo is ever written over.
        std::FILE* out = std::fopen(target.c_str(), "wbx");
        if (!out) {
            // Only a taken name is worth another number; any other failure, such as a read-only
            // folder, would repeat for each.
            if (fs::exists(target, ec)) continue;
            break;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        // fclose comes first so that the file is closed even after a short write; it also flushes,
        // so a full disk may show only here.
        if (std::fclose(out) == 0 && ok) {
            lastPhoto_ = target.string();
            eng::logLine("photo saved to " + lastPhoto_);
            return;
        }
        // Removes the incomplete file this call created, so no broken photo stays in the folder.
        fs::remove(target, ec);
        break;
    }
    eng::logLine("HOST: savePhoto: cannot write a new photo in " + folder.string());
}

}  // namespace bm
