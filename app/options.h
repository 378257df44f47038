// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The command line of the brindlemoor program. Depends on script.h for times and for showing a
// bad value. Parsing never exits the process and touches no file: the caller prints and decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool verbose = false;    // the game's debug notes on standard error too
    std::string dataDir;     // empty: the player's data folder
    std::string contentDir;  // empty: the built content next to the program
    std::string configPath;  // empty: "release.json" in the content; else relative to the
                             // working folder
    std::string scriptPath;
    std::string tracePath;
    struct Shot {
        double time;
        std::string path;
    };
    std::vector<Shot> screenshots;
    std::optional<double> quitAfter;  // seconds on the engine clock
    std::optional<uint32_t> seed;     // empty: a fresh seed from the system's entropy
    int hostBanner = 0;  // pixels: the desktop host reports a banner this tall; 0: no banner
    std::string lang;    // --lang: a language code; empty: the desktop's locale decides
};

// Parses argv; on a bad command line returns nullopt with `error` set to one clear line.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string& error);

// The --help text.
std::string usage();
// The --version text: the version on the first line, then the copyright and the licences.
std::string versionText(std::string_view version);

}  // namespace bm
