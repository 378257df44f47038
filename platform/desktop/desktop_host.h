// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The host on a desktop: it shows no ads, writes every message it gets to the trace, and saves
// the captured photo into the player's pictures folder on "savePhoto". With a banner height it
// stands in for a banner: it answers each "loadAdMobBanner" with parameters one second later
// (engine clock, main thread) and draws a plain strip where the banner would be. Depends on the
// engine and the host bridge. It never overwrites a file, and never leaves a half photo.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace eng {
class Engine;
class Renderer;
}  // namespace eng

namespace bm {

class HostBridge;

struct DesktopHostConfig {
    int bannerPixels = 0;       // height of the stand-in banner in pixels; 0: no banner
    std::string picturesDir{};  // where photos go; empty: picturesFolder()
};

// The player's pictures folder: what `xdg-user-dir PICTURES` names, unless that is only the home
// folder; else ~/Pictures.
std::string picturesFolder();

// Called before each step of writing a photo (0 creates the temporary file, then one step per
// chunk written, then flushing it to the disk, closing, linking it to its name, removing the
// temporary name, flushing the folder); a non-zero result fails the step with that errno value.
// For crash and failure tests.
using PhotoWriteHook = std::function<int(int step)>;

// Writes `bytes` as a new photo "<stem>.png" in `folder`, or "<stem>-2.png" and so on when the
// name is taken: into a hidden temporary file beside it, flushed to the disk, then linked to the
// first free name (never replacing a file), then the folder flushed. A process killed at any
// step leaves no photo or a whole one. Returns the full path, or nullopt after one log line.
std::optional<std::string> writeNewPhoto(const std::string& bytes, const std::string& folder,
                                         const std::string& stem, const PhotoWriteHook& hook = {});

class DesktopHost final : public Host {
public:
    // Engine and bridge must outlive the host; the host does not attach itself to the bridge.
    DesktopHost(eng::Engine& engine, HostBridge& bridge, DesktopHostConfig config = {});

    void RecieveCppMessage(const std::string& message) override;

    // Draws the stand-in banner over the band the scene shrink leaves free at the top, while a
    // banner has been reported and "showAd" was the last word on it (design units).
    void drawBanner(eng::Renderer& renderer) const;
    bool bannerVisible() const { return bannerReported_ && bannerShown_; }
    // The file the last "savePhoto" wrote (full path), empty if none was written.
    const std::string& lastPhoto() const { return lastPhoto_; }

private:
    void savePhoto();
    void checkAnswers();
    void scheduleCheck();

    eng::Engine& engine_;
    HostBridge& bridge_;
    DesktopHostConfig config_;
    std::vector<double> answersDue_;  // engine-clock times of the pending banner answers
    bool checkQueued_ = false;
    bool bannerReported_ = false;
    bool bannerShown_ = false;
    std::string lastPhoto_;
    // Queued checks hold this weakly, so one left in the engine's queue does nothing later.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace bm
