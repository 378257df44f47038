// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// For engine tests that need the whole director: a temporary folder that cleans up after
// itself, and a headless engine (simulated clock, software drawing, silent audio) inside it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine.h"

namespace enginetest {

class TempDir {
public:
    TempDir() {
        std::string t = (std::filesystem::temp_directory_path() / "bm-engine-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

// Content is read from `dir` itself; settings go to `dir`/data; the trace records are kept.
inline std::unique_ptr<eng::Engine> makeHeadlessEngine(const std::string& dir) {
    eng::EngineConfig c;
    c.headless = true;
    c.contentRoot = dir;
    c.dataDir = dir + "/data";
    c.keepTrace = true;
    return std::make_unique<eng::Engine>(c);
}

}  // namespace enginetest
