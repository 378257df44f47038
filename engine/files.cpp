// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "files.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "log.h"

namespace eng {

namespace {

// Turns content names into paths on disk and reads whole files through them. The content root
// stays first in the search list and added folders sit beneath it; a lookup walks that list in
// order and remembers what it finds in found_. Reading goes through the same lookup, so it sees
// the same overlay and order. cacheMutex_ is held while the list, the overlay or the cache
// changes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string asFolder(std::string path) {
    if (path.empty()) return "./";
    if (path.back() != '/') path += '/';
    return path;
}

// The error_code overload makes a failed check count as "not a file" instead of throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A variable that is set but empty counts as unset.
const char* envValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

namespace {
// Found paths must not depend on the working folder: a relative root is made absolute once.
std::string absoluteFolder(std::string folder) {
    std::error_code ec;
    const auto full = std::filesystem::absolute(folder, ec);
    return asFolder(ec ? std::move(folder) : full.lexically_normal().string());
}
}  // namespace

Files::Files(std::string contentRoot, std::string writableDir)
    : searchPaths_{absoluteFolder(std::move(contentRoot))},
      writable_(absoluteFolder(std::move(writableDir))) {
    std::error_code ec;
    std::filesystem::create_directories(writable_, ec);
    // A failure is only logged, so content can still be read.
    if (ec) logLine("FILES: cannot create the writable folder " + writable_ + ": " + ec.message());
}

void Files::addSearchPath(std::string relative) {
    assert(!relative.empty() && relative.front() != '/' && "search paths are relative");
    std::string folder = searchPaths_.front() + asFolder(std::move(relative));
    std::lock_guard lock(cacheMutex_);
    for (const std::string& known : searchPaths_) {
        if (known == folder) return;
    }
    searchPaths_.push_back(std::move(folder));
    found_.clear();
}

void Files::setOverlay(std::string relative) {
    assert((relative.empty() || relative.front() != '/') && "the overlay is relative");
    std::lock_guard lock(cacheMutex_);
    overlay_ = relative.empty() ? std::string() : asFolder(std::move(relative));
    // Remembered paths may point at the old overlay's copies, or at plain files the new one
    // replaces.
    found_.clear();
}

std::optional<std::string> Files::fullPath(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    std::string key(name);
    // An absolute name bypasses the search folders, the overlay and the cache.
    if (key.front() == '/') {
        if (!isFile(key)) return std::nullopt;
        return key;
    }

    std::lock_guard lock(cacheMutex_);
    if (auto hit = found_.find(key); hit != found_.end()) return hit->second;
    const std::string& root = searchPaths_.front();
    for (const std::string& folder : searchPaths_) {
        if (!overlay_.empty()) {
            // The overlay mirrors the tree under the root: with root "/c/", overlay "de/", folder
            // "/c/img/" and key "a.png" this gives "/c/de/img/a.png". It wins only within its own
            // folder; a plain file in an earlier folder still comes first.
            std::string copy = root + overlay_ + folder.substr(root.size()) + key;
            if (isFile(copy)) {
                found_.emplace(std::move(key), copy);
                return copy;
            }
        }
        std::string candidate = folder + key;
        if (isFile(candidate)) {
            found_.emplace(std::move(key), candidate);
            return candidate;
        }
    }
    return std::nullopt;  // not cached: a download may add it later
}

std::optional<std::string> Files::readFile(std::string_view name) const {
    std::optional<std::string> path = fullPath(name);
    if (!path) return std::nullopt;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path->c_str(), "rb"));
    std::string data;
    if (file) {
        char buffer[16384];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
            data.append(buffer, got);
        }
    }
    // fread returns 0 both at the end and on an error, so ferror tells them apart; an empty file
    // gives an empty string, not nullopt.
    if (!file || std::ferror(file.get())) {
        logLine("FILES: cannot read " + *path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    return data;
}

std::string defaultDataDir() {
    const char* xdg = envValue("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/brindlemoor";  // relative: invalid
    if (const char* home = envValue("HOME")) return std::string(home) + "/.local/share/brindlemoor";
    // With neither variable usable the result is relative, and the Files constructor resolves it
    // against the working folder.
    return "brindlemoor";
}

}  // namespace eng
