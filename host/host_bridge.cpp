// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "host_bridge.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine.h"
#include "host.h"
#include "log.h"
#include "store.h"

namespace bm {

namespace {

// The pattern must take exactly one double; output longer than the buffer is cut off, not overrun.
std::string format(const char* pattern, double value) {
    char line[128];
    std::snprintf(line, sizeof line, pattern, value);
    return line;
}

}  // namespace

float bannerSceneScale(int bannerPixels, int viewPixels) {
    if (viewPixels <= 0) return 1.0f;
    // Both casts are needed, since integer division would drop the fraction. A banner of 100 in a
    // view of 1000 gives 0.9; a banner taller than the view is clamped to 0 and a negative one to
    // 1.
    const float s = 1.0f - static_cast<float>(bannerPixels) / static_cast<float>(viewPixels);
    return std::clamp(s, 0.0f, 1.0f);
}

HostBridge::HostBridge(eng::Engine& engine, int viewPixels)
    : engine_(engine), viewPixels_(viewPixels) {}

void HostBridge::SendMessageWithParams(std::string_view method,
                                       const std::optional<HostValue>& params) {
    if (method.empty()) return;
    const std::optional<std::string> text = serializeHostMessage(method, params);
    // Serialising comes before the host check, so text that is not UTF-8 is logged even when no
    // host is set.
    if (!text) return;
    if (host_) host_->RecieveCppMessage(*text);
}

int HostBridge::deviceSceneHeight() const {
    if (viewPixels_ > 0) return viewPixels_;
    // The cast drops the fraction: a scale of 1.5 and a height of 601 give 901.
    return static_cast<int>(engine_.viewScaleY() * engine_.frameSize().height);
}

float HostBridge::logSceneScale(int bannerPixels) const {
    const int height = deviceSceneHeight();
    const auto banner = static_cast<float>(bannerPixels);
    eng::logLine(format("ad size form java %f", banner));
    char line[64];
    std::snprintf(line, sizeof line, "device scene height %d", height);
    eng::logLine(line);
    const float scale = bannerSceneScale(bannerPixels, height);
    eng::logLine(format("scale of scene %f", scale));
    return scale;
}

void HostBridge::CPPNativeCallHandler(std::string_view text) {
    HostParseError error;
    const std::optional<IncomingMessage> message = parseHostMessage(text, error);
    if (!message) {
        eng::logLine("error: on line " + std::to_string(error.line) + ": " + error.text);
        return;
    }
    // A message without a name has an empty method and ends here too, without a log line.
    if (message->method != "returnFromBanner" || !message->bundleId) return;
    const int banner = leadingInteger(*message->bundleId);
    const int view = deviceSceneHeight();
    // Requiring the banner to be smaller than the view keeps the scene scale above 0. A view
    // height of 0 refuses every banner.
    if (banner < 0 || banner >= view) {
        eng::logLine("HOST: returnFromBanner: a banner of " + std::to_string(banner) +
                     " pixels does not fit a view of " + std::to_string(view) + "; ignored");
        return;
    }
    eng::Store& store = engine_.store();
    // Both values are stored before "hideAd" goes out, because the host runs inside that call and
    // may act at once.
    store.setInt("adData", banner);
    store.setBool("scaleY", true);
    // Called for its log lines; the scale it returns is not used here.
    logSceneScale(banner);
    SendMessageWithParams("hideAd");
    eng::logLine("breaked here");
}

}  // namespace bm
