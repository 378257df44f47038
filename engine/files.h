// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Content look-up: finds a relative content name through the search paths and gives the
// writable folder for settings and photos. Depends on the standard library and log.h. It does
// not watch the disk: a found name is cached until the search paths change; misses are not.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class Files {
public:
    // contentRoot: the folder searched first; writableDir: created now if missing.
    Files(std::string contentRoot, std::string writableDir);
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // Appends a folder (relative to the content root, e.g. "sounds") searched after the others;
    // a folder already there is not added again. Call before the loader threads use fullPath.
    void addSearchPath(std::string relative);
    // The folders searched, in order, each ending in '/': the content root, then the added ones.
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    // A folder below the content root (e.g. "lang/de") whose copies stand for the files of the
    // same name: each search path is looked in there first. Empty: none. Call before the loader
    // threads use fullPath.
    void setOverlay(std::string relative);

    // The full path of the first regular file found for a relative name, or an existing
    // absolute name as given; nullopt when there is none. Thread-safe.
    std::optional<std::string> fullPath(std::string_view name) const;
    // The bytes of the file fullPath finds; nullopt when missing or unreadable. Thread-safe.
    std::optional<std::string> readFile(std::string_view name) const;

    // The writable folder, ending in '/'.
    const std::string& writablePath() const { return writable_; }

private:
    std::vector<std::string> searchPaths_;
    std::string overlay_;  // below the content root, ending in '/'; empty: none
    std::string writable_;
    mutable std::mutex cacheMutex_;
    mutable std::unordered_map<std::string, std::string> found_;  // name -> full path
};

// The per-user data folder: $XDG_DATA_HOME/brindlemoor when that is an absolute path, else
// $HOME/.local/share/brindlemoor; "brindlemoor" in the current folder if neither is set. No
// trailing '/'.
std::string defaultDataDir();

}  // namespace eng
