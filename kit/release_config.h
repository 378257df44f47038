// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The release configuration: the web addresses the game opens, the promotion server and whether a
// grown-ups' gate guards the ways out. It is
// read once at start from "release.json" in the content (or the file given with --config); no
// address is built into the code. Depends on the engine's Files and jansson.
#pragma once

#include <string>

namespace eng {
class Files;
}

namespace bm {

struct ReleaseConfig {
    std::string publisherAppsUrl;  // the store's search page for the publisher's other apps
    std::string storePageUrl;      // this game's own store page
    std::string privacyPolicyUrl;  // the privacy page: a web address, or a content page name
                                   // (never absolute, never with a ".." part)
    std::string promotionServer;   // base address of the promotion feed; empty: no feed
    bool parentalGate = true;      // false: the ways out open at the first tap (an adult holds it)
};

// Reads the file (an absolute path, or a name looked up through the content). A missing or
// broken file, or a member of the wrong kind, gives one "CONFIG:" log line and that member's
// default (empty addresses, the gate on); so does a privacy page name that leaves the content.
ReleaseConfig loadReleaseConfig(const eng::Files& files, const std::string& file);

}  // namespace bm
