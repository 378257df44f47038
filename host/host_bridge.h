// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The bridge between the game and its host: sends named messages and handles the one message the
// host sends back ("returnFromBanner", the banner height). Depends on the engine's store and
// view, host.h and host_message.h. Main thread only; it shows no ads itself.
#pragma once

#include <optional>
#include <string_view>

#include "host_message.h"

namespace eng {
class Engine;
}

namespace bm {

class Host;

// The banner shrink of a scene: 1 - banner / view height, within 0..1; 1 when the view height is
// not positive.
float bannerSceneScale(int bannerPixels, int viewPixels);

class HostBridge {
public:
    // The engine must outlive the bridge. viewPixels > 0 stands for the view's height in pixels
    // (tests give a device's); 0 takes the engine's.
    explicit HostBridge(eng::Engine& engine, int viewPixels = 0);

    // The host that receives messages (not owned); without one, messages are dropped.
    void setHost(Host* host) { host_ = host; }
    Host* host() const { return host_; }

    // Sends one message; an empty name sends nothing. params, when given, is a dictionary.
    void SendMessageWithParams(std::string_view method,
                               const std::optional<HostValue>& params = std::nullopt);
    // Handles one serialised message from the host: "returnFromBanner" stores the banner height
    // ("adData") and "scaleY", then sends "hideAd"; text that does not parse writes one error
    // line; everything else is ignored.
    void CPPNativeCallHandler(std::string_view text);

    // The height the banner shrink divides by: the view's vertical scale times the window height,
    // in whole pixels.
    int deviceSceneHeight() const;
    // Computes the scene scale for a banner height, writing its three log lines.
    float logSceneScale(int bannerPixels) const;

private:
    eng::Engine& engine_;
    int viewPixels_;
    Host* host_ = nullptr;
};

}  // namespace bm
